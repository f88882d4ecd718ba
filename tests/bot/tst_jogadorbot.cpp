#include "bot/jogadorbot.h"

#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using regras::Carta;

namespace {

// The bot's cards in the scripted deal: no spades, and spades are trump. Points: 30.
const QByteArray dealBot = "DK 1 2 1 3 1 14 2 4 2 7 2 13 3 5 3 6 3 12 3 11 3 4 14;";

QList<Carta> jogadasEnviadas(const QByteArray &recebido)
{
    static const QRegularExpression sn(QStringLiteral("SN (\\d+) (\\d+);"));
    QList<Carta> r;
    auto it = sn.globalMatch(QString::fromLatin1(recebido));
    while (it.hasNext()) {
        const auto m = it.next();
        r.append(Carta{m.captured(1).toInt(), m.captured(2).toInt()});
    }
    return r;
}

} // namespace

// The bot against a scripted table: a listening socket on port 0 that plays the server's part.
class tst_JogadorBot : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void respondeOkComNome_data();
    void respondeOkComNome();
    void confirmaDistribuicao_data();
    void confirmaDistribuicao();
    void maoInteiraEPedidoDeDistribuicao();
    void jogaSoNaSuaVez();
    void esperaAntesDeJogar();
    void pedidoCanceladoPelaDistribuicao();
    void pausaParaLer_data();
    void pausaParaLer();
    void liderEsperaParaLer();
    void veredito_data();
    void veredito();
    void listaDeNomesZeraPartida();
    void entradaRuim_data();
    void entradaRuim();
    void numeroMalformadoDescartaResto();
    void tempestadeDeComandos();
    void maoComCartasInvalidas();
    void comandoSemFimFechaConexao();
    void servidorLotado();

private:
    bool espera(const std::function<bool()> &condicao) { return QTest::qWaitFor(condicao, 5000); }
    void envia(const QByteArray &texto);
    int conta(const QByteArray &comando) const { return int(m_recebido.count(comando)); }
    // Sends OK and waits for the NM answer: everything the bot would have sent for earlier input
    // is then in m_recebido, since it handles the stream in order. A malformed number drops the
    // rest of its read, and the OK may have shared that read, so it is sent again if unanswered.
    bool sincroniza();
    bool entraNaMao(const QByteArray &depois);

    QTcpServer *m_servidor = nullptr;
    QTcpSocket *m_conexao = nullptr;
    JogadorBot *m_bot = nullptr;
    QByteArray m_recebido;
};

void tst_JogadorBot::init()
{
    m_recebido.clear();
    m_servidor = new QTcpServer(this);
    QVERIFY(m_servidor->listen(QHostAddress::LocalHost, 0));
    m_bot = new JogadorBot(QStringLiteral("Robô"), 1, this);
    m_bot->setAtraso(0);
    m_bot->setSemente(7);
    m_bot->conecta(QStringLiteral("127.0.0.1"), m_servidor->serverPort());
    QVERIFY(m_servidor->waitForNewConnection(5000));
    m_conexao = m_servidor->nextPendingConnection();
    QVERIFY(m_conexao);
    connect(m_conexao, &QTcpSocket::readyRead, this, [this] { m_recebido += m_conexao->readAll(); });
    QVERIFY(espera([this] { return m_bot->conectado(); }));
}

void tst_JogadorBot::cleanup()
{
    delete m_bot;
    m_bot = nullptr;
    delete m_servidor;
    m_servidor = nullptr;
    m_conexao = nullptr;
}

void tst_JogadorBot::envia(const QByteArray &texto)
{
    m_conexao->write(texto);
    m_conexao->flush();
}

bool tst_JogadorBot::sincroniza()
{
    const int antes = conta("NM ");
    for (int tentativa = 0; tentativa < 5; ++tentativa) {
        envia("OK;");
        if (QTest::qWaitFor([&] { return conta("NM ") > antes; }, 1000))
            return true;
    }
    return false;
}

bool tst_JogadorBot::entraNaMao(const QByteArray &depois)
{
    envia("NM 1 \"Robô\" 2 \"Bia\" 3 \"Ana\" 4 \"Duda\";" + dealBot);
    if (!espera([this] { return conta("OK;") == 1; }))
        return false;
    envia(depois);
    return true;
}

