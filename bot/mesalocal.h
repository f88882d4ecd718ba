#pragma once

// A whole table in one process: a server listening on a free loopback port and four bots that
// join one after another, each waiting for the previous one to be seated, so every bot gets the
// team it asks for. The full-match test and the benchmark play through it.

#include "bot/jogadorbot.h"
#include "server/servidor.h"

#include <QObject>
#include <array>

class MesaLocal : public QObject
{
    Q_OBJECT

public:
    struct Lugar
    {
        QString nome;              // unique at the table
        int dupla = 1;
        JogadorBot::Modo modo = JogadorBot::Modo::Estrategia;
    };

    // semente fixes the deals and the bots' tie-breaks, so a table can be replayed.
    MesaLocal(const std::array<Lugar, 4> &lugares, quint32 semente, QObject *parent = nullptr);

    // Starts the server and seats the bots; false when the server cannot listen.
    bool inicia();

    ServidorVelca &servidor() { return m_servidor; }
    JogadorBot *bot(int i) const { return m_bots.at(i); }
    // The absolute seat of bot i, 0 while it is not seated.
    int assentoDe(int i) const;

signals:
    void sentados();

private:
    void conectaProximo();

    ServidorVelca m_servidor;
    std::array<JogadorBot *, 4> m_bots {};
    int m_proximo = 0;
};
