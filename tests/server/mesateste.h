#pragma once

#include "clienteteste.h"
#include "server/servidor.h"

#include <QStringList>

#include <array>
#include <memory>
#include <vector>

// A server on a loopback port chosen by the system, its log, and raw player connections.
struct MesaTeste
{
    MesaTeste();
    ~MesaTeste();

    // A new connection that has been accepted (its "OK;" or "FL;" already read).
    ClienteTeste *conecta(const QByteArray &resposta = "OK;");
    // Connects, sends NM and reads the name list (with LI for the first player seated).
    ClienteTeste *senta(const QByteArray &nome, int time);
    // The worked example's table: Ana, Bia, Caio and Duda choose teams 1, 2, 1, 2 and sit at
    // seats 3, 2, 1, 4. Every message up to the deal's DK (and RE) is read.
    void completa();
    // Reads commands from a client up to and including the first that begins with prefixo.
    static QByteArray ateComando(ClienteTeste *c, const QByteArray &prefixo);

    std::unique_ptr<ServidorVelca> servidor;
    QStringList linhas;
    std::vector<std::unique_ptr<ClienteTeste>> clientes;
    std::array<ClienteTeste *, 5> porAssento {};
};
