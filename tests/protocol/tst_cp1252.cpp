/*
 * Tests paraWire and deWire, which convert between QString and the single-byte wire encoding.
 * Known strings must encode to exact bytes and decode back to the same text. All 256 byte values
 * must round-trip unchanged. Characters the encoding cannot hold become '?'.
 */
#include <QtTest>

#include "protocol/cp1252.h"

class tst_Cp1252 : public QObject
{
    Q_OBJECT
private slots:
    void texto_data();
    void texto();
    void todoByteVoltaIgual();
    void semByteViraInterrogacao();
};

void tst_Cp1252::texto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "NM \"Ana\" 1;" << QByteArray("NM \"Ana\" 1;");
    QTest::newRow("João") << QString::fromUtf8("João") << QByteArray("Jo\xe3o");
    QTest::newRow("Zé") << QString::fromUtf8("Zé") << QByteArray("Z\xe9");
    QTest::newRow("euro and cedilla") << QString::fromUtf8("ação, 5 €") << QByteArray("a\xe7\xe3o, 5 \x80");
    QTest::newRow("typographic quotes") << QString::fromUtf8("“sim” – ok…")
                                        << QByteArray("\x93sim\x94 \x96 ok\x85");
}

void tst_Cp1252::texto()
{
    QFETCH(QString, texto);
    QFETCH(QByteArray, bytes);
    QCOMPARE(paraWire(texto), bytes);
    QCOMPARE(deWire(bytes), texto);
}

void tst_Cp1252::todoByteVoltaIgual()
{
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos += char(b);
    const QString texto = deWire(todos);
    // Each byte decodes to exactly one UTF-16 unit, so 256 bytes give 256 characters.
    QCOMPARE(texto.size(), 256);
    QCOMPARE(paraWire(texto), todos);
}

void tst_Cp1252::semByteViraInterrogacao()
{
    // The emoji takes two UTF-16 units yet becomes a single '?', so replacement happens per
    // character rather than per unit.
    QCOMPARE(paraWire(QString::fromUtf8("ok 😀 ж")), QByteArray("ok ? ?"));
}

QTEST_GUILESS_MAIN(tst_Cp1252)
#include "tst_cp1252.moc"
