/*
 * Drives a windowless player from the events of its Sessao: the constructor wires the session's
 * and the Reconexao's signals to handlers that track the connection, schedule plays and schedule
 * deal requests. A change of turn or a returned session runs verificaVez, which plays at once or
 * after m_atraso through a single-shot timer. joga builds the table state with estado, asks the
 * strategy for a card, and then blocks further plays through m_aguardaRetorno until the server
 * relays a card for seat 1 or a new hand arrives. Deal requests wait in the single-shot
 * m_distribuicao timer, and pedeDistribuicao checks leadership again when it fires.
 */
#include "jogadorbot.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcBot, "velca.bot")

using regras::Carta;

JogadorBot::JogadorBot(const QString &nome, int dupla, QObject *parent)
    : QObject(parent)
    , m_dupla(dupla == 2 ? 2 : 1)
    , m_sorteio(1)
    , m_sessao(lcBot)
    , m_reconexao(&m_sessao)
{
    // Double quotes go first, then the name is trimmed and cut to 12 characters; this exact text
    // is what later matches the bot's seat name.
    QString limpo = nome;
    limpo.remove(QLatin1Char('"'));
    m_nome = apara(limpo).left(12);
    m_sessao.setApelido(m_nome);
    m_sessao.setDupla(m_dupla);
    m_sessao.setPrefixoRegistro(QStringLiteral("velcaBot ") + m_nome);
    // Single-shot, so starting it again replaces a pending request instead of adding a second one.
    m_distribuicao = new QTimer(this);
    m_distribuicao->setSingleShot(true);
    connect(m_distribuicao, &QTimer::timeout, this, &JogadorBot::pedeDistribuicao);
    m_sessao.setAnunciaExtensao(true);

    Sessao *s = &m_sessao;
    // Clearing m_saiu lets sai report the end of this new connection once.
    connect(s, &Sessao::conectou, this, [this] {
        m_jaConectou = true;
        m_saiu = false;
        emit conectou();
    });
    connect(s, &Sessao::desconectou, this, [this] {
        // A bot never leaves a hole at the table: while its seat is held it keeps trying.
        if (!m_reconexao.reconectando())
            sai();
    });
    connect(&m_reconexao, &Reconexao::desistiu, this, [this](const QString &motivo) {
        emit falhou(motivo);
        sai();
    });
    // After a return the relay of an earlier play may never come, so the wait is dropped before
    // the turn is checked again. From 10 tricks on, the leader uses the reading pause, e.g. 700 ms
    // gives 4200 ms.
    connect(s, &Sessao::retornou, this, [this] {
        m_aguardaRetorno = false;
        verificaVez();
        if (m_sessao.lider() && m_sessao.podeDistribuir())
            agendaDistribuicao(m_sessao.vazasJogadas() >= 10 ? pausaParaLer(m_atraso, false) : m_atraso);
    });
    // Errors during reconnection attempts are ignored here; Reconexao reports its final failure
    // through desistiu.
    connect(s, &Sessao::falhou, this, [this](QAbstractSocket::SocketError, const QString &mensagem) {
        if (m_reconexao.reconectando())
            return;
        emit falhou(m_jaConectou ? mensagem
                                 : QStringLiteral("Não foi possivel estabelecer conexão com o Servidor: %1").arg(mensagem));
    });
    connect(s, &Sessao::lotado, this, &JogadorBot::lotado);
    connect(s, &Sessao::nomesMudaram, this, &JogadorBot::nomesMudaram);
    // A new hand ends any wait for a relay and cancels a deal request still pending.
    connect(s, &Sessao::maoRecebida, this, [this] {
        m_aguardaRetorno = false;
        m_distribuicao->stop();
        emit maoRecebida();
    });
    // Only the relay of the bot's own card, seat 1, ends the wait set by joga.
    connect(s, &Sessao::cartaColocada, this, [this](int assento) {
        if (assento == 1)
            m_aguardaRetorno = false;
    });
    connect(s, &Sessao::vazaFechada, this, &JogadorBot::vazaFechada);
    connect(s, &Sessao::vezMudou, this, &JogadorBot::verificaVez);
    connect(s, &Sessao::liderMudou, this, [this](bool lider) {
        if (lider && m_sessao.podeDistribuir())
            agendaDistribuicao(m_sessao.vazasJogadas() >= 10 ? pausaParaLer(m_atraso, false) : m_atraso);
    });
    // With the default 700 ms pause, the leader asks for the next deal after 4200 ms.
    connect(s, &Sessao::maoEncerrada, this, [this](int p1, int p2) {
        emit maoEncerrada(p1, p2);
        if (m_sessao.lider())
            agendaDistribuicao(pausaParaLer(m_atraso, false));
    });
    // With 700 ms the timer is restarted for 7000 ms, replacing the 4200 ms set at the end of the
    // hand.
    connect(s, &Sessao::partidaEncerrada, this, [this](int j1, int j2) {
        emit partidaEncerrada(j1, j2);
        // Announced right after the end of the hand: the request already waiting waits longer.
        if (m_distribuicao->isActive())
            agendaDistribuicao(pausaParaLer(m_atraso, true));
    });
}

