// A player's session fed whole byte streams from the table server, cut into reads at fuzzer-chosen
// places, through a socket with no descriptor behind it: the reads, the sends and the closes take
// the session's real paths. Either the session alone listens, or a player who clicks every card
// and asks for every deal it may, or a bot (with its strategy, or at random) that plays as soon as
// it is its turn. When the session closes the connection, the next read comes on a new one.
//
// Input: one byte of mode (low two bits: 0 the session alone, 1 a clicking player, 2 the bot's
// strategy, 3 the bot at random), four bytes seeding where the stream is cut, then the stream.
//
// Checked after every read: the model stays within its bounds (seats, cards, the hand, the trick,
// the trump), every write is whole commands, every log line is short, the bot's choice is a card of
// its hand that may be played. And, but for the clicking player, when no read was cut right after
// a ";" inside quotes, no number was malformed, no command was short of arguments and the
// connection never closed, the same stream in one read leaves the same model
// and the same bytes sent.
#include "bot/estrategia.h"
#include "bot/jogadorbot.h"
#include "protocol/cp1252.h"
#include "protocol/token.h"
#include "sessao/sessao.h"

#include "aplicacao.h"
#include "cortes.h"
#include "soquetefalso.h"
#include "verifica.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcAlvo, "velca.fuzz.sessao")

using regras::Carta;

