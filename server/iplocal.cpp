/*
 * Picks the IPv4 addresses worth showing: interfaces not up and running are skipped, loopback
 * addresses go to a fallback list, and the fallback is returned only when no other address was
 * found. ipsDestaMaquina() feeds it the machine's real interfaces.
 */
#include "iplocal.h"

#include <QNetworkInterface>

QStringList enderecosVisiveis(const QList<InterfaceRede> &interfaces)
{
    QStringList rede;
    QStringList locais;
    for (const InterfaceRede &i : interfaces) {
        if (!i.ativa)
            continue;
        for (const QHostAddress &a : i.enderecos) {
            if (a.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            QStringList &lista = i.loopback || a.isLoopback() ? locais : rede;
            if (!lista.contains(a.toString()))
                lista << a.toString();
        }
    }
    return rede.isEmpty() ? locais : rede;
}

QString ipsDestaMaquina()
{
    QList<InterfaceRede> interfaces;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        InterfaceRede r;
        const auto f = i.flags();
        r.ativa = f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning);
        r.loopback = f.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry &e : i.addressEntries())
            r.enderecos << e.ip();
        interfaces << r;
    }
    return enderecosVisiveis(interfaces).join(QStringLiteral(", "));
}