void tst_JogadorBot::respondeOkComNome_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("dupla");
    QTest::addColumn<QByteArray>("esperado");

    QTest::newRow("plain") << "Bia" << 2 << QByteArray("NM \"Bia\" 2;");
    QTest::newRow("trimmed, quotes removed") << " \t A\"na\" " << 1 << QByteArray("NM \"Ana\" 1;");
    QTest::newRow("accent in Windows-1252") << "Zé" << 1 << QByteArray("NM \"Z\xe9\" 1;");
    QTest::newRow("cut to twelve characters") << "Maximiliano Silva" << 2 << QByteArray("NM \"Maximiliano \" 2;");
    QTest::newRow("trailing backslash stays off the quote") << "C:\\" << 1 << QByteArray("NM \"C:\\ \" 1;");
}

void tst_JogadorBot::respondeOkComNome()
{
    QFETCH(QString, nome);
    QFETCH(int, dupla);
    QFETCH(QByteArray, esperado);

    JogadorBot bot(nome, dupla);
    bot.conecta(QStringLiteral("127.0.0.1"), m_servidor->serverPort());
    QVERIFY(m_servidor->waitForNewConnection(5000));
    QTcpSocket *c = m_servidor->nextPendingConnection();
    QByteArray chegou;
    connect(c, &QTcpSocket::readyRead, this, [&] { chegou += c->readAll(); });
    c->write("OK;");
    // Right after its NM, the bot announces that it speaks the rejoin extension.
    QVERIFY(espera([&] { return chegou == esperado + "EX 1;"; }));
}

void tst_JogadorBot::confirmaDistribuicao_data()
{
    QTest::addColumn<QList<QByteArray>>("partes");
    QTest::addColumn<bool>("renuncia");

    QTest::newRow("deal alone") << QList<QByteArray>{dealBot} << false;
    QTest::newRow("deal and RE in one read") << QList<QByteArray>{dealBot + "RE;"} << true;
    QTest::newRow("deal split mid-number, then RE")
        << QList<QByteArray>{dealBot.left(7), dealBot.mid(7, 20), dealBot.mid(27), "RE;"} << true;
}

void tst_JogadorBot::confirmaDistribuicao()
{
    QFETCH(QList<QByteArray>, partes);
    QFETCH(bool, renuncia);

    QSignalSpy recebeu(m_bot, &JogadorBot::maoRecebida);
    // RE of the previous hand must not leak into this one.
    envia("RE;");
    for (const QByteArray &p : partes) {
        envia(p);
        QCoreApplication::processEvents();
    }
    QVERIFY(espera([this] { return conta("OK;") == 1; }));
    QVERIFY(sincroniza());
    QCOMPARE(recebeu.count(), 1);
    QCOMPARE(m_bot->mao().size(), 10);
    QVERIFY(m_bot->mao().contains(Carta{1, 14}));
    QCOMPARE(m_bot->estado().trunfo, 4);
    QCOMPARE(m_bot->vazasJogadas(), 0);
    QCOMPARE(m_bot->renunciaPermitida(), renuncia);
}

