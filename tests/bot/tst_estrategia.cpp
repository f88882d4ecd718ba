/*
 * Tests of the bot's card choice: which cards are legal, which card it prefers in set situations,
 * who is winning a trick so far, whole random hands between four bots, and the same choice for the
 * same seed. Short text such as "Ad 2c" becomes cards through the helpers, and card names come
 * back sorted, so a comparison ignores order. The table is always built from seat 1's side, with
 * the bot to play next. The whole-hands test keeps one EstadoMesa per player in that player's
 * relative seats, updates all four after every play, and takes each trick's winner from
 * regras::vencedorVaza to choose the next leader.
 */
#include "bot/estrategia.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>

using estrategia::EstadoMesa;
using regras::Carta;

namespace {

// Cards as people write them: value then suit letter, "Ad" the ace of diamonds, "7s" the seven of
// spades. Suit letters follow the wire's codes: c 1, d 2, h 3, s 4.
Carta carta(const QString &texto)
{
    static const QString naipes = QStringLiteral("cdhs");
    Carta c;
    // indexOf gives -1 for an unknown letter, so such a card gets suit 0. For "Ad", "d" is at
    // index 1, which gives suit 2.
    c.naipe = int(naipes.indexOf(texto.right(1))) + 1;
    // Everything before the suit letter is the value; a value that is neither a face letter nor a
    // number reads as 0 through toInt.
    const QString v = texto.left(texto.size() - 1);
    if (v == QLatin1String("J"))
        c.valor = 11;
    else if (v == QLatin1String("Q"))
        c.valor = 12;
    else if (v == QLatin1String("K"))
        c.valor = 13;
    else if (v == QLatin1String("A"))
        c.valor = 14;
    else
        c.valor = v.toInt();
    return c;
}

QList<Carta> cartas(const QString &texto)
{
    QList<Carta> r;
    for (const QString &s : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        r.append(carta(s));
    return r;
}

QString nome(const Carta &c)
{
    // Indexed by value. Values 0, 1 and 8..10 have empty text, so a card of value 8..10 is named
    // by its suit letter alone.
    static const char *valores[] = {"", "", "2", "3", "4", "5", "6", "7", "", "", "", "J", "Q", "K", "A"};
    if (c.valor < 2 || c.valor > 14 || c.naipe < 1 || c.naipe > 4)
        return QStringLiteral("?");
    return QString::fromLatin1(valores[c.valor]) + QStringLiteral("cdhs").at(c.naipe - 1);
}

QStringList nomes(QList<Carta> lista)
{
    QStringList r;
    for (const Carta &c : lista)
        r << nome(c);
    // Sorting makes two lists with the same cards compare equal, whatever order the strategy
    // returns them in.
    r.sort();
    return r;
}

// The table in play order: with n cards down, the trick was led by seat 5 - n and the bot (seat 1)
// plays next. Earlier tricks go in jogadas; vazios marks known voids as "seat:suit" pairs.
EstadoMesa estado(int trunfo, const QString &mesa, const QString &anteriores = QString(),
                  const QString &vazios = QString())
{
    EstadoMesa e;
    e.trunfo = trunfo;
    const QList<Carta> naMesa = cartas(mesa);
    e.naMesa = int(naMesa.size());
    // With "5d 7d As", three cards are down, so seat 2 led, the cards go to seats 2, 3 and 4, and
    // seat 1 follows. An empty table leaves saida at 0.
    e.saida = e.naMesa ? 5 - e.naMesa : 0;
    int assento = e.saida;
    for (const Carta &c : naMesa) {
        e.mesa[assento] = c;
        // A card off the led suit marks its seat as void in that suit, as a real table would show
        // it.
        if (c.naipe != naMesa.first().naipe)
            e.semNaipe[assento][naMesa.first().naipe] = true;
        assento = regras::vizinho(assento, 1);
    }
    // Earlier tricks first, then the current trick, so jogadas is every play of the hand in order.
    e.jogadas = cartas(anteriores) + naMesa;
    for (const QString &v : vazios.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        e.semNaipe[v.left(1).toInt()][QStringLiteral("cdhs").indexOf(v.right(1)) + 1] = true;
    return e;
}

} // namespace

class tst_Estrategia : public QObject
{
    Q_OBJECT

private slots:
    void legais_data();
    void legais();
    void jogaBem_data();
    void jogaBem();
    void vencedorParcial_data();
    void vencedorParcial();
    void maosInteirasSoComCartasLegais();
    void mesmaSementeMesmaEscolha();
};

void tst_Estrategia::legais_data()
{
    // The expected cards are compared after sorting, so a row may list them in any order.
    QTest::addColumn<int>("trunfo");
    QTest::addColumn<QString>("mesa");
    QTest::addColumn<QString>("mao");
    QTest::addColumn<QString>("esperadas");

    QTest::newRow("leading: any card") << 3 << "" << "Ad 2c Ks 3h" << "Ad 2c Ks 3h";
    QTest::newRow("leading with trumps only") << 4 << "" << "As 2s" << "As 2s";
    QTest::newRow("following the led suit") << 4 << "5d" << "Ad 2d 2c Ks" << "Ad 2d";
    QTest::newRow("following, a single card of the suit") << 4 << "5d 6d" << "Kd 2c Ks 7h" << "Kd";
    QTest::newRow("trump led, holding trumps") << 4 << "3s" << "Ad Ks 2s 2c" << "Ks 2s";
    QTest::newRow("void: any card, trump or not") << 3 << "5s" << "Ad 2c 3h" << "Ad 2c 3h";
    QTest::newRow("void of the led trump") << 4 << "As 2s" << "Ad 2c" << "Ad 2c";
    QTest::newRow("last to play follows suit") << 1 << "5d 7d As" << "2d Kh 3s" << "2d";
    QTest::newRow("last to play, void") << 1 << "5d 7d As" << "Kh 3s 2c" << "Kh 3s 2c";
    QTest::newRow("no trump this hand") << 0 << "5d" << "Kh 3s" << "Kh 3s";
}

void tst_Estrategia::legais()
{
    QFETCH(int, trunfo);
    QFETCH(QString, mesa);
    QFETCH(QString, mao);
    QFETCH(QString, esperadas);

    const EstadoMesa e = estado(trunfo, mesa);
    const QList<Carta> m = cartas(mao);
    const QStringList esperado = nomes(cartas(esperadas));
    QCOMPARE(nomes(estrategia::jogadasLegais(e, m)), esperado);
    // Each chooser, the strategic one and the random one, must stay inside the legal set for 16
    // seeds. The random one's seeds are spread by a factor of 7919.
    for (quint32 semente = 0; semente < 16; ++semente) {
        QVERIFY2(esperado.contains(nome(estrategia::escolheCarta(e, m, semente))), qPrintable(QString::number(semente)));
        QVERIFY(esperado.contains(nome(estrategia::escolheAleatoria(e, m, semente * 7919))));
    }
}

void tst_Estrategia::jogaBem_data()
{
    QTest::addColumn<int>("trunfo");
    QTest::addColumn<QString>("mesa");
    QTest::addColumn<QString>("anteriores");
    QTest::addColumn<QString>("vazios");
    QTest::addColumn<QString>("mao");
    QTest::addColumn<QString>("esperada");

    // Trump is spades (4) unless a row says otherwise.
    QTest::newRow("partner winning, last: throw the 7 on it")
        << 4 << "2d Ad 3d" << "" << "" << "7d 4d Kc 2s" << "7d";
    QTest::newRow("partner winning, void: side-suit points, not trumps")
        << 4 << "2h Ah 3h" << "" << "" << "Kc 2c 5s As" << "Kc";
    QTest::newRow("partner's ace is master, third hand: load it")
        << 4 << "Ad 2d" << "" << "" << "7d 3d Kc" << "7d";
    QTest::newRow("partner leads the trump ace: the trump 7 goes on it")
        << 4 << "As 2s" << "" << "" << "7s 3s Kc" << "7s";
    QTest::newRow("partner's king at risk: take over with the master ace")
        << 4 << "Kd 2d" << "" << "" << "Ad 3d 5c" << "Ad";
    QTest::newRow("opponent takes points, last and void: cheapest trump")
        << 4 << "Kh 2h 7h" << "" << "" << "As 2s 3c" << "2s";
    QTest::newRow("opponent's king, second hand: the master ace takes it")
        << 4 << "Kd" << "" << "" << "Ad 2d 5c" << "Ad";
    QTest::newRow("opponent winning, last: take with a card of the suit, not a trump")
        << 4 << "Qd 3d 5d" << "" << "" << "Jd 2s" << "Jd";
    QTest::newRow("last, cannot win: lowest card")
        << 4 << "Ad 2d 3d" << "" << "" << "Kd Qd 4d 5c" << "4d";
    QTest::newRow("worthless trick: keep the trump, discard low")
        << 4 << "2h 3h 4h" << "" << "" << "5s 3c Kc" << "3c";
    QTest::newRow("second hand, worthless lead, nothing safe: play low, partner still to come")
        << 4 << "3d" << "" << "" << "Kd 2d 5c" << "2d";
    QTest::newRow("second hand, points led: try the king, ace and 7 still out")
        << 4 << "Qd" << "" << "" << "Kd 2d 5c" << "Kd";
    QTest::newRow("leading: not the 7 while the ace is out")
        << 4 << "" << "" << "" << "7d 3c 4c Kh" << "3c";
    QTest::newRow("leading: cash a side-suit ace early")
        << 4 << "" << "" << "" << "Ad 3d 4c 5s" << "Ad";
    QTest::newRow("leading: the 7 once its ace has gone")
        << 4 << "" << "Ad 2d 3d 4d" << "" << "7d 3c 4c" << "7d";
    QTest::newRow("leading: no ace into an opponent's void")
        << 4 << "" << "" << "2:d" << "Ad 3c 4c" << "3c";
    QTest::newRow("leading: to the partner's void, who can cut")
        << 4 << "" << "" << "3:h" << "2h 3c 4c 5c 6c" << "2h";
    QTest::newRow("leading: low from the longest side suit")
        << 4 << "" << "" << "" << "2c 3d 4d 5d Kh" << "3d";
}

void tst_Estrategia::jogaBem()
{
    QFETCH(int, trunfo);
    QFETCH(QString, mesa);
    QFETCH(QString, anteriores);
    QFETCH(QString, vazios);
    QFETCH(QString, mao);
    QFETCH(QString, esperada);

    const EstadoMesa e = estado(trunfo, mesa, anteriores, vazios);
    // Each row must give the same card for three seeds, so in these situations the choice does not
    // depend on the seed.
    for (quint32 semente : {0u, 1u, 12345u})
        QCOMPARE(nome(estrategia::escolheCarta(e, cartas(mao), semente)), esperada);
}

void tst_Estrategia::vencedorParcial_data()
{
    QTest::addColumn<int>("trunfo");
    QTest::addColumn<QString>("mesa");
    QTest::addColumn<int>("vencedor");

    QTest::newRow("empty table") << 4 << "" << 0;
    // One card down means seat 4 led it, so seat 4 is winning.
    QTest::newRow("one card: the leader") << 4 << "2d" << 4;
    QTest::newRow("higher of the suit") << 4 << "Kd 7d" << 4;
    // "2d Ah" puts 2d at seat 3, the leader, and Ah at seat 4; the heart is off the led suit, so
    // seat 3 keeps the trick.
    QTest::newRow("off-suit card never wins") << 4 << "2d Ah" << 3;
    QTest::newRow("low trump beats the ace") << 4 << "Ad 2s 7d" << 3;
    // The cards sit at seats 2, 3 and 4. The two hearts are off-suit, so they tie with no
    // strength, and the led 2d at seat 2 stays ahead.
    QTest::newRow("equal zero strengths keep the earlier card") << 4 << "2d 3h Ah" << 2;
}

void tst_Estrategia::vencedorParcial()
{
    QFETCH(int, trunfo);
    QFETCH(QString, mesa);
    QFETCH(int, vencedor);
    QCOMPARE(estrategia::vencedorParcial(estado(trunfo, mesa)), vencedor);
}

// Whole hands between four strategic players with no network: every card chosen comes from the
// chooser's hand and obeys the follow-suit rule, in every situation a real deal produces.
void tst_Estrategia::maosInteirasSoComCartasLegais()
{
    // A fixed seed makes the 300 hands, trumps and leaders the same on every run, so a failure can
    // be repeated.
    QRandomGenerator gerador(20261215);
    for (int mao = 0; mao < 300; ++mao) {
        QList<Carta> baralho;
        for (int n = 1; n <= 4; ++n)
            for (int v : regras::ordemValores)
                baralho.append(Carta{n, v});
        std::shuffle(baralho.begin(), baralho.end(), gerador);
        std::array<QList<Carta>, 4> maos;
        std::array<EstadoMesa, 4> estados;
        const int trunfo = int(gerador.bounded(4)) + 1;
        for (int j = 0; j < 4; ++j) {
            // Each player takes the next ten cards of the shuffled deck; player j is absolute seat
            // j + 1.
            maos[j] = baralho.mid(j * 10, 10);
            estados[j].trunfo = trunfo;
        }
        // Gives seat outro as seen from seat eu, with eu itself as 1. For eu 2 and outro 3: (3 - 2
        // + 4) % 4 + 1 = 2, the next seat. For eu 0 and outro 3: (3 + 4) % 4 + 1 = 4, the previous
        // seat.
        auto relativo = [](int eu, int outro) { return (outro - eu + 4) % 4 + 1; };

        // lider is an index 0..3 into maos and estados, one less than the absolute seat that
        // mesaAbs uses.
        int lider = int(gerador.bounded(4));
        for (int vaza = 0; vaza < 10; ++vaza) {
            std::array<Carta, 5> mesaAbs{};
            for (int k = 0; k < 4; ++k) {
                const int j = (lider + k) % 4;
                const QList<Carta> legais = estrategia::jogadasLegais(estados[j], maos[j]);
                // The hand number is the seed for every choice in that hand.
                const Carta c = estrategia::escolheCarta(estados[j], maos[j], quint32(mao));
                QVERIFY2(legais.contains(c), qPrintable(QStringLiteral("hand %1 trick %2 player %3 chose %4 from %5")
                                                            .arg(mao).arg(vaza).arg(j).arg(nome(c), nomes(maos[j]).join(' '))));
                maos[j].removeOne(c);
                mesaAbs[j + 1] = c;
                // Every state, the chooser's included, records the card at the seat where that
                // player sees it. The first card of the trick sets saida, and a later card off the
                // led suit marks a void.
                for (int o = 0; o < 4; ++o) {
                    EstadoMesa &e = estados[o];
                    const int assento = relativo(o, j);
                    if (e.naMesa == 0)
                        e.saida = assento;
                    else if (c.naipe != e.mesa[e.saida].naipe)
                        e.semNaipe[assento][e.mesa[e.saida].naipe] = true;
                    e.mesa[assento] = c;
                    ++e.naMesa;
                    e.jogadas.append(c);
                }
            }
            // Only naMesa and saida are reset between tricks. jogadas and the voids carry over for
            // the rest of the hand.
            for (EstadoMesa &e : estados) {
                e.naMesa = 0;
                e.saida = 0;
            }
            // vencedorVaza takes the absolute table and the leader as seat 1..4, and returns the
            // winner's seat. Subtracting one turns it back into an index.
            lider = regras::vencedorVaza(mesaAbs, lider + 1, trunfo) - 1;
        }
        // After ten tricks of four plays each, every hand must have been emptied by removeOne.
        for (const QList<Carta> &m : maos)
            QVERIFY(m.isEmpty());
    }
}

void tst_Estrategia::mesmaSementeMesmaEscolha()
{
    // Clubs are led and the hand holds none, so every card is legal and the seed alone could
    // change the choice.
    const EstadoMesa e = estado(2, "3c");
    const QList<Carta> mao = cartas("4h 5h 6h 2s 3s 4s");
    for (quint32 semente = 0; semente < 50; ++semente)
        QCOMPARE(estrategia::escolheCarta(e, mao, semente), estrategia::escolheCarta(e, mao, semente));
}

// The tests need no windows, so a GUI-less application runs them.
QTEST_GUILESS_MAIN(tst_Estrategia)
#include "tst_estrategia.moc"
