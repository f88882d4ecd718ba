/*
 * Data-driven Qt tests of the regras rules: card strength and points, strength within a trick,
 * seat neighbours, the trick winner and its points, following suit, hand scoring with the tie
 * carry-over, and moving a run of trumps. Each _data slot builds named rows, and its partner slot
 * fetches them one at a time and checks each against the library. A card is a suit code and a
 * value, with 11 to 14 standing for J, Q, K and A.
 */
#include "regras/regras.h"

#include <QTest>

using regras::Carta;

class tst_Regras : public QObject
{
    Q_OBJECT
private slots:
    void forcaEPontos_data();
    void forcaEPontos();
    void forcaNaVaza_data();
    void forcaNaVaza();
    void vizinho();
    void vencedor_data();
    void vencedor();
    void pontosDoBaralho();
    void segue_data();
    void segue();
    void pontuaMao_data();
    void pontuaMao();
    void empatesSeguidos();
    void vencedorAteAgora_data();
    void vencedorAteAgora();
    void agrupa_data();
    void agrupa();
};

// Base strength keeps the number for 2 to 6 and 8. It swaps Q (12) and J (11) to 11 and 12, and
// lifts 7 to 14 and A to 15. As a trump every card gains 20, so the 7 becomes 34.
void tst_Regras::forcaEPontos_data()
{
    QTest::addColumn<int>("valor");
    QTest::addColumn<int>("forca");
    QTest::addColumn<int>("trunfo");
    QTest::addColumn<int>("pontos");
    QTest::newRow("2") << 2 << 2 << 22 << 0;
    QTest::newRow("3") << 3 << 3 << 23 << 0;
    QTest::newRow("4") << 4 << 4 << 24 << 0;
    QTest::newRow("5") << 5 << 5 << 25 << 0;
    QTest::newRow("6") << 6 << 6 << 26 << 0;
    QTest::newRow("Q") << 12 << 11 << 31 << 2;
    QTest::newRow("J") << 11 << 12 << 32 << 3;
    QTest::newRow("K") << 13 << 13 << 33 << 4;
    QTest::newRow("7") << 7 << 14 << 34 << 10;
    QTest::newRow("A") << 14 << 15 << 35 << 11;
    QTest::newRow("8 keeps its number") << 8 << 8 << 28 << 0;
}

void tst_Regras::forcaEPontos()
{
    QFETCH(int, valor);
    QFETCH(int, forca);
    QFETCH(int, trunfo);
    QFETCH(int, pontos);
    QCOMPARE(regras::forcaBase(valor), forca);
    QCOMPARE(regras::forcaNaVaza(2, valor, 2, 3), forca);   // led suit, not trump
    QCOMPARE(regras::forcaNaVaza(3, valor, 2, 3), trunfo);  // trump
    QCOMPARE(regras::forcaNaVaza(1, valor, 2, 3), 0);       // neither
    QCOMPARE(regras::pontosCarta(valor), pontos);
}

// Trump 0 means there is no trump suit, so a card that was not led scores 0. A trump code of 7
// matches no card, yet a led card keeps its base strength (A gives 15).
void tst_Regras::forcaNaVaza_data()
{
    QTest::addColumn<int>("naipe");
    QTest::addColumn<int>("valor");
    QTest::addColumn<int>("saida");
    QTest::addColumn<int>("trunfo");
    QTest::addColumn<int>("forca");
    QTest::newRow("trump led") << 3 << 2 << 3 << 3 << 22;
    QTest::newRow("no trump suit (0)") << 1 << 14 << 2 << 0 << 0;
    QTest::newRow("trump suit out of range, led card") << 2 << 14 << 2 << 7 << 15;
    QTest::newRow("trump suit out of range, other suit") << 1 << 14 << 2 << 7 << 0;
}

void tst_Regras::forcaNaVaza()
{
    QFETCH(int, naipe);
    QFETCH(int, valor);
    QFETCH(int, saida);
    QFETCH(int, trunfo);
    QFETCH(int, forca);
    QCOMPARE(regras::forcaNaVaza(naipe, valor, saida, trunfo), forca);
}