// The bot leads every trick and the others throw worthless cards of a third suit, so it wins all
// ten; as the leader it asks for the next deal after the tenth and not a moment before.
void tst_JogadorBot::maoInteiraEPedidoDeDistribuicao()
{
    QSignalSpy encerrou(m_bot, &JogadorBot::maoEncerrada);
    envia("NM 1 \"Robô\";LI;");
    QVERIFY(espera([this] { return conta("DS;") == 1; }));   // before the first hand
    envia("NM 2 \"Bia\";NM 3 \"Ana\";NM 4 \"Duda\";" + dealBot);
    QVERIFY(espera([this] { return conta("OK;") == 1; }));
    const QList<Carta> maoInicial = m_bot->mao();
    envia("IN 1;LI;");

    for (int vaza = 1; vaza <= 10; ++vaza) {
        QVERIFY(espera([&] { return jogadasEnviadas(m_recebido).size() == vaza; }));
        QCOMPARE(conta("DS;"), 1);
        const Carta c = jogadasEnviadas(m_recebido).last();
        int outro = 1;
        while (outro == c.naipe || outro == 4)
            ++outro;
        envia(QStringLiteral("SN 1 %1 %2;SN 2 %3 2;SN 3 %3 3;SN 4 %3 4;").arg(c.naipe).arg(c.valor).arg(outro).toLatin1());
    }
    QVERIFY(espera([this] { return conta("DS;") == 2; }));

    QList<Carta> jogadas = jogadasEnviadas(m_recebido);
    QCOMPARE(jogadas.size(), 10);
    for (const Carta &c : maoInicial)
        QVERIFY(jogadas.removeOne(c));
    QVERIFY(m_bot->mao().isEmpty());
    QCOMPARE(encerrou.count(), 1);
    QCOMPARE(encerrou.first().at(0).toInt(), 30);
    QCOMPARE(encerrou.first().at(1).toInt(), 0);
    QCOMPARE(m_bot->jogosDupla1(), 1);
    QCOMPARE(m_bot->jogosDupla2(), 0);
    QCOMPARE(m_bot->vazasJogadas(), 10);
}

void tst_JogadorBot::jogaSoNaSuaVez()
{
    QVERIFY(entraNaMao("IN 2;"));
    QVERIFY(sincroniza());
    envia("SN 2 1 5;SN 3 1 6;");
    QVERIFY(sincroniza());
    QVERIFY(jogadasEnviadas(m_recebido).isEmpty());

    envia("SN 4 1 12;");
    QVERIFY(espera([this] { return jogadasEnviadas(m_recebido).size() == 1; }));
    // Holding clubs, it follows suit.
    QCOMPARE(jogadasEnviadas(m_recebido).first().naipe, 1);
    // Its own play has not come back yet: a second nudge must not make it play again.
    envia("IN 1;");
    QVERIFY(sincroniza());
    QCOMPARE(jogadasEnviadas(m_recebido).size(), 1);
    QCOMPARE(m_bot->mao().size(), 9);
}

// With a pause set, the bot answers the table at once but plays and asks for deals only later.
void tst_JogadorBot::esperaAntesDeJogar()
{
    m_bot->setAtraso(1000);
    envia("NM 1 \"Robô\";LI;");
    QVERIFY(sincroniza());
    QCOMPARE(conta("DS;"), 0);
    QVERIFY(espera([this] { return conta("DS;") == 1; }));

    QVERIFY(entraNaMao("IN 1;"));
    QVERIFY(sincroniza());
    QVERIFY(jogadasEnviadas(m_recebido).isEmpty());
    QVERIFY(espera([this] { return jogadasEnviadas(m_recebido).size() == 1; }));
}

// A deal that arrives while the request waits (the operator dealt from the console) cancels it.
void tst_JogadorBot::pedidoCanceladoPelaDistribuicao()
{
    m_bot->setAtraso(1000);
    envia("NM 1 \"Robô\";LI;");
    QVERIFY(sincroniza());
    envia(dealBot + "IN 1;");
    // The play was scheduled after the request, with the same pause: once it is out, the
    // request's timer has fired too.
    QVERIFY(espera([this] { return jogadasEnviadas(m_recebido).size() == 1; }));
    QCOMPARE(conta("DS;"), 0);
}

void tst_JogadorBot::pausaParaLer_data()
{
    QTest::addColumn<int>("atraso");
    QTest::addColumn<bool>("fimDePartida");
    QTest::addColumn<int>("pausa");
    QTest::newRow("no pause, hand") << 0 << false << 0;
    QTest::newRow("no pause, match") << 0 << true << 0;
    QTest::newRow("default pause, hand") << 700 << false << 4200;
    QTest::newRow("default pause, match") << 700 << true << 7000;
    QTest::newRow("short pause") << 50 << false << 300;
    QTest::newRow("at most a minute") << 20000 << true << 60000;
}

