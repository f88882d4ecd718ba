#include "mesateste.h"

#include "protocol/assentos.h"
#include "protocol/citacao.h"
#include "protocol/enquadramento.h"

#include <QTcpServer>
#include <QtTest>

// Peers that do not follow the game: strangers that acknowledge deals, quotes that do not pair
// up, resets, connections that never sit down, enormous names and commands, chat floods. Each
// may cost its own connection at worst; the table goes on.
class tst_Defesa : public QObject
{
    Q_OBJECT

private slots:
    void confirmacoesDeQuemNaoSentou();
    void aspasQueNaoFecham_data();
    void aspasQueNaoFecham();
    void apelidoComAspaEscapadaECorrecao();
    void reinicioEFechamento_data();
    void reinicioEFechamento();
    void reinicioPercebidoAoEnviar();
    void ultimoComandoAntesDoFechamento_data();
    void ultimoComandoAntesDoFechamento();
    void conexaoSemAssentoEncerrada_data();
    void conexaoSemAssentoEncerrada();
    void sentadoNaoEncerrado();
    void apelidoLongoCortado();
    void comandoLongoNumaLeitura();
    void citacaoLimitadaNoRegistro();
    void chatEmRajadaContido();
    void chatNoRitmoDeGente();
    void chatInundacaoLongaUmaLinha();
    void inundacaoLidaAosPoucos();
    void leituraRetidaAteOPeerSeAcalmar();
    void loteDeQuemInundaPorUltimo_data();
    void loteDeQuemInundaPorUltimo();
    void chegadaAntesDeVerOsFechamentos_data();
    void chegadaAntesDeVerOsFechamentos();
};

// Four OK from a connection that never sent NM, on a table nobody has sat at: there is no dealer
// to count from, so nothing is announced and the connection can still sit down.
void tst_Defesa::confirmacoesDeQuemNaoSentou()
{
    MesaTeste mesa;
    ClienteTeste *estranho = mesa.conecta();
    QVERIFY(estranho);
    estranho->envia("OK;OK;OK;OK;");
    QTRY_VERIFY(mesa.linhas.contains(
            QStringLiteral("Assento 1: confirmações sem distribuidor; ignoradas.")));
    QCOMPARE(mesa.servidor->distribuidor(), 0);
    estranho->envia("NM \"Eva\" 1;");
    ESPERA(*estranho, "NM 1 \"Eva\";LI;");
    QCOMPARE(mesa.servidor->distribuidor(), 3);   // accepted into slot 1, team 1 sits at seat 3
}

void tst_Defesa::aspasQueNaoFecham_data()
{
    QTest::addColumn<QByteArray>("envio");
    QTest::addColumn<QByteArray>("relay");   // what seat 2 gets from seat 1
    // The closing quote counts as escaped: the token runs to the end of the read and takes in the
    // ";" behind it, as a receiver reading each read whole has it.
    QTest::newRow("chat ending in a backslash") << QByteArray("CH \"abc\\\";") << QByteArray("CH 4 \"abc\\\";\";");
    QTest::newRow("only a backslash") << QByteArray("CH \"\\\";") << QByteArray("CH 4 \"\\\";\";");
    QTest::newRow("swallows the next command of the same read")
            << QByteArray("CH \"x\\\";OK;") << QByteArray("CH 4 \"x\\\";OK;\";");
}

// The read with the open quote is handled whole, and the next read is handled normally.
void tst_Defesa::aspasQueNaoFecham()
{
    QFETCH(QByteArray, envio);
    QFETCH(QByteArray, relay);
    MesaTeste mesa;
    mesa.completa();
    ClienteTeste *caio = mesa.porAssento[1];
    ClienteTeste *bia = mesa.porAssento[2];
    caio->envia(envio);
    ESPERA(*bia, relay);
    caio->envia("CH \"depois\";");
    ESPERA(*bia, "CH 4 \"depois\";");
    caio->envia("OK;");
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 1);
}

// The name swallows the team, which is then empty: the player is not seated, and a corrected NM
// in the next read seats it.
void tst_Defesa::apelidoComAspaEscapadaECorrecao()
{
    MesaTeste mesa;
    ClienteTeste *eva = mesa.conecta();
    QVERIFY(eva);
    eva->envia("NM \"abc\\\" 1;");
    QTRY_VERIFY(mesa.linhas.contains(
            QStringLiteral("Assento 1: '' não é um número válido; resto da mensagem descartado.")));
    QCOMPARE(mesa.servidor->conectados(), 0);
    eva->envia("NM \"abc\" 1;");
    ESPERA(*eva, "NM 1 \"abc\";LI;");
    QCOMPARE(mesa.servidor->nome(3), QStringLiteral("abc"));
}

