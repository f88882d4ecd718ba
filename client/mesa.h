#pragma once

#include "regras/regras.h"

#include <array>

class QWidget;
class TEPCard;
namespace velca { class TForm1; }

// The table on the screen: the four cards of the current trick, by relative seat, laid out in an
// overlapping cross. The session decides tricks and scores; the table shows each play, frames the
// winner of a trick and writes the scores of a hand. Without a window (the previous-trick window)
// it is only a layout.
class TMesa
{
public:
    TMesa(int left, int top, QWidget *parent, velca::TForm1 *jogo = nullptr);

    bool ehTrunfo(const TEPCard *carta) const;
    // The cards' work value RealVal: each card's strength in the trick, then its points.
    void calculaForca();
    void contaPontos();
    void fechaVaza(int vencedor);
    void encerraMao(int pontos1, int pontos2);
    void limpaMesa();
    void colocaCarta(int assento, const regras::Carta &carta);
    // Plays a clicked hand card through the session's follow-suit rule; true when it went out.
    bool jogaCarta(TEPCard *carta);

    // Where the card of a seat lies for a table whose origin is (left, top).
    static int leftDe(int assento, int left);
    static int topDe(int assento, int top);

    std::array<TEPCard *, 5> cartas{};   // by relative seat 1..4

private:
    velca::TForm1 *m_jogo;
};
