/*
 * Checks Enquadramento, which takes raw socket reads and hands on only whole commands: each call
 * to acrescenta returns the bytes up to the last ';' that ends a command, and keeps the rest for
 * pendente. estourou turns true once one command grows past Enquadramento::limite. A ';' inside a
 * double-quoted stretch is no end, and a backslash before a quote keeps it from closing, even when
 * the two come in different reads. A read that itself ends with ';' inside an open quote is handed
 * on whole, with anything held before it. The tail and quote state join consecutive reads, and
 * limpa clears them and the flag.
 */
#include <QtTest>

#include "protocol/enquadramento.h"
#include "protocol/token.h"

class tst_Enquadramento : public QObject
{
    Q_OBJECT
private slots:
    void pedacos_data();
    void pedacos();
    void qualquerCorteDaOMesmoTexto_data();
    void qualquerCorteDaOMesmoTexto();
    void limite();
    void limitePorComando_data();
    void limitePorComando();
    void comandosLongosCompletosPassam();
};

// Each row feeds the reads in order and lists what the dispatcher is handed after each one.
void tst_Enquadramento::pedacos_data()
{
    // leituras are fed in order, entregues[i] is what acrescenta must return for leituras[i], and
    // resto is what pendente holds at the end.
    QTest::addColumn<QList<QByteArray>>("leituras");
    QTest::addColumn<QList<QByteArray>>("entregues");
    QTest::addColumn<QByteArray>("resto");

    QTest::newRow("whole command") << QList<QByteArray>{"OK;"} << QList<QByteArray>{"OK;"} << QByteArray();
    QTest::newRow("two in one read")
        << QList<QByteArray>{"IN 4;LI;"} << QList<QByteArray>{"IN 4;LI;"} << QByteArray();
    // Nothing goes out until a ';' arrives: "S" and "N 1 1" return empty and are held, and the
    // third read returns them joined as "SN 1 14;".
    QTest::newRow("split mid-token")
        << QList<QByteArray>{"S", "N 1 1", "4;"} << QList<QByteArray>{"", "", "SN 1 14;"} << QByteArray();
    QTest::newRow("one and a half")
        << QList<QByteArray>{"OK;SN 3", " 13;"} << QList<QByteArray>{"OK;", "SN 3 13;"} << QByteArray();
    QTest::newRow("semicolon inside a quoted stretch")
        << QList<QByteArray>{"CH \"a;b", "\";"} << QList<QByteArray>{"", "CH \"a;b\";"} << QByteArray();
    // The stream is CH "x\";y"; and the backslash keeps the middle quote from closing, so the
    // first ';' is still quoted and the block waits for the second read's quote.
    QTest::newRow("escaped quote does not close")
        << QList<QByteArray>{"CH \"x\\\";y", "\";"} << QList<QByteArray>{"", "CH \"x\\\";y\";"} << QByteArray();
    // The same bytes cut between the backslash and its quote: the escape carries across reads, so
    // the quote that starts the second read does not close the stretch.
    QTest::newRow("split between backslash and quote")
        << QList<QByteArray>{"CH \"x\\", "\";y\";"} << QList<QByteArray>{"", "CH \"x\\\";y\";"} << QByteArray();
    // This quote follows a ';', not a backslash, so it opens a stretch; only OK; goes out and "a;b
    // is held.
    QTest::newRow("quote right after a semicolon opens")
        << QList<QByteArray>{"OK;\"a;b", "c\";"} << QList<QByteArray>{"OK;", "\"a;bc\";"} << QByteArray();
    // A read that ends with ";" inside an open quote is a whole send whose quotes do not pair up.
    QTest::newRow("chat ending in a backslash, then the next read")
        << QList<QByteArray>{"CH \"abc\\\";", "SN 1 2;"} << QList<QByteArray>{"CH \"abc\\\";", "SN 1 2;"}
        << QByteArray();
    // The escaped quote leaves the stretch open through the ';', yet the read ends with ';', so it
    // goes out whole and the next read starts with no open quote.
    QTest::newRow("nickname with an escaped closing quote, then a corrected one")
        << QList<QByteArray>{"NM \"abc\\\" 1;", "NM \"abc\" 1;"}
        << QList<QByteArray>{"NM \"abc\\\" 1;", "NM \"abc\" 1;"} << QByteArray();
    QTest::newRow("open quote carried, then a read ending in ; inside it")
        << QList<QByteArray>{"OK;CH \"a b", " c;", "OK;"} << QList<QByteArray>{"OK;", "CH \"a b c;", "OK;"}
        << QByteArray();
    // Because the first read ends with ';' inside the open quote, CH "a; goes out alone; b"; then
    // opens a quote of its own and, ending with ';', also goes out whole.
    QTest::newRow("cut right after a ; inside quotes: read as two")
        << QList<QByteArray>{"CH \"a;", "b\";"} << QList<QByteArray>{"CH \"a;", "b\";"} << QByteArray();
    QTest::newRow("tail kept") << QList<QByteArray>{"DS;AR"} << QList<QByteArray>{"DS;"} << QByteArray("AR");
    // Bytes that form no command are not dropped: "zz" waits and goes out joined to the next
    // read's "z;".
    QTest::newRow("garbage between commands")
        << QList<QByteArray>{"OK;zz", "z;DS;"} << QList<QByteArray>{"OK;", "zzz;DS;"} << QByteArray();
}