void tst_Defesa::reinicioEFechamento_data()
{
    QTest::addColumn<bool>("sentado");
    QTest::addColumn<bool>("reinicio");
    QTest::newRow("seated, reset") << true << true;
    QTest::newRow("seated, orderly close") << true << false;
    QTest::newRow("unseated, reset") << false << true;
    QTest::newRow("unseated, orderly close") << false << false;
}

// A reset is a lost connection and is logged as one; an orderly close is not. Either way a seated
// player's seat is emptied and announced.
void tst_Defesa::reinicioEFechamento()
{
    QFETCH(bool, sentado);
    QFETCH(bool, reinicio);
    MesaTeste mesa;
    ClienteTeste *ana = mesa.senta("Ana", 1);
    QVERIFY(ana);
    ESPERA(*ana, "LI;");   // the first player seated is the leader
    ClienteTeste *bia = sentado ? mesa.senta("Bia", 2) : mesa.conecta();
    QVERIFY(bia);
    const int antes = mesa.linhas.size();
    if (reinicio)
        bia->reinicia();
    else
        bia->fecha();
    // Ana sits at seat 3, Bia at seat 2 (seated) or in slot 1 (not).
    if (sentado) {
        QCOMPARE(MesaTeste::ateComando(ana, "FC "), QByteArray("FC 4;"));
        QTRY_COMPARE(mesa.servidor->conectados(), 1);
    }
    // The server has taken the close in once the connection no longer counts as connected.
    QTRY_VERIFY(!mesa.servidor->entradaConectada(sentado ? 2 : 1));
    // A marker command behind it: whatever the close logs has been logged by the time it arrives.
    ana->envia("CH \"marca\";");
    ESPERA(*ana, "CH 1 \"marca\";");
    QCOMPARE(mesa.linhas.mid(antes).contains(QStringLiteral("conexão perdida.")), reinicio);
}

void tst_Defesa::conexaoSemAssentoEncerrada_data()
{
    QTest::addColumn<QByteArray>("envio");   // what the connection sends, if anything
    QTest::addColumn<bool>("recusada");
    QTest::newRow("silent") << QByteArray() << false;
    QTest::newRow("NM that does not seat") << QByteArray("NM \"x\" um;") << false;
    QTest::newRow("other commands only") << QByteArray("OK;CH \"oi\";") << false;
    QTest::newRow("refused with FL, never closes") << QByteArray() << true;
}

// A connection that does not sit down within the bound is closed with a log line; its entry no
// longer counts as connected, so the next connection takes it.
void tst_Defesa::conexaoSemAssentoEncerrada()
{
    QFETCH(QByteArray, envio);
    QFETCH(bool, recusada);
    MesaTeste mesa;
    if (recusada) {
        for (int i = 0; i < 4; ++i)
            QVERIFY(mesa.senta("J" + QByteArray::number(i), 1 + i % 2));
    }
    mesa.servidor->setPrazoSemAssento(300);
    ClienteTeste *ocioso = mesa.conecta(recusada ? "FL;" : "OK;");
    QVERIFY(ocioso);
    if (!envio.isEmpty())
        ocioso->envia(envio);
    QVERIFY(ocioso->esperaFechar());
    const QString quem = recusada ? QStringLiteral("Conexão sem assento") : QStringLiteral("Assento 1");
    QVERIFY(mesa.linhas.contains(quem + QStringLiteral(": sem assento há 0.3 s; conexão encerrada.")));
    if (!recusada) {
        QVERIFY(!mesa.servidor->entradaConectada(1));
        QVERIFY(mesa.conecta());
    }
}

// Seated players are never timed out, however long they stay; their bound stopped on seating.
void tst_Defesa::sentadoNaoEncerrado()
{
    MesaTeste mesa;
    mesa.servidor->setPrazoSemAssento(1500);
    ClienteTeste *ana = mesa.senta("Ana", 1);
    QVERIFY(ana);
    ESPERA(*ana, "LI;");   // the first player seated is the leader
    ClienteTeste *ocioso = mesa.conecta();
    QVERIFY(ocioso);
    // The idle connection's bound is the later one: once it has run out, Ana's would have too.
    QVERIFY(ocioso->esperaFechar());
    ana->envia("CH \"ainda\";");
    ESPERA(*ana, "CH 1 \"ainda\";");
    QVERIFY(ana->conectado());
    QCOMPARE(mesa.servidor->conectados(), 1);
}

