#pragma once

// Absolute seats are the server's 1..4; a relative seat is a seat as one player sees it
// (1 the player, 2 the next, 3 the partner, 4 the previous one).

// The relative seat under which the player at absolute seat a sees absolute seat b.
constexpr int numeroRelat(int a, int b)
{
    int r = b - a + 1;
    if (r <= 0)
        r += 4;
    return r;
}

// The absolute seat that the player at absolute seat a calls relative seat b.
constexpr int numeroAbsoluto(int a, int b)
{
    int s = a + b - 1;
    if (s >= 5)
        s -= 4;
    return s;
}

constexpr bool assentoValido(int s) { return s >= 1 && s <= 4; }