void tst_JogadorBot::pausaParaLer()
{
    QFETCH(int, atraso);
    QFETCH(bool, fimDePartida);
    QTEST(JogadorBot::pausaParaLer(atraso, fimDePartida), "pausa");
}

// As the leader, the bot leaves the result of a hand on the table for people to read: the deal
// request goes out no sooner than the pause for the end of a match (a verdict always ends one).
void tst_JogadorBot::liderEsperaParaLer()
{
    m_bot->setAtraso(100);
    QSignalSpy partida(m_bot, &JogadorBot::partidaEncerrada);
    QVERIFY(entraNaMao("IN 2;LI;"));
    QVERIFY(sincroniza());
    const int antes = conta("DS;");
    QElapsedTimer relogio;
    relogio.start();
    envia("RR 3 2 1;");
    QVERIFY(sincroniza());
    QCOMPARE(partida.count(), 1);
    QCOMPARE(conta("DS;"), antes);
    QVERIFY(espera([&] { return conta("DS;") == antes + 1; }));
    // Coarse timers may fire up to 5% early.
    QVERIFY2(relogio.elapsed() >= JogadorBot::pausaParaLer(100, true) * 95 / 100,
             qPrintable(QString::number(relogio.elapsed())));
}

void tst_JogadorBot::veredito_data()
{
    QTest::addColumn<int>("acusado");
    QTest::addColumn<int>("veredito");
    QTest::addColumn<bool>("lider");
    QTest::addColumn<int>("pontos1");
    QTest::addColumn<int>("pontos2");

    QTest::newRow("correct, against the next opponent") << 2 << 1 << true << 120 << 0;
    QTest::newRow("correct, against the previous opponent") << 4 << 1 << false << 120 << 0;
    QTest::newRow("correct, against the bot") << 1 << 1 << true << 0 << 120;
    QTest::newRow("incorrect, against an opponent") << 2 << 0 << false << 0 << 120;
    QTest::newRow("incorrect, against the partner") << 3 << 0 << true << 120 << 0;
}

void tst_JogadorBot::veredito()
{
    QFETCH(int, acusado);
    QFETCH(int, veredito);
    QFETCH(bool, lider);
    QFETCH(int, pontos1);
    QFETCH(int, pontos2);

    QSignalSpy encerrou(m_bot, &JogadorBot::maoEncerrada);
    QSignalSpy partida(m_bot, &JogadorBot::partidaEncerrada);
    QVERIFY(entraNaMao(lider ? "IN 2;LI;" : "IN 2;"));
    QVERIFY(sincroniza());
    QCOMPARE(conta("DS;"), 0);

    const QByteArray rr = QStringLiteral("RR 3 %1 %2;").arg(acusado).arg(veredito).toLatin1();
    envia(rr);
    QVERIFY(sincroniza());
    QCOMPARE(encerrou.count(), 1);
    QCOMPARE(encerrou.first().at(0).toInt(), pontos1);
    QCOMPARE(encerrou.first().at(1).toInt(), pontos2);
    // 120 to nothing is worth 4 game points: the match is over and both totals restart.
    QCOMPARE(partida.count(), 1);
    QCOMPARE(partida.first().at(0).toInt(), pontos1 ? 4 : 0);
    QCOMPARE(partida.first().at(1).toInt(), pontos2 ? 4 : 0);
    QCOMPARE(m_bot->jogosDupla1() + m_bot->jogosDupla2(), 0);
    QCOMPARE(conta("DS;"), lider ? 1 : 0);

    // The same verdict again, and plays that still come in: the hand is not scored twice and
    // the bot does not play after the end.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("veredito")));
    envia(rr + "SN 4 1 12;");
    QVERIFY(sincroniza());
    QCOMPARE(encerrou.count(), 1);
    QVERIFY(jogadasEnviadas(m_recebido).isEmpty());
    QCOMPARE(conta("DS;"), lider ? 1 : 0);
}