// A name far past the bound is cut to it, with a log line; the others are told the cut name.
void tst_Defesa::apelidoLongoCortado()
{
    MesaTeste mesa;
    ClienteTeste *ana = mesa.senta("Ana", 1);
    QVERIFY(ana);
    ESPERA(*ana, "LI;");   // the first player seated is the leader
    const QByteArray longo(60000, 'n');
    ClienteTeste *bia = mesa.conecta();
    QVERIFY(bia);
    bia->envia("NM \"" + longo + "\" 2;");
    const QByteArray cortado = longo.left(ServidorVelca::limiteApelido);
    ESPERA(*ana, "NM 4 \"" + cortado + "\";");
    ESPERA(*bia, "NM 1 \"" + cortado + "\" 2 \"Ana\";");
    QCOMPARE(mesa.servidor->nome(2), QString::fromLatin1(cortado));
    QVERIFY(mesa.linhas.contains(QStringLiteral("Assento 1: apelido de 60000 caracteres cortado em %1.")
                                         .arg(ServidorVelca::limiteApelido)));
}

// One command past the bound is cut off even when it arrives in a single read.
void tst_Defesa::comandoLongoNumaLeitura()
{
    MesaTeste mesa;
    mesa.completa();
    ClienteTeste *duda = mesa.porAssento[4];
    duda->envia("CH \"" + QByteArray(Enquadramento::limite + 10, 'z') + "\";");
    QVERIFY(duda->esperaFechar());
    QVERIFY(mesa.linhas.contains(QStringLiteral("Assento 4: comando com mais de %1 bytes; conexão encerrada.")
                                         .arg(Enquadramento::limite)));
    QCOMPARE(MesaTeste::ateComando(mesa.porAssento[1], "FC "), QByteArray("FC 4;"));
}

// Bad input quoted in a log line is cut short and shows no control characters.
void tst_Defesa::citacaoLimitadaNoRegistro()
{
    MesaTeste mesa;
    mesa.completa();
    const int antes = mesa.linhas.size();
    mesa.porAssento[2]->envia("SN 1 " + QByteArray(50000, '9') + "x;");
    mesa.porAssento[3]->envia("AR \x1b[2J;");
    QTRY_COMPARE(mesa.linhas.size(), antes + 2);
    for (const QString &l : mesa.linhas.mid(antes))
        QVERIFY2(l.size() < 200, qPrintable(l.left(300)));
    QVERIFY(mesa.linhas.contains(
            QStringLiteral("Assento 2: '%1… (50001 caracteres)' não é um número válido; resto da mensagem descartado.")
                    .arg(QString(limiteCitacao, QLatin1Char('9')))));
    QVERIFY(mesa.linhas.contains(
            QStringLiteral("Assento 3: '?[2J' não é um número válido; resto da mensagem descartado.")));
}

// A flood of chat lines: the burst goes through, the rest is dropped with one log line, other
// commands in the same reads still count, and the line after a pause goes through again.
void tst_Defesa::chatEmRajadaContido()
{
    MesaTeste mesa;
    qint64 agora = 1000000;
    mesa.servidor->setRelogio([&agora] { return agora; });
    mesa.completa();
    ClienteTeste *caio = mesa.porAssento[1];
    ClienteTeste *bia = mesa.porAssento[2];
    ClienteTeste *ana = mesa.porAssento[3];
    QByteArray rajada;
    for (int i = 0; i < 200; ++i)
        rajada += "CH \"l" + QByteArray::number(i) + "\";";
    caio->envia(rajada + "OK;");
    QByteArray esperado;
    for (int i = 0; i < ServidorVelca::rajadaChat; ++i)
        esperado += "CH 4 \"l" + QByteArray::number(i) + "\";";
    ESPERA(*bia, esperado);
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 1);
    caio->envia(rajada + "OK;");   // still within the same instant: all dropped
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 2);
    ana->envia("CH \"marca\";");
    ESPERA(*bia, "CH 2 \"marca\";");
    const QString linha = QStringLiteral("Assento 1: bate-papo acima de %1 linhas por segundo; linhas descartadas.")
                                  .arg(ServidorVelca::linhasChatPorSegundo);
    QCOMPARE(mesa.linhas.count(linha), 1);

    agora += 1000;
    caio->envia("CH \"de volta\";");
    ESPERA(*bia, "CH 4 \"de volta\";");
    caio->envia(rajada + "OK;");
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 3);
    QCOMPARE(mesa.linhas.count(linha), 2);   // a new burst, a new line
}

