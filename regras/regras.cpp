/*
 * Holds the rules as plain functions: card rank and points, seat rotation, the winner and points
 * of a trick, the follow-suit check, regrouping trumps in a hand, and scoring a hand into the
 * match. vencedorVaza compares cards through forcaNaVaza in the seat order that vizinho gives.
 * pontuaMao turns card points into game points and starts the match again once a side reaches 4.
 */
#include "regras.h"

namespace regras {

int forcaBase(int valor)
{
    switch (valor) {
    case 7: return 14;
    case 11: return 12;
    case 12: return 11;
    case 14: return 15;
    default: return valor;
    }
}

int forcaNaVaza(int naipe, int valor, int naipeSaida, int trunfo)
{
    int forca = forcaBase(valor);
    if (naipeValido(trunfo) && naipe == trunfo)
        forca += 20;
    else if (naipe != naipeSaida)
        forca = 0;
    return forca;
}

int pontosCarta(int valor)
{
    switch (valor) {
    case 7: return 10;
    case 11: return 3;
    case 12: return 2;
    case 13: return 4;
    case 14: return 11;
    default: return 0;
    }
}

int vizinho(int assento, int direcao)
{
    if (direcao == 1)
        return assento == 4 ? 1 : assento + 1;
    if (direcao == 0)
        return assento == 1 ? 4 : assento - 1;
    return 0;
}

int vencedorVaza(const std::array<Carta, 5> &cartas, int saida, int trunfo, int naMesa)
{
    const int naipeSaida = cartas[saida].naipe;
    auto forca = [&](int s) { return forcaNaVaza(cartas[s].naipe, cartas[s].valor, naipeSaida, trunfo); };
    int vencedor = saida;
    int cursor = saida;
    // i < 4 limits the walk to three followers; with a leader of 3, the seats checked are 4, 1, 2.
    for (int i = 1; i < naMesa && i < 4; ++i) {
        const int proximo = vizinho(cursor, 1);
        if (forca(proximo) > forca(vencedor))
            vencedor = proximo;
        cursor = proximo;
    }
    return vencedor;
}

int pontosVaza(const std::array<Carta, 5> &cartas)
{
    int total = 0;
    for (int s = 1; s <= 4; ++s)
        total += pontosCarta(cartas[s].valor);
    return total;
}

bool seguePossivel(int naipe, int naipeSaida, bool temNaipeSaida)
{
    return naipeSaida == 0 || naipe == naipeSaida || !temNaipeSaida;
}

void agrupaTrunfos(std::array<Carta, 10> &mao, int trunfo)
{
    if (mao[9].naipe == trunfo)
        return;
    bool moveu = false;
    int i = 0;
    // i does not advance after a move, because the slide brings the next card into position i.
    // With trump 1 and suits [2,1,1,3,...], both 1s go to the end and the scan stops at the 3.
    while (i <= 8) {
        if (mao[i].naipe == trunfo) {
            const Carta guardada = mao[i];
            for (int k = i; k < 9; ++k)
                mao[k] = mao[k + 1];
            mao[9] = guardada;
            moveu = true;
        } else if (moveu) {
            return;
        } else {
            ++i;
        }
    }
}

Placar pontuaMao(int pontos1, int pontos2, int jogos1, int jogos2, int valorBase)
{
    Placar p;
    int bonus = 0;
    // A deck's card points come to 120, so 120 means one side took every point; 95 to 25 adds one
    // game to the winner's base value.
    if (pontos1 == 120 || pontos2 == 120)
        bonus = 3;
    else if (pontos1 > 90 || pontos2 > 90)
        bonus = 1;
    p.valorBase = valorBase;
    if (pontos1 > pontos2) {
        jogos1 += valorBase + bonus;
        p.valorBase = 1;
    } else if (pontos2 > pontos1) {
        jogos2 += valorBase + bonus;
        p.valorBase = 1;
    } else {
        // A tie scores nothing and doubles the base value for the next hand.
        p.valorBase = 2;
    }
    // Example: 95/25 with games 2/1 and base 2 gives 2+2+1 = 5, so the shown totals are 5/1, and
    // then the match ends and the totals reset to 0/0 with base 1.
    p.mostrado1 = jogos1;
    p.mostrado2 = jogos2;
    p.fimDePartida = jogos1 >= 4 || jogos2 >= 4;
    if (p.fimDePartida) {
        jogos1 = 0;
        jogos2 = 0;
        p.valorBase = 1;
    }
    p.jogos1 = jogos1;
    p.jogos2 = jogos2;
    return p;
}

} // namespace regras
