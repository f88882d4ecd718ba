#include "mesateste.h"

#include "protocol/assentos.h"
#include "protocol/cp1252.h"
#include "protocol/token.h"

#include <QtTest>

// What players may send that the game never would: malformed and out-of-range numbers, unknown
// words, commands cut or joined by TCP, floods. None of it may crash the server, wedge a
// connection or reach the other players half-read.
class tst_EntradaRuim : public QObject
{
    Q_OBJECT

private slots:
    void numeroMalformado_data();
    void numeroMalformado();
    void timeMalformado();
    void acusacaoForaDaMesa_data();
    void acusacaoForaDaMesa();
    void palavrasDesconhecidas();
    void variosComandosNumaLeitura();
    void comandoPartido_data();
    void comandoPartido();
    void inundacao_data();
    void inundacao();
    void muitosComandosInteirosNaoSaoInundacao();
    void barraNoFimDoTexto_data();
    void barraNoFimDoTexto();
    void segundoNomeIgnorado();
    void conexaoSemEntradaNaoManda();
};

void tst_EntradaRuim::numeroMalformado_data()
{
    QTest::addColumn<QByteArray>("envio");
    QTest::addColumn<QByteArray>("relayAntes");   // what Bia (seat 2) gets before the bad number
    QTest::addColumn<QString>("token");

    QTest::newRow("suit not a number") << QByteArray("SN x 3;CH \"perdido\";") << QByteArray() << "x";
    QTest::newRow("value empty") << QByteArray("SN 3 ;CH \"perdido\";") << QByteArray() << "";
    QTest::newRow("after a good command")
            << QByteArray("CH \"antes\";SN 3 7a;CH \"perdido\";") << QByteArray("CH 4 \"antes\";") << "7a";
    QTest::newRow("accused seat with letters") << QByteArray("AR dois;CH \"perdido\";") << QByteArray() << "dois";
    QTest::newRow("number too big") << QByteArray("SN 1 99999999999;CH \"perdido\";") << QByteArray()
                                    << "99999999999";
}

// The bad number is logged with the seat and the token, the rest of that read is dropped, and the
// connection goes on working.
void tst_EntradaRuim::numeroMalformado()
{
    QFETCH(QByteArray, envio);
    QFETCH(QByteArray, relayAntes);
    QFETCH(QString, token);

    MesaTeste mesa;
    mesa.completa();
    ClienteTeste *caio = mesa.porAssento[1];
    ClienteTeste *bia = mesa.porAssento[2];
    const int linhasAntes = mesa.linhas.size();
    caio->envia(envio);
    QTRY_COMPARE(mesa.linhas.size(), linhasAntes + 1);
    QCOMPARE(mesa.linhas.last(),
             QStringLiteral("Assento 1: '%1' não é um número válido; resto da mensagem descartado.").arg(token));

    caio->envia("CH \"depois\";");
    if (!relayAntes.isEmpty())
        ESPERA(*bia, relayAntes);
    ESPERA(*bia, "CH 4 \"depois\";");
    QVERIFY(caio->conectado());
}

// The name has been read when the team fails: the player is not seated and nothing is sent; a
// good NM afterwards seats it.
void tst_EntradaRuim::timeMalformado()
{
    MesaTeste mesa;
    ClienteTeste *eva = mesa.conecta();
    QVERIFY(eva);
    eva->envia("NM \"Eva\" um;");
    QTRY_VERIFY(mesa.linhas.contains(
            QStringLiteral("Assento 1: 'um' não é um número válido; resto da mensagem descartado.")));
    QCOMPARE(mesa.servidor->conectados(), 0);
    QVERIFY(!mesa.servidor->expulsarHabilitado(1));
    eva->envia("NM \"Eva\" 2;");
    ESPERA(*eva, "NM 1 \"Eva\";LI;");
}

void tst_EntradaRuim::acusacaoForaDaMesa_data()
{
    QTest::addColumn<QByteArray>("envio");
    QTest::addColumn<int>("assento");
    QTest::newRow("0") << QByteArray("AR 0;") << 0;
    QTest::newRow("5") << QByteArray("AR 5;") << 5;
    QTest::newRow("negative") << QByteArray("AR -1;") << -1;
    QTest::newRow("huge") << QByteArray("AR 2147483647;") << 2147483647;
}

void tst_EntradaRuim::acusacaoForaDaMesa()
{
    QFETCH(QByteArray, envio);
    QFETCH(int, assento);
    MesaTeste mesa;
    mesa.completa();
    mesa.porAssento[2]->envia(envio + "CH \"ainda\";");
    // No verdict goes out: the chat behind the accusation is the next thing anyone sees.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(mesa.porAssento[i]->leComando(), "CH " + QByteArray::number(numeroRelat(i, 2)) + " \"ainda\";");
    QVERIFY(mesa.linhas.contains(
            QStringLiteral("Assento 2: acusação ignorada, assento %1 não existe.").arg(assento)));
}