// Direction 1 gives the next seat, wrapping 4 to 1. Direction 0 gives the previous seat, wrapping
// 1 to 4. Any other value, such as 5, gives 0.
void tst_Regras::vizinho()
{
    QCOMPARE(regras::vizinho(1, 1), 2);
    QCOMPARE(regras::vizinho(4, 1), 1);
    QCOMPARE(regras::vizinho(1, 0), 4);
    QCOMPARE(regras::vizinho(3, 0), 2);
    QCOMPARE(regras::vizinho(2, 5), 0);
}

// In the worked example seat 2 leads spades. The ace of clubs is neither led nor trump and scores
// 0, the king 13, the 7 14, and the 2 of hearts 2 + 20 = 22, so seat 4 wins. The points are 11 + 4
// + 10 + 0 = 25.
void tst_Regras::vencedor_data()
{
    QTest::addColumn<QList<int>>("cartas");   // naipe, valor for seats 1..4
    QTest::addColumn<int>("saida");
    QTest::addColumn<int>("trunfo");
    QTest::addColumn<int>("vencedor");
    QTest::addColumn<int>("pontos");
    // K, 7 of spades, 2 of hearts (trump), A of clubs; seat 2 leads.
    QTest::newRow("worked example") << QList<int>{1, 14, 4, 13, 4, 7, 3, 2} << 2 << 3 << 4 << 25;
    QTest::newRow("followers all off-suit: leader wins")
        << QList<int>{2, 3, 1, 14, 4, 7, 4, 14} << 1 << 3 << 1 << 32;
    QTest::newRow("trump led: highest trump wins")
        << QList<int>{3, 5, 1, 14, 3, 12, 2, 14} << 1 << 3 << 3 << 24;
    QTest::newRow("2 of trump beats the led ace")
        << QList<int>{4, 14, 3, 2, 4, 7, 4, 13} << 1 << 3 << 2 << 25;
    QTest::newRow("of two trumps the higher")
        << QList<int>{4, 14, 3, 2, 3, 11, 4, 13} << 1 << 3 << 3 << 18;
    QTest::newRow("no trump suit, highest of led suit")
        << QList<int>{1, 6, 1, 7, 1, 14, 2, 14} << 1 << 0 << 3 << 32;
}

void tst_Regras::vencedor()
{
    QFETCH(QList<int>, cartas);
    QFETCH(int, saida);
    QFETCH(int, trunfo);
    QFETCH(int, vencedor);
    QFETCH(int, pontos);
    // Index 0 stays empty so the trick is indexed by seat. Each seat takes two list entries, suit
    // then value.
    std::array<Carta, 5> vaza{};
    for (int s = 1; s <= 4; ++s)
        vaza[s] = {cartas[2 * (s - 1)], cartas[2 * (s - 1) + 1]};
    QCOMPARE(regras::vencedorVaza(vaza, saida, trunfo), vencedor);
    QCOMPARE(regras::pontosVaza(vaza), pontos);
}

// A trick still being played: cards of seats that have not played yet (stale from the last trick)
// must not count.
void tst_Regras::vencedorAteAgora_data()
{
    QTest::addColumn<int>("naMesa");
    QTest::addColumn<int>("vencedor");
    QTest::newRow("leader alone") << 1 << 2;
    QTest::newRow("second beats it in suit") << 2 << 3;
    QTest::newRow("third trumps") << 3 << 4;
    QTest::newRow("stale off-suit ace never counts") << 4 << 4;
}

void tst_Regras::vencedorAteAgora()
{
    QFETCH(int, naMesa);
    QFETCH(int, vencedor);
    // Trump hearts; seat 2 leads the king of spades, 3 the 7 of spades, 4 the 2 of hearts, and
    // seat 1 holds an ace of hearts left over from the trick before.
    std::array<Carta, 5> vaza{};
    vaza[2] = {4, 13};
    vaza[3] = {4, 7};
    vaza[4] = {3, 2};
    // Before the fourth card, seat 1's stale ace of hearts would be a trump at 35 and beat
    // everything. The expected winners therefore show that only the first naMesa seats counted
    // from the leader, in order 2, 3, 4, 1, are weighed.
    vaza[1] = {3, 14};
    if (naMesa == 4)
        vaza[1] = {1, 14};
    QCOMPARE(regras::vencedorVaza(vaza, 2, 3, naMesa), vencedor);
}

