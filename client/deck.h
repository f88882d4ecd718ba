#pragma once

#include <array>

class TEPCard;
class TToken;
namespace velca { class TForm1; }

// The player's ten cards, left to right. The controls never move between positions: a played
// card is hidden until the next deal, and grouping the trumps moves suits and values between
// controls.
class TDeck
{
public:
    TDeck(int left, int top, int orientacao, velca::TForm1 *jogo);

    bool temNaipe(const TEPCard *carta) const;
    void recebeCartas(TToken &t);
    void agrupaTrunfos(const TEPCard *trunfo);

    std::array<TEPCard *, 11> cartas{};   // positions 1..10

private:
    velca::TForm1 *m_jogo;
};
