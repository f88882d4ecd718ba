#pragma once

// How a bot chooses its card. Everything here is a plain function of what a player at the table
// can know: its own hand, the trump, the cards on the table and the cards already played in this
// hand (with the voids they revealed). Seats are relative: 1 the bot, 3 its partner.

#include "regras/regras.h"

#include <QList>
#include <array>

namespace estrategia {

using regras::Carta;

struct EstadoMesa
{
    int trunfo = 0;                  // suit code, 0 when the deal named none
    Carta cartaTrunfo;               // the card turned up; it sits in donoTrunfo's hand until played
    int donoTrunfo = 0;
    std::array<Carta, 5> mesa{};     // the current trick by seat; entries outside it are stale
    int saida = 0;                   // seat that led the current trick, 0 while the table is empty
    int naMesa = 0;
    QList<Carta> jogadas;            // every card played this hand, the current trick included
    std::array<std::array<bool, 5>, 5> semNaipe{}; // [seat][suit]: the seat failed to follow it
};

// The cards of the hand that may be played now under the follow-suit rule.
QList<Carta> jogadasLegais(const EstadoMesa &e, const QList<Carta> &mao);

// The card a good player would choose. Ties go by the seed, so the choice is repeatable.
// The hand must hold at least one card.
Carta escolheCarta(const EstadoMesa &e, const QList<Carta> &mao, quint32 semente);

// A uniformly random legal card; sorteio is any number drawn by the caller.
Carta escolheAleatoria(const EstadoMesa &e, const QList<Carta> &mao, quint32 sorteio);

// Seat currently winning the trick on the table (0 when it is empty).
int vencedorParcial(const EstadoMesa &e);

} // namespace estrategia