JogadorBot::~JogadorBot()
{
    // Cuts every connection from the session to this bot, so a signal the session emits while the
    // members are torn down does not reach the handlers above.
    m_sessao.disconnect(this);
}

void JogadorBot::setSemente(quint32 semente)
{
    m_semente = semente;
    // m_semente feeds the strategy's tie-breaks; m_sorteio draws the numbers for the random mode.
    m_sorteio.seed(semente);
}

void JogadorBot::sai()
{
    // Nothing is reported before a first connection, and only once after it.
    if (!m_jaConectou || m_saiu)
        return;
    m_saiu = true;
    emit desconectou();
}

void JogadorBot::conecta(const QString &endereco, quint16 porta)
{
    // The reconnection learns the destination before the first attempt, so it can retry a drop of
    // this very connection.
    m_reconexao.setDestino(endereco, porta);
    m_sessao.conecta(endereco, porta);
}

void JogadorBot::desconecta()
{
    m_reconexao.cancela();
    m_sessao.saiDeProposito();
}

void JogadorBot::substitui(const QString &endereco, quint16 porta, const QString &ficha)
{
    // A substitute does not retry a lost connection.
    m_reconexao.setAtiva(false);
    m_sessao.retorna(endereco, porta, ficha);
}

estrategia::EstadoMesa JogadorBot::estado() const
{
    const Sessao &s = m_sessao;
    estrategia::EstadoMesa e;
    e.trunfo = s.trunfo();
    // Without a valid trump suit, the turned-up card and its owner keep their defaults.
    if (regras::naipeValido(e.trunfo)) {
        e.cartaTrunfo = s.cartaTrunfo();
        e.donoTrunfo = s.donoTrunfo();
    }
    e.saida = s.saida();
    e.naMesa = s.naMesa();
    // Copies only the current trick, walking from the leader through vizinho, e.g. saida 3 and
    // naMesa 2 copy seat 3 and the seat after it.
    for (int k = 0, assento = e.saida; k < e.naMesa; ++k, assento = regras::vizinho(assento, 1))
        e.mesa[assento] = s.cartasMesa()[assento];
    // The hand's plays come four to a trick; a card off the led suit shows a void in it.
    const QList<Sessao::Jogada> &jogadas = s.jogadas();
    e.jogadas.reserve(jogadas.size());
    for (int i = 0; i < jogadas.size(); ++i) {
        e.jogadas.append(jogadas[i].carta);
        // i - i % 4 is the trick's first play, e.g. i = 6 reads play 4.
        const int naipeSaida = jogadas[i - i % 4].carta.naipe;
        const int assento = jogadas[i].assento;
        // The seat check keeps writes inside the rows 1 to 4 that the seats use.
        if (jogadas[i].carta.naipe != naipeSaida && regras::naipeValido(naipeSaida) && assento >= 1 && assento <= 4)
            e.semNaipe[assento][naipeSaida] = true;
    }
    return e;
}

void JogadorBot::verificaVez()
{
    const Sessao &s = m_sessao;
    // m_jogadaAgendada keeps a repeated vezMudou from arming a second timer for the same turn.
    if (s.vez() != 1 || !s.maoEmJogo() || m_aguardaRetorno || s.cartasNaMao().isEmpty() || m_jogadaAgendada)
        return;
    if (m_atraso == 0) {
        joga();
        return;
    }
    m_jogadaAgendada = true;
    QTimer::singleShot(m_atraso, this, [this] {
        m_jogadaAgendada = false;
        joga();
    });
}

void JogadorBot::joga()
{
    const Sessao &s = m_sessao;
    const QList<Carta> mao = s.cartasNaMao();
    // Checked again because the turn, the hand or the connection may have changed during the
    // pause.
    if (s.vez() != 1 || !s.maoEmJogo() || m_aguardaRetorno || mao.isEmpty() || !s.conectado())
        return;
    const estrategia::EstadoMesa e = estado();
    const Carta c = m_modo == Modo::Estrategia ? estrategia::escolheCarta(e, mao, m_semente)
                                               : estrategia::escolheAleatoria(e, mao, m_sorteio.generate());
    // When the session refuses the card, no wait is set, so a later turn signal can try again.
    if (!m_sessao.jogaCarta(s.posicaoDe(c)))
        return;
    m_aguardaRetorno = true;
    emit jogou(c);
}

int JogadorBot::pausaParaLer(int atraso, bool fimDePartida)
{
    if (atraso <= 0)
        return 0;
    // 700 ms gives 4200 ms after a hand and 7000 ms after a match; the 64-bit product cannot
    // overflow before the one-minute cap.
    const qint64 pausa = qint64(atraso) * (fimDePartida ? 10 : 6);
    return int(qMin<qint64>(pausa, 60000));
}

void JogadorBot::agendaDistribuicao(int ms)
{
    // A zero pause asks at once and drops any request still pending.
    if (ms <= 0) {
        m_distribuicao->stop();
        pedeDistribuicao();
        return;
    }
    m_distribuicao->start(ms);
}

void JogadorBot::pedeDistribuicao()
{
    // Things may have moved on during the pause: a deal from the console, or a new leader.
    if (m_sessao.lider() && m_sessao.pedeDistribuicao())
        emit pediuDistribuicao();
}
