#pragma once

// The rules of a trick and of a hand, as plain functions. Suits are the wire's suit codes
// (1 clubs, 2 diamonds, 3 hearts, 4 spades); values are value codes (2..7, 11 J, 12 Q, 13 K, 14 A).
// The player program's table and the bot players both decide tricks and scores with these.

#include <array>

namespace regras {

// The ten values of a suit, lowest to highest.
constexpr std::array<int, 10> ordemValores = {2, 3, 4, 5, 6, 12, 11, 13, 7, 14};

constexpr bool naipeValido(int naipe) { return naipe >= 1 && naipe <= 4; }
constexpr bool valorValido(int valor)
{
    return (valor >= 2 && valor <= 7) || (valor >= 11 && valor <= 14);
}

// Rank of a value within its suit: 7 is 14, J 12, Q 11, A 15; other values keep their number.
int forcaBase(int valor);

// Strength of a card in a trick: forcaBase, plus 20 for a trump; 0 for a card that is neither
// trump nor of the led suit. A trump suit outside 1..4 makes no card a trump.
int forcaNaVaza(int naipe, int valor, int naipeSaida, int trunfo);

// Card points: A 11, 7 10, K 4, J 3, Q 2, anything else 0.
int pontosCarta(int valor);

// The next (direcao 1) or previous (direcao 0) relative seat; 0 for any other direction.
int vizinho(int assento, int direcao);

struct Carta
{
    int naipe = 0;
    int valor = 0;
    bool operator==(const Carta &o) const { return naipe == o.naipe && valor == o.valor; }
};

// Winner of a trick. cartas is indexed by seat 1..4 (index 0 unused); saida is the seat that led.
// Seats are examined in play order from the leader, and only a strictly stronger card takes the
// trick. With fewer than four cards played (naMesa), the one winning so far.
int vencedorVaza(const std::array<Carta, 5> &cartas, int saida, int trunfo, int naMesa = 4);

// Points of the four cards of a trick.
int pontosVaza(const std::array<Carta, 5> &cartas);

// The follow-suit rule: leading (naipeSaida 0), following suit, or holding none of the led suit.
bool seguePossivel(int naipe, int naipeSaida, bool temNaipeSaida);

// Moves the first run of consecutive trumps found from the left to the right end of the hand, in
// their order, sliding the cards after the run to the left. A hand whose last card is a trump is
// left alone, so the scan always meets a non-trump card and ends.
void agrupaTrunfos(std::array<Carta, 10> &mao, int trunfo);

// Game points of a scored hand and the state of the match after it.
struct Placar
{
    int jogos1 = 0;        // match totals after the hand (reset to 0 when the match ended)
    int jogos2 = 0;
    int mostrado1 = 0;     // totals to show: the final ones when the match ended
    int mostrado2 = 0;
    int valorBase = 1;
    bool fimDePartida = false;
};
Placar pontuaMao(int pontos1, int pontos2, int jogos1, int jogos2, int valorBase);

} // namespace regras
