#include "bot/jogadorbot.h"
#include "protocol/assentos.h"
#include "server/guarda.h"
#include "server/servidor.h"
#include "server/substitutos.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using regras::Carta;

// A dropped connection in the middle of a hand, end to end: the real server on loopback and four
// bots, each the face of a session. The player comes back by itself, or a substitute bot keeps the
// seat until the player returns; either way the hand ends with all four sessions agreeing with a
// count made apart from them, from the server's own record of the plays.
class tst_RetornoBots : public QObject
{
    Q_OBJECT

private slots:
    void voltaNoMeioDaVaza();
    void substitutoDevolveOLugar();
};

namespace {

struct Pontos
{
    int dupla1 = -1;
    int dupla2 = -1;
};

// Card points by team, from the plays in order: four to a trick, the first of each its leader.
Pontos contaIndependente(const Arbitro &a)
{
    Pontos p {0, 0};
    const auto &jogadas = a.jogadas();
    for (size_t k = 0; k + 4 <= jogadas.size(); k += 4) {
        std::array<Carta, 5> vaza {};
        for (size_t j = k; j < k + 4; ++j)
            vaza[jogadas[j].assento] = jogadas[j].carta;
        const int vencedor = regras::vencedorVaza(vaza, jogadas[k].assento, a.trunfo().naipe);
        (vencedor % 2 == 1 ? p.dupla1 : p.dupla2) += regras::pontosVaza(vaza);
    }
    return p;
}

struct Mesa
{
    ServidorVelca servidor;
    std::array<std::unique_ptr<JogadorBot>, 4> bots;   // Ana, Bia, Caio, Duda
    std::array<std::unique_ptr<QSignalSpy>, 4> maos;
    Pontos contagem;
    QStringList linhas;

    Mesa()
    {
        QObject::connect(&servidor, &ServidorVelca::log, [this](const QString &l) { linhas << l; });
        // Counted when the hand is scored, before the leader's bot asks for the next deal.
        QObject::connect(&servidor, &ServidorVelca::maoEncerrada, [this] {
            if (contagem.dupla1 < 0 && servidor.arbitro().vazasJogadas() == 10)
                contagem = contaIndependente(servidor.arbitro());
        });
        servidor.setSemente(5);
        servidor.inicia(0, QHostAddress::LocalHost);
    }

    JogadorBot *bia() const { return bots[1].get(); }

    // Seats Ana, Bia, Caio and Duda (seats 3, 2, 1, 4) one after the other; the fourth starts
    // the deal.
    bool senta()
    {
        const char *nomes[4] = {"Ana", "Bia", "Caio", "Duda"};
        for (int i = 0; i < 4; ++i) {
            bots[i] = std::make_unique<JogadorBot>(QString::fromLatin1(nomes[i]), i % 2 + 1);
            bots[i]->setAtraso(0);
            bots[i]->setSemente(100 + i);
            maos[i] = std::make_unique<QSignalSpy>(bots[i].get(), &JogadorBot::maoEncerrada);
            bots[i]->conecta(QStringLiteral("127.0.0.1"), servidor.porta());
            if (!QTest::qWaitFor([&] { return servidor.conectados() == i + 1; }, 10000))
                return false;
        }
        return QTest::qWaitFor([&] { return !bia()->sessao().ficha().isEmpty(); }, 10000);
    }

    // Bia's connection drops when her turn comes in the third trick or later with cards on the
    // table; her play, scheduled after a pause, finds no connection and is not made.
    void derrubaBiaNaVez()
    {
        bia()->setAtraso(300);
        auto feito = std::make_shared<bool>(false);
        QObject::connect(&bia()->sessao(), &Sessao::vezMudou, bia(), [this, feito](int vez) {
            const Sessao &s = bia()->sessao();
            if (*feito || vez != 1 || s.naMesa() == 0 || s.vazasJogadas() < 2)
                return;
            *feito = true;
            bia()->sessao().socket()->abort();
        });
    }

