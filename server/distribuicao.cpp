/*
 * Deals forty cards to four seats from the given random source: a random suit order, a
 * Fisher–Yates shuffle whose entries divided by ten name each card's first candidate seat,
 * re-draws bounded by the level, and a trump from the leader's hand.
 */
#include "distribuicao.h"

#include <cassert>
#include <utility>

Distribuicao distribui(const Aleatorio &random, int nivel, int lider)
{
    assert(lider >= 1 && lider <= 4);
    Distribuicao d;
    std::array<int, 4> recebidas {};   // cards per seat so far

    std::array<int, 4> &ordem = d.ordemNaipes;
    ordem.fill(0);
    // Rejection sampling: a slot already given a suit is drawn again, so each slot ends with a
    // different suit 1..4.
    for (int k = 1; k <= 4; ++k) {
        int q;
        do
            q = random(4);
        while (ordem[q] != 0);
        ordem[q] = k;
    }

    std::array<int, 40> baralho;
    for (int i = 0; i < 40; ++i)
        baralho[i] = i;
    for (int i = 39; i >= 1; --i) {
        const int j = random(i + 1);
        if (j != i)
            std::swap(baralho[i], baralho[j]);
    }

    int p = 0;
    for (const int naipe : ordem) {
        std::array<int, 4> doNaipe {};
        for (const int valor : regras::ordemValores) {
            int w = baralho[p] / 10;
            int t = 1;
            // Re-draws forced by the ten-card cap are not limited by the level but still advance
            // the try number.
            while ((doNaipe[w] >= 2 && t <= nivel) || recebidas[w] >= 10) {
                w = random(4);
                ++t;
            }
            d.maos[w][recebidas[w]] = {naipe, valor};
            ++recebidas[w];
            ++doNaipe[w];
            ++p;
        }
    }

    // Every hand is full by now, since forty cards went out with a cap of ten per seat, so any
    // index 0..9 holds a dealt card.
    const int k = random(10);
    d.trunfo = d.maos[lider - 1][k];
    return d;
}
