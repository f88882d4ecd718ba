#pragma once

#include <array>

class Sessao;
class TEPCard;
namespace velca { class TForm1; }

// The player's ten cards on the screen, left to right, as the session holds them. The controls
// never move between positions: a played card is hidden until the next deal.
class TDeck
{
public:
    TDeck(int left, int top, int orientacao, velca::TForm1 *jogo);

    // Shows the session's hand; until the first deal the ten cards show their backs.
    void mostra(const Sessao &sessao);
    // The position (1..10) of a hand card, 0 for any other control.
    int posicaoDe(const TEPCard *carta) const;

    std::array<TEPCard *, 11> cartas{};   // positions 1..10
};