// Someone typing as fast as people do never loses a line: two lines a second for a long chat.
void tst_Defesa::chatNoRitmoDeGente()
{
    MesaTeste mesa;
    qint64 agora = 0;
    mesa.servidor->setRelogio([&agora] { return agora; });
    mesa.completa();
    ClienteTeste *ana = mesa.porAssento[3];
    ClienteTeste *caio = mesa.porAssento[1];
    for (int i = 0; i < 300; ++i) {
        agora += 500;
        ana->envia("CH \"linha " + QByteArray::number(i) + "\";");
        ESPERA(*caio, "CH 3 \"linha " + QByteArray::number(i) + "\";");
    }
    QVERIFY(mesa.linhas.filter(QStringLiteral("bate-papo")).isEmpty());
}

// A flood that goes on for seconds gets a line through at the steady rate now and then; it is
// still one burst, logged once, until the peer has stopped flooding for a while.
void tst_Defesa::chatInundacaoLongaUmaLinha()
{
    MesaTeste mesa;
    qint64 agora = 0;
    mesa.servidor->setRelogio([&agora] { return agora; });
    mesa.completa();
    ClienteTeste *caio = mesa.porAssento[1];
    QByteArray rajada;
    for (int i = 0; i < 30; ++i)
        rajada += "CH \"l" + QByteArray::number(i) + "\";";
    for (int passo = 1; passo <= 25; ++passo) {
        agora += 200;
        caio->envia(rajada + "OK;");
        QTRY_COMPARE(mesa.servidor->confirmacoes(), passo);
    }
    const QString linha = QStringLiteral("Assento 1: bate-papo acima de %1 linhas por segundo; linhas descartadas.")
                                  .arg(ServidorVelca::linhasChatPorSegundo);
    QCOMPARE(mesa.linhas.count(linha), 1);

    agora += ServidorVelca::pausaFimRajadaMs + 5000;
    caio->envia(rajada + "OK;");
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 26);
    QCOMPARE(mesa.linhas.count(linha), 2);   // after a real pause, a new burst
}

// A reset that a send meets before any read has: the connection is still reported as lost and its
// seat freed, as when the read meets it first.
void tst_Defesa::reinicioPercebidoAoEnviar()
{
    MesaTeste mesa;
    ClienteTeste *ana = mesa.senta("Ana", 1);
    QVERIFY(ana);
    ESPERA(*ana, "LI;");
    ClienteTeste *bia = mesa.senta("Bia", 2);
    QVERIFY(bia);
    QVERIFY(mesa.senta("Caio", 1));
    int caio = 0;
    for (int i = 1; i <= 4; ++i)
        if (mesa.servidor->nome(i) == QLatin1String("Caio"))
            caio = i;
    QVERIFY(caio != 0);
    const int antes = mesa.linhas.size();
    bia->reinicia();
    // No turn of the event loop in between: the kick's notice to everybody is the first thing the
    // server does with Bia's connection after the reset.
    mesa.servidor->expulsa(caio);
    QTRY_VERIFY(!mesa.servidor->entradaConectada(2));
    QTRY_COMPARE(mesa.servidor->conectados(), 1);
    QVERIFY(mesa.linhas.mid(antes).contains(QStringLiteral("conexão perdida.")));
}

void tst_Defesa::ultimoComandoAntesDoFechamento_data()
{
    QTest::addColumn<bool>("sentado");
    QTest::addColumn<QByteArray>("ultimo");
    QTest::addColumn<QByteArray>("relay");
    QTest::newRow("seated, a chat line") << true << QByteArray("CH \"tchau\";") << QByteArray("CH 4 \"tchau\";");
    QTest::newRow("unseated, sitting down") << false << QByteArray("NM \"Bia\" 2;") << QByteArray("NM 4 \"Bia\";");
}

// A peer that sends a command and closes at once: the read that takes the command comes first,
// the one that meets the close next, so the command counts and then the seat is freed.
void tst_Defesa::ultimoComandoAntesDoFechamento()
{
    QFETCH(bool, sentado);
    QFETCH(QByteArray, ultimo);
    QFETCH(QByteArray, relay);
    MesaTeste mesa;
    ClienteTeste *ana = mesa.senta("Ana", 1);
    QVERIFY(ana);
    ESPERA(*ana, "LI;");
    ClienteTeste *bia = sentado ? mesa.senta("Bia", 2) : mesa.conecta();
    QVERIFY(bia);
    if (sentado)
        ESPERA(*ana, "NM 4 \"Bia\";");
    bia->envia(ultimo);
    bia->fecha();
    QCOMPARE(MesaTeste::ateComando(ana, relay.left(3)), relay);
    QCOMPARE(ana->leComando(), QByteArray("FC 4;"));
    QTRY_COMPARE(mesa.servidor->conectados(), 1);
}