void tst_JogadorBot::listaDeNomesZeraPartida()
{
    QVERIFY(entraNaMao("IN 2;"));
    envia("RR 2 3 0;");   // incorrect accusation of the partner: our side 120, match over
    QVERIFY(sincroniza());
    QCOMPARE(m_bot->jogosDupla1(), 0);
    envia(dealBot);
    QVERIFY(espera([this] { return conta("OK;") == 2; }));
    QCOMPARE(m_bot->nomeDe(2), QStringLiteral("Bia"));
    envia("NM 2 \"Rui\";FC 3;");
    QVERIFY(sincroniza());
    QCOMPARE(m_bot->nomeDe(2), QStringLiteral("Rui"));
    QCOMPARE(m_bot->nomeDe(3), QString());
    QCOMPARE(m_bot->valorBase(), 1);
}

void tst_JogadorBot::entradaRuim_data()
{
    QTest::addColumn<QList<QByteArray>>("partes");

    QTest::newRow("unknown and empty commands") << QList<QByteArray>{"XX 1 2;zz;;; ok;in 1;"};
    QTest::newRow("seat outside 1..4")
        << QList<QByteArray>{"IN 9;", "IN 0;", "SN 7 1 2;", "SN 0 1 2;", "RR 0 5 1;", "RR 2 9 1;", "FC 12;", "NM 9 \"x\";", "CH 77 \"x\";"};
    QTest::newRow("suit or value outside the cards")
        << QList<QByteArray>{"SN 2 9 14;", "SN 2 1 99;", "SN 2 0 0;", "SN 2 1 8;", "SN 2 -1 2;"};
    QTest::newRow("numbers too big or negative") << QList<QByteArray>{"IN 99999999999999999999;", "IN -1;", "RR -2 -3 1;"};
    QTest::newRow("malformed numbers") << QList<QByteArray>{"IN x;", "SN 2 a b;", "DK 1 2 3;", "RR ;", "FC \"\";"};
    QTest::newRow("bytes outside ASCII") << QList<QByteArray>{QByteArray("\xff\x00\x01 \x80\x81;", 7), "CH 2 \"\x9d\xa0\";"};
    QTest::newRow("chat split inside quotes") << QList<QByteArray>{"CH 2 \"a;b", " \\\"c\\\" d\";"};
    QTest::newRow("one byte at a time") << QList<QByteArray>{"C", "H", " ", "3", " ", "\"", "o", "i", "\"", ";"};
    QTest::newRow("chat ending in a backslash") << QList<QByteArray>{"CH 2 \"C:\\\";", "\";"};
    QTest::newRow("deal with too few numbers") << QList<QByteArray>{"DK 1 2 1 3;"};
}

// Whatever arrives, the bot neither crashes nor loses its hand, and still plays when its turn comes.
void tst_JogadorBot::entradaRuim()
{
    QFETCH(QList<QByteArray>, partes);

    QVERIFY(entraNaMao(""));
    const QList<Carta> mao = m_bot->mao();
    for (const QByteArray &p : partes) {
        envia(p);
        QCoreApplication::processEvents();
    }
    QVERIFY(sincroniza());
    QVERIFY(m_bot->conectado());
    QCOMPARE(m_bot->mao(), mao);
    QVERIFY(jogadasEnviadas(m_recebido).isEmpty());

    envia("IN 1;");
    QVERIFY(espera([this] { return jogadasEnviadas(m_recebido).size() == 1; }));
    QVERIFY(mao.contains(jogadasEnviadas(m_recebido).first()));
}

void tst_JogadorBot::numeroMalformadoDescartaResto()
{
    QVERIFY(entraNaMao(""));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("'x' não é um número válido")));
    envia("IN x;IN 1;");
    QVERIFY(sincroniza());
    QVERIFY(jogadasEnviadas(m_recebido).isEmpty());
    envia("IN 1;");
    QVERIFY(espera([this] { return jogadasEnviadas(m_recebido).size() == 1; }));
}

