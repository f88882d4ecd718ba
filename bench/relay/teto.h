#pragma once

// The ceiling of hands per second on this machine: a table played with plain blocking POSIX
// sockets, one process for the server and one per player, exchanging the same messages per hand
// as the table server and four bots do, with no game logic and no event loop. Not part of any
// program.
//
// Per hand: the dealer asks for a deal ("DS;"); the server writes each player its ten cards
// ("DK ...;", four writes); the four acknowledge at once ("OK;"); after the fourth the server
// writes each its place in the hand ("IN p;", the dealer's with "LI;" in the same write); then
// forty plays, each sent by the player whose turn it is ("SN n v;") and written by the server to
// all four with the player's seat relative to the receiver ("SN r n v;"), the next to play first;
// within a trick the turn passes on, the trick's highest card leads the next. That is 42 round
// trips in sequence, as in the real exchange.

#include <cstdint>
#include <sys/types.h>

namespace teto {

// Forks the table's server on a port of its own; fills porta. -1 on failure.
pid_t iniciaServidor(uint16_t &porta);
// Forks one player that connects to porta and plays until the connection closes. With linhas it
// writes one line per completed hand (": mão N") to a pipe whose read end it returns there.
pid_t iniciaJogador(uint16_t porta, unsigned semente, int *linhas = nullptr);

} // namespace teto
