/*
 * Checks both seat conversions from protocol/assentos.h for every seat a and every b from 1 to 4,
 * and that each conversion undoes the other. tabela_data gives one row per a, and tabela reads
 * each expected list at index b - 1.
 */
#include "protocol/assentos.h"

#include <QtTest>

// The two seat conversions every server message uses, against the whole table of seats.
class tst_ConversaoAssentos : public QObject
{
    Q_OBJECT

private slots:
    void tabela_data();
    void tabela();
};

void tst_ConversaoAssentos::tabela_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<QList<int>>("relat");
    QTest::addColumn<QList<int>>("absoluto");
    QTest::newRow("seat 1") << 1 << QList<int> {1, 2, 3, 4} << QList<int> {1, 2, 3, 4};
    // Worked case: numeroRelat(2, 2) is 1 and numeroAbsoluto(2, 1) is 2. Row 4 has these two lists
    // swapped, and row 3 has both lists equal.
    QTest::newRow("seat 2") << 2 << QList<int> {4, 1, 2, 3} << QList<int> {2, 3, 4, 1};
    QTest::newRow("seat 3") << 3 << QList<int> {3, 4, 1, 2} << QList<int> {3, 4, 1, 2};
    QTest::newRow("seat 4") << 4 << QList<int> {2, 3, 4, 1} << QList<int> {4, 1, 2, 3};
}

void tst_ConversaoAssentos::tabela()
{
    QFETCH(int, a);
    QFETCH(QList<int>, relat);
    QFETCH(QList<int>, absoluto);
    for (int b = 1; b <= 4; ++b) {
        QCOMPARE(numeroRelat(a, b), relat[b - 1]);
        QCOMPARE(numeroAbsoluto(a, b), absoluto[b - 1]);
        // Each undoes the other.
        QCOMPARE(numeroAbsoluto(a, numeroRelat(a, b)), b);
        QCOMPARE(numeroRelat(a, numeroAbsoluto(a, b)), b);
    }
}

QTEST_GUILESS_MAIN(tst_ConversaoAssentos)
#include "tst_conversaoassentos.moc"