// A peer that sends a megabyte at once is read a bounded piece at a time, so neither the server's
// memory nor the other players wait on the whole of it; reading goes on to the end, and what comes
// after the flood still counts.
void tst_Defesa::inundacaoLidaAosPoucos()
{
    MesaTeste mesa;
    mesa.completa();
    // Unbuffered: nothing is taken from the kernel beyond what one read asks for.
    const QList<QAbstractSocket *> conexoes = mesa.servidor->findChildren<QAbstractSocket *>();
    QCOMPARE(conexoes.size(), 4);
    for (const QAbstractSocket *c : conexoes)
        QVERIFY(c->openMode() & QIODevice::Unbuffered);
    QByteArray rajada;
    while (rajada.size() < 1024 * 1024)
        rajada += "CH \"" + QByteArray(100, 'x') + "\";";
    mesa.porAssento[1]->envia(rajada + "OK;");
    QTRY_COMPARE_WITH_TIMEOUT(mesa.servidor->confirmacoes(), 1, 20000);
    mesa.porAssento[2]->envia("OK;");
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 2);
}

// Past its allowance of bytes a connection is not read until the allowance has grown again: its
// next command waits (it is not lost), one line says so, and the other seats are read as usual.
void tst_Defesa::leituraRetidaAteOPeerSeAcalmar()
{
    MesaTeste mesa;
    qint64 agora = 1000000;
    mesa.servidor->setRelogio([&agora] { return agora; });
    mesa.completa();
    QByteArray rajada;
    while (rajada.size() < ServidorVelca::rajadaBytes + 20000)
        rajada += "CH \"" + QByteArray(100, 'x') + "\";";
    mesa.porAssento[1]->envia(rajada + "OK;");
    const QString linha = QStringLiteral("Assento 1: mais de %1 bytes por segundo; leitura retida.")
                                  .arg(ServidorVelca::bytesPorSegundo);
    QTRY_VERIFY(mesa.linhas.contains(linha));
    mesa.porAssento[2]->envia("OK;");
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 1);   // seat 2's, while seat 1 waits
    agora += 1000;
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 2);
    QCOMPARE(mesa.linhas.count(linha), 1);
}

namespace {
// A connection as the server's own accept opens it, which notes in a list of the test each time the
// server asks how much waits to be written to it. The server asks right before it writes (and when
// it queues a message), so the last note of each connection tells the order in which a batch went
// out.
class SoqueteAnotado : public QAbstractSocket
{
public:
    explicit SoqueteAnotado(QList<const QAbstractSocket *> &notas)
        : QAbstractSocket(QAbstractSocket::TcpSocket, nullptr), m_notas(notas)
    {
    }

    qint64 bytesToWrite() const override
    {
        m_notas.append(this);
        return QAbstractSocket::bytesToWrite();
    }

private:
    QList<const QAbstractSocket *> &m_notas;
};
} // namespace

void tst_Defesa::loteDeQuemInundaPorUltimo_data()
{
    QTest::addColumn<bool>("inunda");
    QTest::newRow("the next to act, read as usual, first") << false;
    QTest::newRow("the next to act, held back for flooding, last") << true;
}

