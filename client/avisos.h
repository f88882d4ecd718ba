#pragma once

#include <QString>

// Texts the table shows where the game has no words of its own: why a card may not be played,
// the end of a hand and the end of a match.
namespace avisos {

// "paus", "ouros", "copas", "espadas" for suit codes 1..4; empty for anything else.
QString nomeDoNaipe(int naipe);
// "Siga o naipe de copas." for a click on a card off the led suit.
QString sigaONaipe(int naipe);
// What comes after a hand, for the leader (who deals next) or for the others.
QString proximaMao(bool lider);
// "Fim da mão (74 x 46)." with the card points, own side first.
QString fimDaMao(int pontos1, int pontos2);
// "Fim da partida: Ana/Caio 4 x 2 Bia/Duda", own team first.
QString fimDaPartida(const QString &nossaDupla, int jogos1, const QString &outraDupla, int jogos2);

} // namespace avisos