namespace {

enum Modo { SoSessao = 0, Clicando = 1, BotEstrategia = 2, BotAleatorio = 3 };

// Reconnections after the session closed, within one input.
constexpr int maxConexoes = 4;

bool cartaValida(const Carta &c)
{
    return regras::naipeValido(c.naipe) && regras::valorValido(c.valor);
}

void confereModelo(const Sessao &s)
{
    VERIFICA(s.vez() >= 0 && s.vez() <= 4);
    VERIFICA(!s.minhaVez() || s.vez() == 1);   // an OK or a play of ours ends the turn before IN or the relay
    VERIFICA(s.naMesa() >= 0 && s.naMesa() <= 3);
    VERIFICA(s.naMesa() == 0 ? s.saida() == 0 : s.saida() >= 1 && s.saida() <= 4);
    VERIFICA(s.vazasJogadas() >= -1);
    VERIFICA(s.donoTrunfo() >= 0 && s.donoTrunfo() <= 4);
    if (s.trunfo() != 0)
        VERIFICA(cartaValida(s.cartaTrunfo()) && s.cartaTrunfo().naipe == s.trunfo());
    else
        VERIFICA(!cartaValida(s.cartaTrunfo()));
    const QList<Carta> mao = s.cartasNaMao();
    VERIFICA(mao.size() <= 10);
    for (int i = 0; i < mao.size(); ++i) {
        VERIFICA(cartaValida(mao[i]));
        VERIFICA(s.posicaoDe(mao[i]) >= 1);
        for (int k = 0; k < i; ++k)
            VERIFICA(!(mao[k] == mao[i]));
    }
    VERIFICA(s.nome(0).isEmpty() && s.nome(5).isEmpty() && s.nome(-1).isEmpty());
    // A server that relays one seat twice in a trick leaves another seat's place empty, so a place
    // holds a card or nothing, never anything else.
    for (int i = 1; i <= 4; ++i) {
        VERIFICA(cartaValida(s.cartasMesa()[i]) || s.cartasMesa()[i] == Carta{});
        VERIFICA(cartaValida(s.rodadaAnterior()[i]) || s.rodadaAnterior()[i] == Carta{});
    }
    if (s.naMesa() > 0)
        VERIFICA(cartaValida(s.cartasMesa()[s.saida()]));
    for (const Sessao::Jogada &j : s.jogadas())
        VERIFICA(j.assento >= 1 && j.assento <= 4 && cartaValida(j.carta));
}

bool mesmaMesa(const estrategia::EstadoMesa &a, const estrategia::EstadoMesa &b)
{
    return a.trunfo == b.trunfo && a.cartaTrunfo == b.cartaTrunfo && a.donoTrunfo == b.donoTrunfo
        && a.mesa == b.mesa && a.saida == b.saida && a.naMesa == b.naMesa && a.jogadas == b.jogadas
        && a.semNaipe == b.semNaipe;
}

// The hand and the table the bot's choices were last checked on.
struct UltimaEscolha
{
    QList<Carta> mao;
    estrategia::EstadoMesa estado;
};

void confereEstrategia(const JogadorBot &bot, std::optional<UltimaEscolha> &ultima)
{
    QList<Carta> mao = bot.mao();
    if (mao.isEmpty())
        return;
    estrategia::EstadoMesa e = bot.estado();
    // The choices are functions of the hand and the table alone (the seeds are fixed), so a read
    // that changed neither (most reads end inside a command) would only repeat the last answer.
    if (ultima && ultima->mao == mao && mesmaMesa(ultima->estado, e))
        return;
    const QList<Carta> legais = estrategia::jogadasLegais(e, mao);
    VERIFICA(!legais.isEmpty());
    for (const Carta &c : legais)
        VERIFICA(mao.contains(c));
    VERIFICA(legais.contains(estrategia::escolheCarta(e, mao, 7)));
    VERIFICA(legais.contains(estrategia::escolheAleatoria(e, mao, 12345)));
    ultima = UltimaEscolha{std::move(mao), std::move(e)};
}

// A player at the window: clicks the hand from the left until a card is taken, asks for the deal
// whenever the button is on.
void clica(Sessao &s)
{
    if (s.minhaVez())
        for (int p = 1; p <= 10 && !s.jogaCarta(p); ++p) {
        }
    if (s.lider())
        s.pedeDistribuicao();
}

// What a reader of the model sees, to compare two runs: the numbers in one list, the names in
// another (one allocation each, where a text built number by number cost dozens per read).
struct Resumo
{
    std::vector<int> numeros;
    QStringList nomes;
    bool operator==(const Resumo &o) const { return numeros == o.numeros && nomes == o.nomes; }
};

Resumo resumo(const Sessao &s)
{
    Resumo r;
    r.numeros.reserve(64 + 3 * s.jogadas().size());
    for (int i = 1; i <= 10; ++i)
        r.numeros.insert(r.numeros.end(), {int(s.mao()[i].naMao), s.mao()[i].carta.naipe, s.mao()[i].carta.valor});
    r.nomes.reserve(4);
    for (int i = 1; i <= 4; ++i) {
        r.numeros.insert(r.numeros.end(), {s.cartasMesa()[i].naipe, s.cartasMesa()[i].valor});
        r.nomes << s.nome(i);
    }
    for (const Sessao::Jogada &j : s.jogadas())
        r.numeros.insert(r.numeros.end(), {j.assento, j.carta.naipe, j.carta.valor});
    r.numeros.insert(r.numeros.end(),
                     {s.trunfo(), s.cartaTrunfo().valor, s.donoTrunfo(), s.saida(), s.naMesa(), s.vez(),
                      s.vazasJogadas(), s.pontosDupla1(), s.pontosDupla2(), s.jogosDupla1(), s.jogosDupla2(),
                      s.valorBase(), int(s.lider()), int(s.renunciaPermitida()), int(s.maoEmJogo())});
    return r;
}

// Walks the stream's tokens as the session's reader does: true when no command's reader takes its
// arguments past the ";" that ends the command. A reader that runs short takes the next command's
// tokens when they came in the same read and empty ones at the end of a read, so only streams
// without such commands read the same however they are cut.
bool leiturasIndependentes(const QByteArray &fluxo)
{
    TToken t;
    t.SetText(deWire(fluxo));
    bool fim = false;
    auto le = [&t, &fim] {
        t.EndOfCommand = false;
        const QString x = t.NextToken();
        fim = t.EndOfCommand;
        return x;
    };
    auto argumentos = [&](int n) {
        for (int i = 0; i < n; ++i) {
            if (fim)
                return false;
            le();
        }
        return true;
    };
    while (t.HasMore) {
        const QString c = le();
        int n = 0;
        if (c == QLatin1String("DK"))
            n = 23;
        else if (c == QLatin1String("SN") || c == QLatin1String("RR"))
            n = 3;
        else if (c == QLatin1String("CH"))
            n = 2;
        else if (c == QLatin1String("IN") || c == QLatin1String("FC"))
            n = 1;
        if (c == QLatin1String("NM")) {
            do {
                if (!argumentos(2))
                    return false;
            } while (!fim && t.HasMore);
        } else if (!argumentos(n)) {
            return false;
        }
    }
    return true;
}

struct Resultado
{
    Resumo modelo;
    QByteArray enviado;
    bool fechou = false;      // the session closed a connection
    bool malformado = false;  // a number did not read
};

Resultado roda(Modo modo, const QList<QByteArray> &leituras)
{
    Resultado r;
    std::unique_ptr<JogadorBot> bot;
    std::unique_ptr<Sessao> propria;
    Sessao *s;
    if (modo == BotEstrategia || modo == BotAleatorio) {
        bot = std::make_unique<JogadorBot>(QStringLiteral("Robô"), 2);
        bot->setAtraso(0);
        bot->setModo(modo == BotEstrategia ? JogadorBot::Modo::Estrategia : JogadorBot::Modo::Aleatorio);
        s = &bot->sessao();
    } else {
        propria = std::make_unique<Sessao>(lcAlvo);
        propria->setApelido(QStringLiteral("Ana"));
        s = propria.get();
    }
    QObject::connect(s, &Sessao::erroConversao, [&r] { r.malformado = true; });

    QPointer<SoqueteFalso> socket;
    int conexoes = 0;
    std::optional<UltimaEscolha> ultimaEscolha;
    for (const QByteArray &leitura : leituras) {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            if (conexoes == maxConexoes)
                break;
            r.fechou = r.fechou || conexoes > 0;
            socket = new SoqueteFalso;
            socket->escrito = [&r](const QByteArray &m) {
                VERIFICA(m.endsWith(';'));
                r.enviado += m;
            };
            s->assumeConexao(socket);
            ++conexoes;
        }
        socket->chega(leitura);
        if (modo == Clicando && s->conectado())
            clica(*s);
        confereModelo(*s);
        if (bot)
            confereEstrategia(*bot, ultimaEscolha);
    }
    r.fechou = r.fechou || !socket || socket->state() != QAbstractSocket::ConnectedState;
    r.modelo = resumo(*s);
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const Modo modo = Modo(data[0] & 3);
    const QByteArray fluxo(reinterpret_cast<const char *>(data) + 5, int(size - 5));
    const Cortes cortes = corta(fluxo, semente(data + 1), 16);

    const Resultado cortado = roda(modo, cortes.leituras);
    // A clicking player acts between reads, so only the others must not depend on the cuts.
    if (modo != Clicando && cortes.leituras.size() > 1 && !cortes.corteEmAspas && !cortado.fechou
        && !cortado.malformado && leiturasIndependentes(fluxo)) {
        const Resultado inteiro = roda(modo, {fluxo});
        if (!inteiro.fechou && !inteiro.malformado) {
            VERIFICA(cortado.modelo == inteiro.modelo);
            VERIFICA(cortado.enviado == inteiro.enviado);
        }
    }
    // Sockets closed by the session may wait to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