void tst_Enquadramento::pedacos()
{
    QFETCH(QList<QByteArray>, leituras);
    QFETCH(QList<QByteArray>, entregues);
    QFETCH(QByteArray, resto);
    Enquadramento e;
    for (int i = 0; i < leituras.size(); ++i)
        QCOMPARE(e.acrescenta(leituras.at(i)), entregues.at(i));
    QCOMPARE(e.pendente(), resto);
    QVERIFY(!e.estourou());
}

// Cut a stream at every position: the blocks handed on, joined, are the stream's whole commands,
// and each block tokenizes exactly as the same commands in one piece.
void tst_Enquadramento::qualquerCorteDaOMesmoTexto_data()
{
    QTest::addColumn<QByteArray>("fluxo");
    QTest::newRow("names and leader") << QByteArray("NM 1 \"Ana Rosa\";LI;IN 2;SN 1 3 7;");
    QTest::newRow("chat with quotes") << QByteArray("CH 3 \"oi \\\"pessoal\\\"; ok\";RR 2 1 1;");
    QTest::newRow("trailing backslash then blank") << QByteArray("CH 1 \"C:\\ \";FC 4;");
}

void tst_Enquadramento::qualquerCorteDaOMesmoTexto()
{
    QFETCH(QByteArray, fluxo);
    // fromLatin1 makes each byte one character, so the tokenizer sees the bytes as they are.
    auto tokens = [](const QByteArray &texto) { return tokensDe(QString::fromLatin1(texto)); };
    // Whether the first part of a cut ends with ";" inside a quoted stretch: the one place where a
    // cut changes what is read.
    auto cortaDentroDeAspas = [&](int corte) {
        // Tracks quote parity as the stretch rules do: a quote flips it unless a backslash comes
        // right before it.
        bool aspas = false;
        for (int i = 0; i < corte; ++i)
            if (fluxo.at(i) == '"' && (i == 0 || fluxo.at(i - 1) != '\\'))
                aspas = !aspas;
        // Only such a cut is skipped, because there the framer hands the first part on by itself
        // and its tokens differ from those of the uncut stream.
        return aspas && corte > 0 && fluxo.at(corte - 1) == ';';
    };
    const QStringList esperado = tokens(fluxo);
    int cortesIguais = 0;
    // Cuts run from 0, an empty first part, to fluxo.size(), an empty second part: fluxo.size() +
    // 1 cuts in all.
    for (int corte = 0; corte <= fluxo.size(); ++corte) {
        if (cortaDentroDeAspas(corte))
            continue;
        ++cortesIguais;
        Enquadramento e;
        QStringList lidos;
        QByteArray juntos;
        for (const QByteArray &parte : {fluxo.left(corte), fluxo.mid(corte)}) {
            const QByteArray bloco = e.acrescenta(parte);
            juntos += bloco;
            // An empty block is left out because tokensDe of empty text yields one empty token.
            if (!bloco.isEmpty())
                lidos += tokens(bloco);
        }
        QCOMPARE(juntos, fluxo);
        QVERIFY(e.pendente().isEmpty());
        QCOMPARE(lidos, esperado);
    }
    // With fluxo.size() + 1 cuts, at most one may be skipped; in "chat with quotes" it is the cut
    // just after the ';' that follows \"pessoal\".
    QVERIFY(cortesIguais >= fluxo.size());
}