void tst_Regras::pontosDoBaralho()
{
    // Counting each value once per suit must give 120, that is 30 points a suit. The second loop
    // requires ordemValores to run from weakest to strongest by forcaBase.
    int total = 0;
    for (int n = 1; n <= 4; ++n)
        for (int v : regras::ordemValores)
            total += regras::pontosCarta(v);
    QCOMPARE(total, 120);
    for (size_t i = 1; i < regras::ordemValores.size(); ++i)
        QVERIFY(regras::forcaBase(regras::ordemValores[i]) > regras::forcaBase(regras::ordemValores[i - 1]));
}

void tst_Regras::segue_data()
{
    QTest::addColumn<int>("naipe");
    QTest::addColumn<int>("saida");
    QTest::addColumn<bool>("tem");
    QTest::addColumn<bool>("pode");
    // Saida 0 means nobody has led, so any card may be played. An off-suit card is refused only
    // while the hand still holds the led suit.
    QTest::newRow("leading") << 2 << 0 << true << true;
    QTest::newRow("following suit") << 2 << 2 << true << true;
    QTest::newRow("off-suit without the led suit") << 1 << 2 << false << true;
    QTest::newRow("off-suit holding the led suit") << 1 << 2 << true << false;
}

void tst_Regras::segue()
{
    QFETCH(int, naipe);
    QFETCH(int, saida);
    QFETCH(bool, tem);
    QFETCH(bool, pode);
    QCOMPARE(regras::seguePossivel(naipe, saida, tem), pode);
}

// A side's card points earn games: 61 to 90 earn one, 91 to 119 two and 120 four, and a base of 2
// left by a tie adds one, so 91 after a tie earns 3. A 60 to 60 tie earns nothing and leaves the
// base at 2. Once either side shows 4 or more the match ends and both kept totals return to 0, as
// when 120 against 0 with 2 games on the other side shows 4 to 2.
void tst_Regras::pontuaMao_data()
{
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("j1");
    QTest::addColumn<int>("j2");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("mostra1");
    QTest::addColumn<int>("mostra2");
    QTest::addColumn<int>("fica1");
    QTest::addColumn<int>("fica2");
    QTest::addColumn<int>("baseDepois");
    QTest::newRow("61 wins 1") << 61 << 59 << 0 << 0 << 1 << 1 << 0 << 1 << 0 << 1;
    QTest::newRow("90 wins 1") << 90 << 30 << 0 << 0 << 1 << 1 << 0 << 1 << 0 << 1;
    QTest::newRow("91 wins 2") << 91 << 29 << 0 << 0 << 1 << 2 << 0 << 2 << 0 << 1;
    QTest::newRow("119 wins 2") << 1 << 119 << 0 << 0 << 1 << 0 << 2 << 0 << 2 << 1;
    QTest::newRow("120 wins 4 and ends the match") << 120 << 0 << 0 << 2 << 1 << 4 << 2 << 0 << 0 << 1;
    QTest::newRow("after a tie 61 wins 2") << 70 << 50 << 1 << 0 << 2 << 3 << 0 << 3 << 0 << 1;
    QTest::newRow("after a tie 91 wins 3") << 29 << 91 << 0 << 0 << 2 << 0 << 3 << 0 << 3 << 1;
    QTest::newRow("after a tie 90 wins 2") << 30 << 90 << 0 << 0 << 2 << 0 << 2 << 0 << 2 << 1;
    QTest::newRow("after a tie 120 wins 5") << 0 << 120 << 0 << 0 << 2 << 0 << 5 << 0 << 0 << 1;
    QTest::newRow("tie scores nothing") << 60 << 60 << 2 << 1 << 1 << 2 << 1 << 2 << 1 << 2;
    QTest::newRow("second tie stays at 2") << 60 << 60 << 2 << 1 << 2 << 2 << 1 << 2 << 1 << 2;
    QTest::newRow("3 and 3: match ends 4 to 3") << 70 << 50 << 3 << 3 << 1 << 4 << 3 << 0 << 0 << 1;
}