void tst_EntradaRuim::palavrasDesconhecidas()
{
    MesaTeste mesa;
    mesa.completa();
    // Each unknown word, and each argument of it, is tried as a command and skipped; "ok" in
    // lower case is not "OK".
    mesa.porAssento[3]->envia("XX 1;ok;  ;zz\"q\";CH \"x\";");
    ESPERA(*mesa.porAssento[1], "CH 3 \"x\";");
    QCOMPARE(mesa.servidor->confirmacoes(), 0);
}

void tst_EntradaRuim::variosComandosNumaLeitura()
{
    MesaTeste mesa;
    mesa.completa();
    QVERIFY(mesa.comeca());
    // Duda (seat 4) plays first; her RE goes with the play before it.
    const regras::Carta c = mesa.cartaLegal(4);
    mesa.porAssento[4]->envia(MesaTeste::textoJogada(c) + "CH \"a;b\";RE;");
    ESPERA(*mesa.porAssento[1], MesaTeste::relayDe(1, 4, c) + "CH 4 \"a;b\";");
    const Arbitro &a = mesa.servidor->arbitro();
    QTRY_VERIFY(!a.jogadas().empty() && a.jogadas().back().declarada);
}

void tst_EntradaRuim::comandoPartido_data()
{
    QTest::addColumn<QByteArray>("primeira");
    QTest::addColumn<QByteArray>("segunda");
    QTest::addColumn<QByteArray>("relay");   // what seat 1 gets from seat 3 after both reads

    // %N and %V stand for the suit and the two-digit value of a card of the first player, %A and
    // %B for the two digits of that value.
    QTest::newRow("mid keyword") << QByteArray("S") << QByteArray("N %N %V;") << QByteArray("SN 3 %N %V;");
    QTest::newRow("mid number") << QByteArray("SN %N %A") << QByteArray("%B;") << QByteArray("SN 3 %N %V;");
    QTest::newRow("before the ;") << QByteArray("SN %N %V") << QByteArray(";") << QByteArray("SN 3 %N %V;");
    QTest::newRow("mid quote, after a ; in it")
            << QByteArray("CH \"a b;c") << QByteArray(" d\";") << QByteArray("CH 3 \"a b;c d\";");
    QTest::newRow("right after an escaped quote")
            << QByteArray("CH \"diz \\\"") << QByteArray("oi\\\";\";") << QByteArray("CH 3 \"diz \\\"oi\\\";\";");
    QTest::newRow("two commands, the second cut")
            << QByteArray("SN %N %V;CH \"x") << QByteArray("y\";") << QByteArray("SN 3 %N %V;CH 3 \"xy\";");
}

// Seat 3 sends a command in two reads. The first read begins with a whole chat line; its relay
// coming back shows that the server has taken in that read, cut command included, before the
// second part is sent.
void tst_EntradaRuim::comandoPartido()
{
    QFETCH(QByteArray, primeira);
    QFETCH(QByteArray, segunda);
    QFETCH(QByteArray, relay);

    MesaTeste mesa;
    mesa.servidor->setSemente(3);
    mesa.completa();
    // Ana (seat 3) dealt the first hand; Bia deals the second, which Ana leads.
    QVERIFY(mesa.comeca());
    QCOMPARE(mesa.servidor->distribuidor(), 2);
    QVERIFY(mesa.redistribui());
    QVERIFY(mesa.comeca());
    QCOMPARE(mesa.servidor->arbitro().vez(), 3);
    regras::Carta carta;
    for (const regras::Carta c : mesa.servidor->arbitro().maoRestante(3))
        if (c.valor >= 10)
            carta = c;
    QVERIFY(carta.valor >= 10);
    const QByteArray v = QByteArray::number(carta.valor);
    for (QByteArray *b : {&primeira, &segunda, &relay})
        b->replace("%N", QByteArray::number(carta.naipe)).replace("%V", v).replace("%A", v.left(1)).replace("%B", v.mid(1));
    ClienteTeste *ana = mesa.porAssento[3];
    ana->envia("CH \"marca\";" + primeira);
    ESPERA(*ana, "CH 1 \"marca\";");
    ESPERA(*mesa.porAssento[1], "CH 3 \"marca\";");
    ana->envia(segunda);
    ESPERA(*mesa.porAssento[1], relay);
    QCOMPARE(mesa.linhas.filter(QStringLiteral("descartado")), QStringList());
}

void tst_EntradaRuim::inundacao_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no ; at all") << QByteArray(70 * 1024, 'a');
    // Reads that end inside the open quote without a ";" are held, so it counts against the bound.
    QByteArray aspasAbertas = "CH \"";
    while (aspasAbertas.size() < 70 * 1024)
        aspasAbertas += ";x";
    QTest::newRow("; only inside an open quote") << aspasAbertas;
    QTest::newRow("after a whole command") << "CH \"ok\";" + QByteArray(70 * 1024, 'b');
}

