#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <random>

// A stream cut into reads at places a seed chooses, about one byte in umEm ending a read.
struct Cortes
{
    QList<QByteArray> leituras;
    // Some read but the last ends with ";" inside a quoted stretch, where the framing hands a read
    // on whole on purpose, so the commands may differ from those of the stream in one read.
    bool corteEmAspas = false;
};

inline Cortes corta(const QByteArray &fluxo, uint32_t semente, unsigned umEm)
{
    std::minstd_rand gerador(semente);
    Cortes r;
    r.leituras.reserve(2 * (fluxo.size() / umEm) + 1);
    bool aspas = false;
    int inicio = 0;
    for (int i = 0; i < fluxo.size(); ++i) {
        const char c = fluxo.at(i);
        if (c == '"' && (i == 0 || fluxo.at(i - 1) != '\\'))
            aspas = !aspas;
        const bool ultimo = i + 1 == fluxo.size();
        if (ultimo || gerador() % umEm == 0) {
            r.leituras << fluxo.mid(inicio, i + 1 - inicio);
            inicio = i + 1;
            if (!ultimo && aspas && c == ';')
                r.corteEmAspas = true;
        }
    }
    return r;
}

// The seed in the first four bytes of an input.
inline uint32_t semente(const uint8_t *data)
{
    return data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24;
}
