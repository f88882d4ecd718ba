#pragma once

#include <QHostAddress>
#include <QList>
#include <QStringList>

// The addresses the server console shows, so that the operator can tell friends where to connect.
// A host name that resolves to loopback would show only 127.0.0.1, which nobody else can reach:
// the console lists every IPv4 address of the network interfaces that are up and running instead,
// and loopback only when there is nothing else.
struct InterfaceRede
{
    bool ativa = false;      // up and running
    bool loopback = false;
    QList<QHostAddress> enderecos;
};

QStringList enderecosVisiveis(const QList<InterfaceRede> &interfaces);
// The same for this machine's interfaces, joined by ", "; empty when it has no IPv4 address.
QString ipsDestaMaquina();