void tst_Enquadramento::limite()
{
    Enquadramento e;
    // Exactly limite bytes with no ';' are held without overflow; the one extra "y" brings the
    // held total to limite + 1 and sets the flag.
    const QByteArray semFim(Enquadramento::limite, 'x');
    QVERIFY(e.acrescenta(semFim).isEmpty());
    QVERIFY(!e.estourou());
    QVERIFY(e.acrescenta("y").isEmpty());
    QVERIFY(e.estourou());

    // An open quoted stretch hides every ";" after it, so it counts against the bound too while
    // no read ends with ";".
    Enquadramento aspas;
    aspas.acrescenta("CH \"");
    // Each read is 1023 ';' and an 'x', so none ends with ';' and all of them stay held behind the
    // open quote: 70 reads add 71,680 bytes to the 4 of CH ".
    for (int i = 0; i < 70; ++i)
        QVERIFY(aspas.acrescenta(QByteArray(1023, ';') + 'x').isEmpty());
    QVERIFY(aspas.estourou());
    // limpa drops the held bytes, the quote state and the flag, so the next whole command passes
    // at once.
    aspas.limpa();
    QVERIFY(!aspas.estourou());
    QCOMPARE(aspas.acrescenta("OK;"), QByteArray("OK;"));
}

// The bound is on each command, whether it comes in one read or in several.
void tst_Enquadramento::limitePorComando_data()
{
    QTest::addColumn<QList<QByteArray>>("leituras");
    QTest::addColumn<bool>("estoura");
    // longo is limite + 6 bytes (4 for CH " and 2 for the closing "; ), so it is past the bound;
    // noLimite is exactly limite bytes, its ';' included.
    const QByteArray longo = "CH \"" + QByteArray(Enquadramento::limite, 'a') + "\";";
    const QByteArray noLimite = "CH \"" + QByteArray(Enquadramento::limite - 6, 'a') + "\";";
    QTest::newRow("long command in one read") << QList<QByteArray>{longo} << true;
    QTest::newRow("long command in two reads") << QList<QByteArray>{longo.left(100), longo.mid(100)} << true;
    QTest::newRow("long command after short ones")
        << QList<QByteArray>{"OK;OK;" + longo + "OK;"} << true;
    // The escaped quote leaves the stretch open, so this read ends with ';' inside quotes and
    // would go out whole, yet at limite + 6 bytes it still overflows.
    QTest::newRow("long command read whole with an open quote")
        << QList<QByteArray>{"CH \"\\\"" + QByteArray(Enquadramento::limite, ';')} << true;
    QTest::newRow("exactly at the bound") << QList<QByteArray>{noLimite} << false;
    // The cut after 7 bytes falls inside the quoted stretch; held start and rest still add up to
    // exactly limite bytes, so there is no overflow.
    QTest::newRow("at the bound, in two reads") << QList<QByteArray>{noLimite.left(7), noLimite.mid(7)} << false;
}

void tst_Enquadramento::limitePorComando()
{
    QFETCH(QList<QByteArray>, leituras);
    QFETCH(bool, estoura);
    Enquadramento e;
    for (const QByteArray &l : leituras)
        e.acrescenta(l);
    QCOMPARE(e.estourou(), estoura);
}

void tst_Enquadramento::comandosLongosCompletosPassam()
{
    Enquadramento e;
    QByteArray muitos;
    // 60,000 bytes of short whole commands in one read: the bound counts each command, not the
    // read, so every byte comes back and nothing overflows.
    for (int i = 0; i < 20000; ++i)
        muitos += "OK;";
    QCOMPARE(e.acrescenta(muitos), muitos);
    QVERIFY(!e.estourou());
}

QTEST_GUILESS_MAIN(tst_Enquadramento)
#include "tst_enquadramento.moc"
