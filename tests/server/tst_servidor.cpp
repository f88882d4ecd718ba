#include "mesateste.h"

#include "protocol/assentos.h"
#include "protocol/cp1252.h"

#include <QSignalSpy>
#include <QtTest>

// Seating, announcements, the hand's flow and the relays of the table server, over loopback.
class tst_Servidor : public QObject
{
    Q_OBJECT

private slots:
    void sentaPorTime_data();
    void sentaPorTime();
    void nomeVazioViraSemNome();
    void quartoJogadorRecebeDistribuicao();
    void relayComAssentosRelativos();
    void confirmacoesDaoInicioELider();
    void pedidoDeDistribuicao();
    void saidaDoLiderPassaLideranca();
    void novoLiderJaSaiu();
    void conexaoFechadaAntesDeSentar();
    void expulsaoSemNinguem();
    void desligarEIniciar();
    void textoWindows1252();
};

void tst_Servidor::sentaPorTime_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QList<int>>("assentos");

    QTest::newRow("teams 1, 1, 2, 2") << QList<int> {1, 1, 2, 2} << QList<int> {3, 1, 4, 2};
    QTest::newRow("the example: 1, 2, 1, 2") << QList<int> {1, 2, 1, 2} << QList<int> {3, 2, 1, 4};
    QTest::newRow("first player asks team 2") << QList<int> {2} << QList<int> {2};
    QTest::newRow("team 1 full: stays in its slot") << QList<int> {1, 1, 1} << QList<int> {3, 1, 2};
    QTest::newRow("team 3: stays in its slot") << QList<int> {3, 7} << QList<int> {1, 2};
}

void tst_Servidor::sentaPorTime()
{
    QFETCH(QList<int>, times);
    QFETCH(QList<int>, assentos);
    MesaTeste mesa;
    for (int k = 0; k < times.size(); ++k) {
        const QByteArray nome = "J" + QByteArray::number(k + 1);
        QVERIFY(mesa.senta(nome, times[k]));
        QCOMPARE(mesa.servidor->nome(assentos[k]), QString::fromLatin1(nome));
        QVERIFY(mesa.servidor->ocupado(assentos[k]));
        QCOMPARE(mesa.servidor->rotuloExpulsar(assentos[k]), QString::fromLatin1(nome));
        QVERIFY(mesa.servidor->expulsarHabilitado(assentos[k]));
    }
    QCOMPARE(mesa.servidor->conectados(), times.size());
    QCOMPARE(mesa.linhas.last(), QStringLiteral("%1 pessoa(s) conectadas").arg(times.size()));
}

void tst_Servidor::nomeVazioViraSemNome()
{
    MesaTeste mesa;
    ClienteTeste *ana = mesa.senta("Ana", 1);
    QVERIFY(ana);
    ESPERA(*ana, "LI;");
    ClienteTeste *c = mesa.conecta();
    QVERIFY(c);
    c->envia("NM \"\" 2;");
    ESPERA(*c, "NM 1 \"SemNome\" 2 \"Ana\";");
    ESPERA(*ana, "NM 4 \"SemNome\";");
    QCOMPARE(mesa.servidor->nome(2), QStringLiteral("SemNome"));
}

void tst_Servidor::quartoJogadorRecebeDistribuicao()
{
    MesaTeste mesa;
    mesa.servidor->setRenunciaPermitida(true);
    QVERIFY(mesa.senta("Ana", 1));
    QVERIFY(mesa.senta("Bia", 2));
    QVERIFY(mesa.senta("Caio", 1));
    ClienteTeste *duda = mesa.conecta();
    QVERIFY(duda);
    duda->envia("NM \"Duda\" 2;");
    ESPERA(*duda, "NM 2 \"Caio\" 3 \"Bia\" 4 \"Ana\" 1 \"Duda\";");
    const QByteArray dk = duda->leComando();
    QVERIFY2(dk.startsWith("DK "), dk.constData());
    const QList<QByteArray> campos = dk.chopped(1).split(' ');
    QCOMPARE(campos.size(), 24);
    QCOMPARE(campos[21], QByteArray("4"));   // Ana, the leader, is Duda's relative seat 4
    ESPERA(*duda, "RE;");
    QCOMPARE(mesa.servidor->confirmacoes(), 0);
}

void tst_Servidor::relayComAssentosRelativos()
{
    MesaTeste mesa;
    mesa.completa();
    QVERIFY(mesa.comeca());
    // Duda holds absolute seat 4 and plays first; her numbers come back normalised.
    const regras::Carta c = mesa.cartaLegal(4);
    const QByteArray carta = QByteArray::number(c.naipe) + ' ' + QByteArray::number(c.valor) + ';';
    mesa.porAssento[4]->envia("SN 0" + QByteArray::number(c.naipe) + " 00" + QByteArray::number(c.valor) + ';');
    ESPERA(*mesa.porAssento[1], "SN 4 " + carta);
    ESPERA(*mesa.porAssento[2], "SN 3 " + carta);
    ESPERA(*mesa.porAssento[3], "SN 2 " + carta);
    ESPERA(*mesa.porAssento[4], "SN 1 " + carta);

    mesa.porAssento[2]->envia("CH \"a b;c\";");
    ESPERA(*mesa.porAssento[1], "CH 2 \"a b;c\";");
    ESPERA(*mesa.porAssento[2], "CH 1 \"a b;c\";");
    ESPERA(*mesa.porAssento[3], "CH 4 \"a b;c\";");
    ESPERA(*mesa.porAssento[4], "CH 3 \"a b;c\";");
}

