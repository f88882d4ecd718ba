#include "server/distribuicao.h"

#include <QRandomGenerator>
#include <QtMath>
#include <QtTest>

#include <algorithm>
#include <set>

using regras::Carta;

namespace {

int lugarNaOrdem(int valor)
{
    const auto &o = regras::ordemValores;
    return int(std::find(o.begin(), o.end(), valor) - o.begin());
}

Aleatorio deGerador(QRandomGenerator &g)
{
    return [&g](int n) { return int(g.bounded(n)); };
}

// Mean and standard error of one figure over many deals.
struct Media
{
    double soma = 0;
    double somaQuadrados = 0;
    int amostras = 0;
    void soma1(double x) { soma += x; somaQuadrados += x * x; ++amostras; }
    double media() const { return soma / amostras; }
    double erro() const
    {
        const double m = media();
        return qSqrt((somaQuadrados / amostras - m * m) / amostras);
    }
};

} // namespace

class tst_Distribuicao : public QObject
{
    Q_OBJECT

private slots:
    void propriedades_data();
    void propriedades();
    void algoritmoExato_data();
    void algoritmoExato();
    void mesmaSementeMesmasCartas();
    void efeitoDoNivel();
};

void tst_Distribuicao::propriedades_data()
{
    QTest::addColumn<int>("nivel");
    QTest::newRow("Nível Liberado") << 1;
    QTest::newRow("Nível Controlado") << 2;
    QTest::newRow("Nível Médio") << 3;
    QTest::newRow("Nível Equilibrado") << 5;
}

// Everything the player programs take on trust, over thousands of seeded deals.
void tst_Distribuicao::propriedades()
{
    QFETCH(int, nivel);
    for (quint32 semente = 1; semente <= 3000; ++semente) {
        QRandomGenerator g(semente * 7919 + quint32(nivel));
        const int lider = int(semente % 4) + 1;
        const Distribuicao d = distribui(deGerador(g), nivel, lider);

        std::array<int, 4> ordem = d.ordemNaipes;
        std::sort(ordem.begin(), ordem.end());
        QCOMPARE(ordem, (std::array<int, 4> {1, 2, 3, 4}));

        std::set<std::pair<int, int>> vistas;
        for (int m = 0; m < 4; ++m) {
            const auto &mao = d.maos[m];
            for (int k = 0; k < 10; ++k) {
                const Carta &c = mao[k];
                QVERIFY2(regras::naipeValido(c.naipe) && regras::valorValido(c.valor),
                         qPrintable(QStringLiteral("semente %1: carta %2 %3").arg(semente).arg(c.naipe).arg(c.valor)));
                vistas.insert({c.naipe, c.valor});
                if (k == 0)
                    continue;
                // Grouped by suit in the deal's suit order, values rising within a suit.
                const Carta &a = mao[k - 1];
                const auto lugar = [&](int naipe) {
                    return int(std::find(d.ordemNaipes.begin(), d.ordemNaipes.end(), naipe) - d.ordemNaipes.begin());
                };
                QVERIFY2(lugar(a.naipe) < lugar(c.naipe)
                                 || (a.naipe == c.naipe && lugarNaOrdem(a.valor) < lugarNaOrdem(c.valor)),
                         qPrintable(QStringLiteral("semente %1, mão %2, carta %3").arg(semente).arg(m + 1).arg(k)));
            }
        }
        QCOMPARE(int(vistas.size()), 40);

        const auto &maoLider = d.maos[lider - 1];
        QVERIFY(std::find(maoLider.begin(), maoLider.end(), d.trunfo) != maoLider.end());
    }
}

void tst_Distribuicao::algoritmoExato_data()
{
    QTest::addColumn<int>("nivel");
    // Seat by seat, the values of the first suit dealt.
    QTest::addColumn<QList<QList<int>>>("primeiroNaipe");

    QTest::newRow("nível 0: nothing is passed on")
            << 0 << QList<QList<int>> {{2, 3, 4, 5, 6, 12, 11, 13, 7, 14}, {}, {}, {}};
    // From the third card on, every card is offered once more; the re-draws go 0, 1, 2, 3, 0...
    QTest::newRow("nível 1: passed on once at most")
            << 1 << QList<QList<int>> {{2, 3, 4, 11}, {5, 13}, {6, 7}, {12, 14}};
}