    // The four sessions' card points of the first hand, each turned into (team 1, team 2).
    bool todosConcordam()
    {
        for (auto &m : maos)
            if (m->isEmpty() && !m->wait(60000))
                return false;
        for (int i = 0; i < 4; ++i) {
            const QList<QVariant> a = maos[i]->first();
            const int proprio = a.at(0).toInt();
            const int outro = a.at(1).toInt();
            const bool dupla1 = bots[i]->dupla() == 1;
            if ((dupla1 ? proprio : outro) != contagem.dupla1 || (dupla1 ? outro : proprio) != contagem.dupla2) {
                qWarning("bot %d: %d - %d, counted %d - %d", i, proprio, outro, contagem.dupla1, contagem.dupla2);
                return false;
            }
        }
        return contagem.dupla1 + contagem.dupla2 == 120;
    }
};

// What Bia's session holds after coming back is what the server has.
void comparaComServidor(const Sessao &s, const ServidorVelca &servidor)
{
    const Arbitro &a = servidor.arbitro();
    QList<Carta> mao = s.cartasNaMao();
    QList<Carta> restante;
    for (const Carta &c : a.maoRestante(2))
        restante << c;
    std::sort(mao.begin(), mao.end(), [](Carta x, Carta y) { return x.naipe * 20 + x.valor < y.naipe * 20 + y.valor; });
    std::sort(restante.begin(), restante.end(), [](Carta x, Carta y) { return x.naipe * 20 + x.valor < y.naipe * 20 + y.valor; });
    QVERIFY(mao == restante);
    QCOMPARE(s.vez(), numeroRelat(2, a.vez()));
    QCOMPARE(s.naMesa(), a.naMesa());
    QCOMPARE(s.saida(), a.naMesa() ? numeroRelat(2, a.saida()) : 0);
    for (int i = 1; i <= 4; ++i)
        if (a.jogouNaVaza(i))
            QVERIFY(s.cartasMesa()[numeroRelat(2, i)] == a.mesa()[i]);
    QCOMPARE(s.vazasJogadas(), a.vazasJogadas());
    QCOMPARE(s.pontosDupla1(), a.pontos(2));
    QCOMPARE(s.pontosDupla2(), a.pontos(1));
    QCOMPARE(s.cartaTrunfo().naipe, a.trunfo().naipe);
    QCOMPARE(s.donoTrunfo(), numeroRelat(2, a.distribuidor()));
    QCOMPARE(s.nome(1), QStringLiteral("Bia"));
    QCOMPARE(s.nome(2), QStringLiteral("Ana"));
    QVERIFY(s.maoEmJogo());
}

} // namespace

void tst_RetornoBots::voltaNoMeioDaVaza()
{
    Mesa mesa;
    QVERIFY(mesa.senta());
    mesa.derrubaBiaNaVez();
    QSignalSpy caiu(&mesa.bia()->reconexao(), &Reconexao::tentando);
    QSignalSpy voltou(&mesa.bia()->reconexao(), &Reconexao::voltou);
    QSignalSpy saiu(mesa.bia(), &JogadorBot::desconectou);
    QVERIFY(caiu.wait(20000));
    QVERIFY(voltou.wait(20000));
    QVERIFY(saiu.isEmpty());
    comparaComServidor(mesa.bia()->sessao(), mesa.servidor);
    QVERIFY(mesa.linhas.contains(QStringLiteral("Assento 2: Bia caiu; lugar guardado por 120 s.")));
    QVERIFY(mesa.linhas.contains(QStringLiteral("Assento 2: Bia voltou.")));
    QVERIFY(mesa.todosConcordam());
    QCOMPARE(mesa.servidor.nome(2), QStringLiteral("Bia"));
}

void tst_RetornoBots::substitutoDevolveOLugar()
{
    Mesa mesa;
    mesa.servidor.guarda()->setSubstituto(1);
    mesa.servidor.substitutos()->setAtraso(300);
    QVERIFY(mesa.senta());
    mesa.bia()->setReconecta(false);
    const QString ficha = mesa.bia()->sessao().ficha();
    mesa.derrubaBiaNaVez();
    QSignalSpy pedido(&mesa.servidor, &ServidorVelca::substitutoPedido);
    QVERIFY(pedido.wait(20000));
    JogadorBot *substituto = mesa.servidor.substitutos()->bot(2);
    QVERIFY(substituto);
    QSignalSpy jogou(substituto, &JogadorBot::jogou);
    QVERIFY(jogou.wait(20000));

    // The others see the bot under her name, marked, and the hand goes on with it.
    Sessao &ana = mesa.bots[0]->sessao();
    QCOMPARE(ana.nome(numeroRelat(3, 2)), QStringLiteral("Bia (bot)"));
    QCOMPARE(mesa.servidor.nomeExibido(2), QStringLiteral("Bia (bot)"));
    QVERIFY(mesa.servidor.guarda()->substituido(2));
    QCOMPARE(substituto->sessao().nome(1), QStringLiteral("Bia (bot)"));

    // She comes back with her token: the bot gives the seat back at once, in the middle of the hand.
    QSignalSpy retornou(&mesa.bia()->sessao(), &Sessao::retornou);
    QPointer<JogadorBot> vigia(substituto);
    mesa.bia()->sessao().retorna(QStringLiteral("127.0.0.1"), mesa.servidor.porta(), ficha);
    QVERIFY(retornou.wait(20000));
    QVERIFY(mesa.servidor.arbitro().emJogo());
    // Compared when the table waits for her, so that no play is on its way.
    if (!mesa.bia()->sessao().minhaVez()) {
        QSignalSpy vez(&mesa.bia()->sessao(), &Sessao::minhaVezMudou);
        QVERIFY(vez.wait(20000));
    }
    comparaComServidor(mesa.bia()->sessao(), mesa.servidor);
    QVERIFY(!mesa.servidor.substitutos()->bot(2));
    QTRY_VERIFY(vigia.isNull());
    QVERIFY(!mesa.servidor.guarda()->guardado(2));
    QTRY_COMPARE(ana.nome(numeroRelat(3, 2)), QStringLiteral("Bia"));
    QVERIFY(mesa.linhas.contains(QStringLiteral("Assento 2: um robô joga por Bia.")));
    QVERIFY(mesa.todosConcordam());
}

QTEST_GUILESS_MAIN(tst_RetornoBots)
#include "tst_retornobots.moc"