// A play's relay goes first to the player who acts next, unless that player's reading is held back
// for sending past its allowance: everybody else then gets the relay before it.
void tst_Defesa::loteDeQuemInundaPorUltimo()
{
    QFETCH(bool, inunda);
    QList<const QAbstractSocket *> notas;
    std::vector<const QAbstractSocket *> aceitos;   // in the order the players connect
    MesaTeste mesa;
    qint64 agora = 1000000;
    mesa.servidor->setRelogio([&agora] { return agora; });
    mesa.setSoquetes([&](qintptr descritor) {
        auto *c = new SoqueteAnotado(notas);
        c->setSocketDescriptor(descritor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite | QIODevice::Unbuffered);
        aceitos.push_back(c);
        return c;
    });
    mesa.completa();
    QVERIFY(mesa.comeca());
    // Seat 3 about to play, with seat 4 after it in the same trick.
    const Arbitro &a = mesa.servidor->arbitro();
    for (int i = 0; i < 40 && !(a.vez() == 3 && a.naMesa() < 3); ++i)
        QVERIFY(mesa.jogaLegal());
    QVERIFY(a.vez() == 3 && a.naMesa() < 3);
    const auto quarto = std::find_if(mesa.clientes.begin(), mesa.clientes.end(),
                                     [&](const auto &c) { return c.get() == mesa.porAssento[4]; });
    const QAbstractSocket *doQuarto = aceitos.at(size_t(quarto - mesa.clientes.begin()));

    if (inunda) {
        QByteArray rajada;
        while (rajada.size() < ServidorVelca::rajadaBytes + 20000)
            rajada += "CH \"" + QByteArray(100, 'x') + "\";";
        mesa.porAssento[4]->envia(rajada);
        QTRY_VERIFY(mesa.linhas.contains(QStringLiteral("Assento 4: mais de %1 bytes por segundo; leitura retida.")
                                                 .arg(ServidorVelca::bytesPorSegundo)));
        // The chat lines of the burst reach everybody; the clock stands still, so nothing more
        // is read from seat 4.
        for (int i = 1; i <= 4; ++i)
            for (int k = 0; k < ServidorVelca::rajadaChat; ++k)
                QVERIFY(mesa.porAssento[i]->leComando().startsWith("CH "));
    }
    notas.clear();
    QVERIFY(mesa.jogaLegal());
    int antes = 0;   // the connections written to before seat 4
    for (const QAbstractSocket *c : aceitos) {
        QVERIFY(notas.contains(c));
        if (c != doQuarto && notas.lastIndexOf(c) < notas.lastIndexOf(doQuarto))
            ++antes;
    }
    QCOMPARE(antes, inunda ? 3 : 0);
}

void tst_Defesa::chegadaAntesDeVerOsFechamentos_data()
{
    QTest::addColumn<bool>("sentados");
    QTest::addColumn<bool>("saem");       // all four have closed
    QTest::addColumn<bool>("reinicio");   // by a reset rather than an orderly close
    QTest::addColumn<QByteArray>("resposta");
    QTest::newRow("unseated, all closed") << false << true << false << QByteArray("OK;");
    QTest::newRow("seated, all closed") << true << true << false << QByteArray("OK;");
    QTest::newRow("seated, all reset") << true << true << true << QByteArray("OK;");
    QTest::newRow("unseated, all still there") << false << false << false << QByteArray("FL;");
    QTest::newRow("seated, all still there") << true << false << false << QByteArray("FL;");
}

// Four peers take every entry and leave, and a newcomer is accepted before the server has been
// told of their closes (a peer that closes and connects again at once is accepted first, in the
// same turn of the event loop). The newcomer finds the table empty; while the four are still
// there, it is refused.
void tst_Defesa::chegadaAntesDeVerOsFechamentos()
{
    QFETCH(bool, sentados);
    QFETCH(bool, saem);
    QFETCH(bool, reinicio);
    QFETCH(QByteArray, resposta);
    // The newcomer comes through a listening socket of the test, so that no turn of the event loop
    // runs between the closes and its acceptance.
    QTcpServer porta;
    QVERIFY(porta.listen(QHostAddress::LocalHost, 0));
    MesaTeste mesa;
    if (sentados) {
        mesa.completa();
        QCOMPARE(mesa.servidor->conectados(), 4);
    } else {
        for (int i = 0; i < 4; ++i)
            QVERIFY(mesa.conecta());
    }
    if (saem)
        for (const auto &c : mesa.clientes)
            reinicio ? c->reinicia() : c->fecha();
    const int antes = mesa.linhas.size();
    QTcpSocket novato;
    novato.connectToHost(QHostAddress::LocalHost, porta.serverPort());
    QVERIFY(novato.waitForConnected(5000));
    QVERIFY(porta.waitForNewConnection(5000));
    mesa.servidor->acolhe(porta.nextPendingConnection());
    QCOMPARE(mesa.servidor->conectados(), sentados && !saem ? 4 : 0);
    if (reinicio)
        QCOMPARE(mesa.linhas.mid(antes).count(QStringLiteral("conexão perdida.")), 4);
    QTRY_VERIFY(novato.bytesAvailable() >= resposta.size());
    QCOMPARE(novato.read(resposta.size()), resposta);
}

QTEST_GUILESS_MAIN(tst_Defesa)
#include "tst_defesa.moc"