// Past 64 KiB without the end of a command, the connection is closed with a log line and the
// others see the seat emptied.
void tst_EntradaRuim::inundacao()
{
    QFETCH(QByteArray, bytes);
    MesaTeste mesa;
    mesa.completa();
    ClienteTeste *duda = mesa.porAssento[4];
    // Sent in pieces, as a real flood arrives.
    for (int k = 0; k < bytes.size(); k += 8192)
        duda->envia(bytes.mid(k, 8192));
    QVERIFY(duda->esperaFechar());
    QVERIFY(mesa.linhas.contains(
            QStringLiteral("Assento 4: comando com mais de 65536 bytes; conexão encerrada.")));
    QCOMPARE(MesaTeste::ateComando(mesa.porAssento[1], "FC "), QByteArray("FC 4;"));
    QCOMPARE(mesa.servidor->conectados(), 3);
    QVERIFY(mesa.servidor->entradaVazia(4));
}

void tst_EntradaRuim::muitosComandosInteirosNaoSaoInundacao()
{
    MesaTeste mesa;
    mesa.completa();
    QByteArray muitos;
    while (muitos.size() < 200 * 1024)
        muitos += "XX;";
    mesa.porAssento[4]->envia(muitos + "CH \"vivo\";");
    ESPERA(*mesa.porAssento[1], "CH 4 \"vivo\";");
    QVERIFY(mesa.porAssento[4]->conectado());
}

void tst_EntradaRuim::barraNoFimDoTexto_data()
{
    QTest::addColumn<QByteArray>("envio");
    QTest::addColumn<QByteArray>("relay");
    // A token can end in a backslash only outside quotes.
    QTest::newRow("chat") << QByteArray("CH ab\\;") << QByteArray("CH 1 \"ab\\ \";");
    QTest::newRow("chat, quoted then a backslash") << QByteArray("CH \"c d\"\\;") << QByteArray("CH 1 \"c d\\ \";");
}

// Written back between quotes, such a token must not make the receiver read the closing quote as
// escaped: a blank goes after the backslash, and a command right behind it stays a command.
void tst_EntradaRuim::barraNoFimDoTexto()
{
    QFETCH(QByteArray, envio);
    QFETCH(QByteArray, relay);
    MesaTeste mesa;
    mesa.completa();
    QVERIFY(mesa.comeca());
    ClienteTeste *duda = mesa.porAssento[4];   // plays first
    const regras::Carta c = mesa.cartaLegal(4);
    duda->envia(envio + MesaTeste::textoJogada(c));
    ESPERA(*duda, relay + MesaTeste::relayDe(4, 4, c));

    const QStringList tokens = tokensDe(deWire(relay + MesaTeste::relayDe(4, 4, c)));
    QCOMPARE(tokens.mid(3), (QStringList {"SN", "1", QString::number(c.naipe), QString::number(c.valor)}));
}

void tst_EntradaRuim::segundoNomeIgnorado()
{
    MesaTeste mesa;
    mesa.completa();
    ClienteTeste *ana = mesa.porAssento[3];   // the leader
    // Its arguments are not taken for commands either: "DS" here is a name, not a deal request.
    ana->envia("NM \"DS\" 1;NM \"Outra\" 2;CH \"x\";");
    ESPERA(*mesa.porAssento[1], "CH 3 \"x\";");
    QCOMPARE(mesa.servidor->conectados(), 4);
    QCOMPARE(mesa.servidor->nome(3), QStringLiteral("Ana"));
    QCOMPARE(mesa.servidor->rotuloExpulsar(3), QStringLiteral("Ana"));
}

void tst_EntradaRuim::conexaoSemEntradaNaoManda()
{
    MesaTeste mesa;
    mesa.completa();
    ClienteTeste *quinto = mesa.conecta("FL;");
    QVERIFY(quinto);
    QVERIFY(mesa.linhas.contains(QStringLiteral("Conexão recusada.")));
    quinto->envia("NM \"Eva\" 1;CH \"intruso\";DS;SN 1 2;");
    mesa.porAssento[2]->envia("CH \"dono\";");
    ESPERA(*mesa.porAssento[1], "CH 2 \"dono\";");
    QCOMPARE(mesa.servidor->conectados(), 4);

    // Its leaving changes nothing either.
    quinto->fecha();
    QVERIFY(quinto->esperaFechar());
    mesa.porAssento[2]->envia("CH \"de novo\";");
    ESPERA(*mesa.porAssento[1], "CH 2 \"de novo\";");
    QCOMPARE(mesa.servidor->conectados(), 4);
}

QTEST_GUILESS_MAIN(tst_EntradaRuim)
#include "tst_entradaruim.moc"
