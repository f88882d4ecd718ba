/*
 * Checks the user-facing texts from avisos by comparing whole strings. It covers the follow-suit
 * warning for each suit number and the empty name outside 1 to 4, the end-of-hand score with the
 * next-hand hint that depends on being the leader, and the end-of-match line with both sides'
 * names and scores.
 */
#include "client/avisos.h"

#include <QTest>

// The texts of the end of a hand, of a match and of a refused card.
class tst_Avisos : public QObject
{
    Q_OBJECT
private slots:
    void naipes_data();
    void naipes();
    void fimDaMao_data();
    void fimDaMao();
    void fimDaPartida_data();
    void fimDaPartida();
};

// Suits are numbered 1 to 4 in the order clubs, diamonds, hearts, spades.
void tst_Avisos::naipes_data()
{
    QTest::addColumn<int>("naipe");
    QTest::addColumn<QString>("texto");
    QTest::newRow("clubs") << 1 << "Siga o naipe de paus.";
    QTest::newRow("diamonds") << 2 << "Siga o naipe de ouros.";
    QTest::newRow("hearts") << 3 << "Siga o naipe de copas.";
    QTest::newRow("spades") << 4 << "Siga o naipe de espadas.";
}

void tst_Avisos::naipes()
{
    QFETCH(int, naipe);
    QTEST(avisos::sigaONaipe(naipe), "texto");
    // Numbers just outside that range, 0 and 5, give an empty name.
    QVERIFY(avisos::nomeDoNaipe(0).isEmpty());
    QVERIFY(avisos::nomeDoNaipe(5).isEmpty());
}

void tst_Avisos::fimDaMao_data()
{
    QTest::addColumn<bool>("lider");
    QTest::addColumn<QString>("texto");
    QTest::newRow("leader") << true << "Fim da mão (74 x 46). Clique em Distribuir para a próxima mão.";
    QTest::newRow("others") << false << "Fim da mão (74 x 46). Aguardando a distribuição da próxima mão.";
}

void tst_Avisos::fimDaMao()
{
    QFETCH(bool, lider);
    // fimDaMao ends in a full stop on its own; the hint is appended after one space, and only the
    // leader is told to click Distribuir.
    QTEST(avisos::fimDaMao(74, 46) + QLatin1Char(' ') + avisos::proximaMao(lider), "texto");
    QCOMPARE(avisos::fimDaMao(0, 120), QStringLiteral("Fim da mão (0 x 120)."));
}

void tst_Avisos::fimDaPartida_data()
{
    QTest::addColumn<QString>("nossa");
    QTest::addColumn<int>("j1");
    QTest::addColumn<QString>("outra");
    QTest::addColumn<int>("j2");
    QTest::addColumn<QString>("texto");
    QTest::newRow("own side won") << "Ana/Caio" << 4 << "Bia/Duda" << 2 << "Fim da partida: Ana/Caio 4 x 2 Bia/Duda";
    QTest::newRow("other side won") << "Ana/Caio" << 3 << "Bia/Duda" << 5 << "Fim da partida: Ana/Caio 3 x 5 Bia/Duda";
    // Names holding %1-style markers must come out exactly as given and never be replaced by the
    // other arguments.
    QTest::newRow("percent signs in names") << "%2/%1" << 4 << "a%3/" << 0 << "Fim da partida: %2/%1 4 x 0 a%3/";
}

void tst_Avisos::fimDaPartida()
{
    QFETCH(QString, nossa);
    QFETCH(int, j1);
    QFETCH(QString, outra);
    QFETCH(int, j2);
    QTEST(avisos::fimDaPartida(nossa, j1, outra, j2), "texto");
}

QTEST_GUILESS_MAIN(tst_Avisos)
#include "tst_avisos.moc"