void tst_Servidor::confirmacoesDaoInicioELider()
{
    MesaTeste mesa;
    mesa.completa();
    QCOMPARE(mesa.servidor->distribuidor(), 3);
    // Acknowledgements are counted, not attributed.
    mesa.porAssento[1]->envia("OK;OK;OK;");
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 3);
    mesa.porAssento[2]->envia("OK;");
    ESPERA(*mesa.porAssento[1], "IN 4;");
    ESPERA(*mesa.porAssento[2], "IN 3;LI;");
    ESPERA(*mesa.porAssento[3], "IN 2;");
    ESPERA(*mesa.porAssento[4], "IN 1;");
    QCOMPARE(mesa.servidor->primeiro(), 4);
    QCOMPARE(mesa.servidor->distribuidor(), 2);

    // A fifth OK only raises the count; the chat that follows is the next thing anyone sees.
    mesa.porAssento[3]->envia("OK;CH \"x\";");
    ESPERA(*mesa.porAssento[2], "CH 2 \"x\";");
    QCOMPARE(mesa.servidor->confirmacoes(), 5);
}

void tst_Servidor::pedidoDeDistribuicao()
{
    MesaTeste mesa;
    ClienteTeste *ana = mesa.senta("Ana", 1);
    ClienteTeste *bia = mesa.senta("Bia", 2);
    ClienteTeste *caio = mesa.senta("Caio", 1);
    QVERIFY(ana && bia && caio);
    ESPERA(*ana, "LI;");
    // With three players nobody receives anything: the chat after DS is the next message.
    ana->envia("DS;CH \"depois\";");
    ESPERA(*ana, "NM 4 \"Bia\";");
    ESPERA(*ana, "NM 3 \"Caio\";");
    ESPERA(*ana, "CH 1 \"depois\";");
    mesa.servidor->distBtClick();
    caio->envia("CH \"x\";");
    ESPERA(*caio, "CH 3 \"depois\";");
    ESPERA(*caio, "CH 1 \"x\";");

    ClienteTeste *duda = mesa.senta("Duda", 2);
    QVERIFY(duda);
    QVERIFY(mesa.ateComando(duda, "DK ").startsWith("DK "));
    QVERIFY(mesa.ateComando(bia, "DK ").startsWith("DK "));
    // DS from anyone but the leader (Ana, seat 3) is ignored; from the leader it deals again.
    bia->envia("DS;CH \"b\";");
    ESPERA(*bia, "CH 1 \"b\";");
    ana->envia("DS;");
    QVERIFY(mesa.ateComando(bia, "DK ").startsWith("DK "));
}

void tst_Servidor::saidaDoLiderPassaLideranca()
{
    MesaTeste mesa;
    ClienteTeste *ana = mesa.senta("Ana", 1);   // seat 3, leader
    ClienteTeste *bia = mesa.senta("Bia", 2);   // seat 2
    ClienteTeste *caio = mesa.senta("Caio", 1); // seat 1
    QVERIFY(ana && bia && caio);
    ESPERA(*bia, "NM 4 \"Caio\";");
    ana->fecha();
    ESPERA(*caio, "FC 3;LI;");
    ESPERA(*bia, "FC 2;");
    QCOMPARE(mesa.servidor->distribuidor(), 1);
    QVERIFY(!mesa.servidor->expulsarHabilitado(3));
    QCOMPARE(mesa.servidor->rotuloExpulsar(3), QStringLiteral("Ana"));

    caio->fecha();
    ESPERA(*bia, "FC 4;LI;");
    bia->fecha();
    QTRY_COMPARE(mesa.servidor->conectados(), 0);
    QCOMPARE(mesa.servidor->distribuidor(), 2);
}

// The leadership moves to seat 2 after the fourth OK, but that player has left: nobody gets LI.
void tst_Servidor::novoLiderJaSaiu()
{
    MesaTeste mesa;
    mesa.completa();
    mesa.porAssento[2]->fecha();
    ESPERA(*mesa.porAssento[3], "FC 4;");
    mesa.porAssento[1]->envia("OK;OK;OK;OK;CH \"fim\";");
    ESPERA(*mesa.porAssento[1], "FC 2;IN 4;CH 1 \"fim\";");
    ESPERA(*mesa.porAssento[3], "IN 2;CH 3 \"fim\";");
    ESPERA(*mesa.porAssento[4], "FC 3;IN 1;CH 2 \"fim\";");
    QCOMPARE(mesa.servidor->distribuidor(), 2);
}