// A scripted source: the suit order draws places 3, 1, 4, 2; the shuffle leaves the deck as it
// is, so deck entry p names seat p div 10 + 1; every later draw counts 0, 1, 2, ... modulo n.
void tst_Distribuicao::algoritmoExato()
{
    QFETCH(int, nivel);
    QFETCH(QList<QList<int>>, primeiroNaipe);

    int chamadas = 0;
    int contador = 0;
    int ultimo = -1;
    const Aleatorio roteiro = [&](int n) {
        const int c = chamadas++;
        if (c < 4)
            ultimo = std::array<int, 4> {2, 0, 3, 1}[c];
        else if (c < 4 + 39)
            ultimo = n - 1;
        else
            ultimo = contador++ % n;
        return ultimo;
    };
    const Distribuicao d = distribui(roteiro, nivel, 2);

    QCOMPARE(d.ordemNaipes, (std::array<int, 4> {2, 4, 1, 3}));
    for (int m = 0; m < 4; ++m) {
        QList<int> valores;
        for (const Carta &c : d.maos[m])
            if (c.naipe == 2)
                valores << c.valor;
        QCOMPARE(valores, primeiroNaipe[m]);
    }
    if (nivel == 0) {
        // With the deck untouched and no re-draws each seat takes a whole suit, in suit order.
        for (int m = 0; m < 4; ++m)
            for (const Carta &c : d.maos[m])
                QCOMPARE(c.naipe, d.ordemNaipes[m]);
    }
    // The trump is the leader's card at the place the last draw named.
    QCOMPARE(d.trunfo, d.maos[1][ultimo]);
}

void tst_Distribuicao::mesmaSementeMesmasCartas()
{
    QRandomGenerator a(42), b(42), c(43);
    const Distribuicao da = distribui(deGerador(a), 3, 1);
    const Distribuicao db = distribui(deGerador(b), 3, 1);
    const Distribuicao dc = distribui(deGerador(c), 3, 1);
    QCOMPARE(da.maos, db.maos);
    QCOMPARE(da.trunfo, db.trunfo);
    QVERIFY(da.maos != dc.maos);
}

// What the level does, measured: voids and long suits per deal must fall as the level rises.
void tst_Distribuicao::efeitoDoNivel()
{
    const QList<int> niveis {1, 2, 3, 5};
    constexpr int deals = 20000;
    QList<Media> vazios, longos, maiores;
    for (const int nivel : niveis) {
        Media v, l, m;
        QRandomGenerator g(20261215u + quint32(nivel));
        for (int k = 0; k < deals; ++k) {
            const Distribuicao d = distribui(deGerador(g), nivel, k % 4 + 1);
            int nv = 0, nl = 0, maior = 0;
            for (const auto &mao : d.maos) {
                std::array<int, 5> porNaipe {};
                for (const Carta &c : mao)
                    ++porNaipe[c.naipe];
                for (int s = 1; s <= 4; ++s) {
                    nv += porNaipe[s] == 0;
                    nl += porNaipe[s] >= 5;
                    maior = std::max(maior, porNaipe[s]);
                }
            }
            v.soma1(nv);
            l.soma1(nl);
            m.soma1(maior);
        }
        vazios << v;
        longos << l;
        maiores << m;
        qInfo("nível %d: %.4f naipes vazios, %.4f naipes de 5+ cartas, maior naipe %.3f por distribuição (%d distribuições)",
              nivel, v.media(), l.media(), m.media(), deals);
    }
    // Each step down must exceed four standard errors of the difference.
    for (int i = 1; i < niveis.size(); ++i) {
        for (const QList<Media> *medida : {&vazios, &longos, &maiores}) {
            const Media &antes = (*medida)[i - 1];
            const Media &agora = (*medida)[i];
            const double margem = 4 * qSqrt(antes.erro() * antes.erro() + agora.erro() * agora.erro());
            QVERIFY2(antes.media() - agora.media() > margem,
                     qPrintable(QStringLiteral("nível %1 -> %2: %3 -> %4 (margem %5)")
                                        .arg(niveis[i - 1]).arg(niveis[i])
                                        .arg(antes.media()).arg(agora.media()).arg(margem)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_Distribuicao)
#include "tst_distribuicao.moc"
