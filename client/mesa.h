#pragma once

#include <array>

class QWidget;
class TEPCard;
namespace velca { class TForm1; }

// The table: the four cards of the current trick, by relative seat, laid out in an overlapping
// cross. Every player program rebuilds tricks and scores from the relayed plays by itself; the
// rules come from regras, the table only keeps the cards, shows them and credits the points to
// the window's game state. Without a game (the previous-trick window) it is only a layout.
class TMesa
{
public:
    TMesa(int left, int top, QWidget *parent, velca::TForm1 *jogo = nullptr);

    int vizinho(int assento, int direcao) const;
    bool ehTrunfo(const TEPCard *carta) const;
    void calculaForca();
    void contaPontos();
    void fechaVaza();
    void encerraMao();
    void limpaMesa();
    void colocaCarta(int assento, int naipe, int valor);
    bool jogaCarta(TEPCard *carta);

    // Where the card of a seat lies for a table whose origin is (left, top).
    static int leftDe(int assento, int left);
    static int topDe(int assento, int top);

    std::array<TEPCard *, 5> cartas{};   // by relative seat 1..4
    int trunfo = 0;
    int saida = 0;
    int naMesa = 0;

private:
    velca::TForm1 *m_jogo;
};
