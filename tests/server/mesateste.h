#pragma once

#include "clienteteste.h"
#include "server/servidor.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;

// A server on a loopback port chosen by the system, its log, and raw player connections.
struct MesaTeste
{
    MesaTeste();
    ~MesaTeste();

    // From now on players connect through a listening socket of the test, and each connection it
    // accepts is handed to the server as the socket that fabrica makes of its descriptor (a
    // test's own socket type, opened as the server's own accept opens it).
    void setSoquetes(std::function<QAbstractSocket *(qintptr)> fabrica);

    // A new connection that has been accepted (its "OK;" or "FL;" already read).
    ClienteTeste *conecta(const QByteArray &resposta = "OK;");
    // Connects, sends NM and reads the name list (with LI for the first player seated).
    ClienteTeste *senta(const QByteArray &nome, int time);
    // The worked example's table: Ana, Bia, Caio and Duda choose teams 1, 2, 1, 2 and sit at
    // seats 3, 2, 1, 4. Every message up to the deal's DK (and RE) is read.
    void completa();
    // Reads commands from a client up to and including the first that begins with prefixo.
    static QByteArray ateComando(ClienteTeste *c, const QByteArray &prefixo);

    // Every player acknowledges the deal; reads the first player's announcement everywhere and
    // the next leader's LI.
    bool comeca();
    // A new deal by the operator, read by everybody up to its DK (and RE).
    bool redistribui();
    // The first card that follows suit in the hand of that seat, by the server's account.
    regras::Carta cartaLegal(int assento) const;
    // The player whose turn it is plays cartaLegal (with depois in the same send); every seat
    // must receive the relay as its next command.
    bool jogaLegal(const QByteArray &depois = {});
    // Deals (and starts the hand) until the player after the first one can fail to follow the
    // first card: saida is a card of the first player, fora and segue two cards the next player
    // holds, of another suit and of saida's suit.
    bool preparaRenuncia(regras::Carta &saida, regras::Carta &fora, regras::Carta &segue);

    static QByteArray textoJogada(regras::Carta c);
    // The relay of a play by absolute seat emissor as seen by receptor.
    static QByteArray relayDe(int receptor, int emissor, regras::Carta c);

    std::unique_ptr<QTcpServer> entrada;
    std::unique_ptr<ServidorVelca> servidor;
    QStringList linhas;
    std::vector<std::unique_ptr<ClienteTeste>> clientes;
    std::array<ClienteTeste *, 5> porAssento {};
};