// Thousands of commands from the bot's vocabulary with numbers in and out of range, valid plays
// among them (so tricks close and hands end at odd moments), cut into reads at random places.
// The model must stay within its bounds and the connection must stay usable.
void tst_JogadorBot::tempestadeDeComandos()
{
    // Thousands of log lines would bury the test's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("velca.bot.warning=false"));
    const auto restaura = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QRandomGenerator g(4242);
    // Numbers in and out of range. Malformed ones have their own tests: each drops the rest of
    // its read, and here they would leave most of the stream unread.
    auto numero = [&g]() -> QByteArray {
        if (g.bounded(5) == 0)
            return QByteArray::number(int(g.bounded(2000)) - 1000);
        return QByteArray::number(g.bounded(6));
    };
    QByteArray fluxo;
    for (int i = 0; i < 3000; ++i) {
        switch (g.bounded(12)) {
        case 0: {
            fluxo += "DK";
            for (int k = 0; k < 23; ++k)
                fluxo += ' ' + (g.bounded(40) == 0 ? numero() : QByteArray::number(k % 2 ? 2 + g.bounded(13) : 1 + g.bounded(4)));
            fluxo += ';';
            break;
        }
        case 1: case 2: case 3:
            fluxo += "SN " + QByteArray::number(1 + g.bounded(4)) + ' ' + QByteArray::number(1 + g.bounded(4)) + ' '
                + QByteArray::number(2 + g.bounded(13)) + ';';
            break;
        case 4: fluxo += "SN " + numero() + ' ' + numero() + ' ' + numero() + ';'; break;
        case 5: fluxo += "IN " + numero() + ';'; break;
        case 6: fluxo += "RR " + numero() + ' ' + numero() + ' ' + numero() + ';'; break;
        case 7: fluxo += g.bounded(2) ? "LI;" : "RE;"; break;
        case 8: fluxo += "NM " + numero() + " \"a b\" " + numero() + " \"c\";"; break;
        case 9: fluxo += "CH " + numero() + " \"x;\\\"y\";"; break;
        case 10: fluxo += "FC " + numero() + ';'; break;
        default: {
            // Any byte but a quote: a stray quote would rightly hold the rest of the stream as
            // one unfinished quoted text.
            char c = char(g.bounded(256));
            if (c == '"')
                c = '\'';
            fluxo += QByteArray(1, c) + ';';
            break;
        }
        }
    }
    while (!fluxo.isEmpty()) {
        const int n = qMin(int(fluxo.size()), 1 + int(g.bounded(300)));
        envia(fluxo.left(n));
        fluxo.remove(0, n);
        QCoreApplication::processEvents();
        QVERIFY(m_bot->conectado());
        QVERIFY(m_bot->mao().size() <= 10);
        QVERIFY(m_bot->estado().naMesa >= 0 && m_bot->estado().naMesa <= 3);
        for (const Carta &c : m_bot->mao())
            QVERIFY(regras::naipeValido(c.naipe) && regras::valorValido(c.valor));
    }
    QVERIFY(sincroniza());
}

void tst_JogadorBot::maoComCartasInvalidas()
{
    envia("DK 1 2 9 3 1 99 2 4 2 7 2 13 3 5 3 6 3 12 3 11 3 4 14;");
    QVERIFY(espera([this] { return conta("OK;") == 1; }));
    QCOMPARE(m_bot->mao().size(), 8);
    envia("IN 1;");
    QVERIFY(espera([this] { return jogadasEnviadas(m_recebido).size() == 1; }));
    const Carta c = jogadasEnviadas(m_recebido).first();
    QVERIFY(regras::naipeValido(c.naipe) && regras::valorValido(c.valor));
}

void tst_JogadorBot::comandoSemFimFechaConexao()
{
    QSignalSpy fechou(m_bot, &JogadorBot::desconectou);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("comando sem fim")));
    envia(QByteArray(Enquadramento::limite + 100, 'a'));
    QVERIFY(fechou.wait(5000));
    QVERIFY(!m_bot->conectado());
}

void tst_JogadorBot::servidorLotado()
{
    QSignalSpy lotado(m_bot, &JogadorBot::lotado);
    QSignalSpy fechou(m_bot, &JogadorBot::desconectou);
    envia("FL;OK;");
    QVERIFY(lotado.wait(5000));
    QTRY_COMPARE(fechou.count(), 1);
    QCOMPARE(conta("NM "), 0);
}

QTEST_GUILESS_MAIN(tst_JogadorBot)
#include "tst_jogadorbot.moc"