void tst_Regras::pontuaMao()
{
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(int, j1);
    QFETCH(int, j2);
    QFETCH(int, base);
    const regras::Placar p = regras::pontuaMao(p1, p2, j1, j2, base);
    QTEST(p.mostrado1, "mostra1");
    QTEST(p.mostrado2, "mostra2");
    QTEST(p.jogos1, "fica1");
    QTEST(p.jogos2, "fica2");
    QTEST(p.valorBase, "baseDepois");
    QCOMPARE(p.fimDePartida, p.mostrado1 >= 4 || p.mostrado2 >= 4);
}

void tst_Regras::empatesSeguidos()
{
    // Two ties in a row keep the base at 2. The 80 to 40 hand that follows earns side 1 one game
    // plus one for the ties, and the base returns to 1.
    regras::Placar p = regras::pontuaMao(60, 60, 0, 0, 1);
    p = regras::pontuaMao(60, 60, p.jogos1, p.jogos2, p.valorBase);
    QCOMPARE(p.valorBase, 2);
    p = regras::pontuaMao(80, 40, p.jogos1, p.jogos2, p.valorBase);
    QCOMPARE(p.jogos1, 2);
    QCOMPARE(p.valorBase, 1);
}

using Mao = QList<int>;   // ten suit codes; values are 2..11 by position, to follow the moves

// Only the first run of consecutive trumps moves, in its order, to the end of the hand. Nothing
// moves when the last card is already a trump, when there is no trump or when all ten cards are
// trumps, and trumps after the first run stay in place.
void tst_Regras::agrupa_data()
{
    QTest::addColumn<Mao>("naipes");
    QTest::addColumn<int>("trunfo");
    QTest::addColumn<QList<int>>("ordem");   // original positions 1..10 after grouping
    QTest::newRow("last card trump: unchanged, other trumps too")
        << Mao{3, 1, 1, 2, 2, 2, 4, 4, 4, 3} << 3 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("no trumps: unchanged")
        << Mao{1, 1, 1, 2, 2, 2, 4, 4, 4, 4} << 3 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("ten trumps: unchanged")
        << Mao{3, 3, 3, 3, 3, 3, 3, 3, 3, 3} << 3 << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    QTest::newRow("run of three at the start")
        << Mao{3, 3, 3, 1, 1, 2, 2, 4, 4, 4} << 3 << QList<int>{4, 5, 6, 7, 8, 9, 10, 1, 2, 3};
    QTest::newRow("run in the middle")
        << Mao{1, 1, 3, 3, 3, 2, 2, 4, 4, 4} << 3 << QList<int>{1, 2, 6, 7, 8, 9, 10, 3, 4, 5};
    QTest::newRow("only the first run moves")
        << Mao{3, 1, 1, 3, 3, 2, 2, 4, 4, 4} << 3 << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 1};
    QTest::newRow("nine trumps then one other")
        << Mao{3, 3, 3, 3, 3, 3, 3, 3, 3, 1} << 3 << QList<int>{10, 1, 2, 3, 4, 5, 6, 7, 8, 9};
}

void tst_Regras::agrupa()
{
    QFETCH(Mao, naipes);
    QFETCH(int, trunfo);
    QFETCH(QList<int>, ordem);
    // Each card's value is its original position, 1 to 10, so the values read afterwards give the
    // permutation.
    std::array<Carta, 10> mao;
    for (int i = 0; i < 10; ++i)
        mao[i] = {naipes[i], i + 1};
    regras::agrupaTrunfos(mao, trunfo);
    QList<int> depois;
    for (const Carta &c : mao)
        depois << c.valor;
    QCOMPARE(depois, ordem);
    // Every card must keep the suit of its original position, which shows that whole cards were
    // moved.
    for (int i = 0; i < 10; ++i)
        QCOMPARE(mao[i].naipe, naipes[mao[i].valor - 1]);
}

QTEST_GUILESS_MAIN(tst_Regras)
#include "tst_regras.moc"
