#pragma once

#include "regras/regras.h"

#include <array>
#include <functional>

// The deal as a pure function of its random source, so a test can pin the seed and compare an
// exact deal. The deal goes suit by suit, in a random suit order, and within a suit from the
// lowest to the highest value; a shuffled deck names the first candidate seat of each card, and
// the level decides how many times a card may be passed on when its candidate already holds two
// or more cards of its suit.

// random(n): an integer uniformly distributed over 0..n-1.
using Aleatorio = std::function<int(int)>;

struct Distribuicao
{
    // Ten cards per absolute seat (index 0 is seat 1), in the order they were dealt.
    std::array<std::array<regras::Carta, 10>, 4> maos;
    std::array<int, 4> ordemNaipes {};   // the suit order the deal went through
    regras::Carta trunfo;                // one of the leader's cards
};

// lider is the absolute seat 1..4 whose hand gives the trump card; the caller guarantees it.
Distribuicao distribui(const Aleatorio &random, int nivel, int lider);