// A connection that closes before sending NM keeps its entry: not connected, so an accept may
// reuse it, but not empty, so seating treats that seat as taken. Its socket is gone meanwhile.
void tst_Servidor::conexaoFechadaAntesDeSentar()
{
    MesaTeste mesa;
    ClienteTeste *a = mesa.conecta();   // slot 1
    ClienteTeste *b = mesa.conecta();   // slot 2
    QVERIFY(a && b);
    a->fecha();
    QTRY_VERIFY(!mesa.servidor->entradaConectada(1));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mesa.servidor->entradaVazia(1));

    b->envia("NM \"Bia\" 1;");
    ESPERA(*b, "NM 3 \"\" 1 \"Bia\";LI;");
    QVERIFY(mesa.servidor->ocupado(3));

    ClienteTeste *c = mesa.conecta();   // takes entry 1 over
    QVERIFY(c);
    QVERIFY(mesa.servidor->entradaConectada(1));
    c->envia("NM \"Caio\" 1;");
    ESPERA(*c, "NM 1 \"Caio\" 3 \"Bia\";");
    ESPERA(*b, "NM 3 \"Caio\";");
    QCOMPARE(mesa.servidor->conectados(), 2);
}

void tst_Servidor::expulsaoSemNinguem()
{
    MesaTeste mesa;
    ClienteTeste *ana = mesa.senta("Ana", 1);   // seat 3
    QVERIFY(ana);
    for (const int assento : {1, 2, 4, 0, 5, -3})
        mesa.servidor->expulsa(assento);
    ana->envia("CH \"x\";");
    ESPERA(*ana, "LI;CH 1 \"x\";");
    QCOMPARE(mesa.servidor->conectados(), 1);
}

// "Desligar" drops every connection without a word; the table keeps its entries until the next
// "Iniciar", and nothing sent in between may reach anyone or crash.
void tst_Servidor::desligarEIniciar()
{
    MesaTeste mesa;
    mesa.completa();
    mesa.servidor->para();
    QVERIFY(!mesa.servidor->escutando());
    QCOMPARE(mesa.linhas.last(), QStringLiteral("Servidor desligado."));
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(mesa.porAssento[i]->esperaFechar());
        QCOMPARE(mesa.porAssento[i]->pendente(), QByteArray());
    }
    QCOMPARE(mesa.servidor->conectados(), 4);

    const int linhas = mesa.linhas.size();
    mesa.servidor->distBtClick();
    mesa.servidor->expulsa(2);
    mesa.servidor->acusarRenuncia(1, 2);
    // Once the dropped sockets are deleted, the entries still name them: try again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!mesa.servidor->entradaConectada(1));
    mesa.servidor->distBtClick();
    mesa.servidor->expulsa(3);
    QCOMPARE(mesa.linhas.size(), linhas);
    QCOMPARE(mesa.servidor->conectados(), 4);
    QVERIFY(mesa.servidor->expulsarHabilitado(3));

    QVERIFY(mesa.servidor->inicia(0, QHostAddress::LocalHost));
    QCOMPARE(mesa.servidor->conectados(), 0);
    for (int i = 1; i <= 4; ++i) {
        QVERIFY(mesa.servidor->entradaVazia(i));
        QVERIFY(!mesa.servidor->ocupado(i));
    }
    // The kick items keep their captions and states.
    QCOMPARE(mesa.servidor->rotuloExpulsar(3), QStringLiteral("Ana"));
    QVERIFY(mesa.servidor->expulsarHabilitado(3));

    mesa.porAssento = {};
    ClienteTeste *eva = mesa.senta("Eva", 2);
    QVERIFY(eva);
    ESPERA(*eva, "LI;");
    QCOMPARE(mesa.servidor->distribuidor(), 2);
}

// Names and chat travel in Windows-1252 and reach the others byte for byte.
void tst_Servidor::textoWindows1252()
{
    MesaTeste mesa;
    ClienteTeste *joao = mesa.senta(paraWire(QStringLiteral("João")), 1);   // seat 3
    QVERIFY(joao);
    ESPERA(*joao, "LI;");
    ClienteTeste *ze = mesa.conecta();
    QVERIFY(ze);
    ze->envia("NM \"" + paraWire(QStringLiteral("Zé €")) + "\" 2;");
    ESPERA(*ze, "NM 1 \"Z\xe9 \x80\" 2 \"Jo\xe3o\";");
    ESPERA(*joao, "NM 4 \"Z\xe9 \x80\";");
    QCOMPARE(mesa.servidor->nome(3), QStringLiteral("João"));
    QCOMPARE(mesa.servidor->nome(2), QStringLiteral("Zé €"));
    QCOMPARE(mesa.servidor->rotuloExpulsar(2), QStringLiteral("Zé €"));

    ze->envia("CH \"" + paraWire(QStringLiteral("ação, 5 €")) + "\";");
    ESPERA(*joao, "CH 4 \"a\xe7\xe3o, 5 \x80\";");
    ESPERA(*ze, "CH 1 \"a\xe7\xe3o, 5 \x80\";");
}

QTEST_GUILESS_MAIN(tst_Servidor)
#include "tst_servidor.moc"
