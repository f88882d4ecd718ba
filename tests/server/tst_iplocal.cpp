/*
 * Checks which of the machine's addresses are offered to other players, and the console line that
 * prints them. The data-driven test feeds hand-built interface lists to enderecosVisiveis and
 * compares the result, in order, with the expected strings. The other test starts a real server
 * and looks for the line built from ipsDestaMaquina among the log signals it emitted.
 */
#include "server/iplocal.h"
#include "server/servidor.h"

#include <QSignalSpy>
#include <QTest>

// Registering InterfaceRede lets QList<InterfaceRede> be used as a QTest data column.
Q_DECLARE_METATYPE(InterfaceRede)

// The console's address line: the addresses others on the network can reach.
class tst_IpLocal : public QObject
{
    Q_OBJECT
private slots:
    void enderecos_data();
    void enderecos();
    void linhaDoConsole();
};

namespace {

// Builds one interface from its two flags and its addresses given as text, each parsed by
// QHostAddress.
InterfaceRede interface(bool ativa, bool loopback, const QStringList &enderecos)
{
    InterfaceRede i;
    i.ativa = ativa;
    i.loopback = loopback;
    for (const QString &e : enderecos)
        i.enderecos << QHostAddress(e);
    return i;
}

} // namespace

// Between them, the rows require that IPv6 addresses are not shown and that loopback addresses are
// shown only when no other IPv4 address is. They also require that interfaces that are not up are
// skipped and that addresses keep the order of the interfaces.
void tst_IpLocal::enderecos_data()
{
    QTest::addColumn<QList<InterfaceRede>>("interfaces");
    QTest::addColumn<QStringList>("mostrados");
    const InterfaceRede lo = interface(true, true, {QStringLiteral("127.0.0.1"), QStringLiteral("::1")});
    QTest::newRow("loopback only") << QList<InterfaceRede>{lo} << QStringList{QStringLiteral("127.0.0.1")};
    QTest::newRow("LAN and loopback")
        << QList<InterfaceRede>{lo, interface(true, false, {QStringLiteral("192.168.0.10"), QStringLiteral("fe80::1")})}
        << QStringList{QStringLiteral("192.168.0.10")};
    QTest::newRow("two interfaces, in order")
        << QList<InterfaceRede>{interface(true, false, {QStringLiteral("10.0.0.5")}), lo,
                                interface(true, false, {QStringLiteral("192.168.1.20")})}
        << QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20")};
    QTest::newRow("two addresses on one interface")
        << QList<InterfaceRede>{interface(true, false, {QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")})}
        << QStringList{QStringLiteral("10.0.0.5"), QStringLiteral("10.0.0.6")};
    QTest::newRow("interface down or unplugged")
        << QList<InterfaceRede>{lo, interface(false, false, {QStringLiteral("172.17.0.1")})}
        << QStringList{QStringLiteral("127.0.0.1")};
    QTest::newRow("IPv6 only besides loopback")
        << QList<InterfaceRede>{lo, interface(true, false, {QStringLiteral("2001:db8::5")})}
        << QStringList{QStringLiteral("127.0.0.1")};
    QTest::newRow("loopback address on another interface")
        << QList<InterfaceRede>{interface(true, false, {QStringLiteral("127.0.1.1"), QStringLiteral("10.1.2.3")})}
        << QStringList{QStringLiteral("10.1.2.3")};
    QTest::newRow("same address twice")
        << QList<InterfaceRede>{interface(true, false, {QStringLiteral("10.0.0.5")}),
                                interface(true, false, {QStringLiteral("10.0.0.5")})}
        << QStringList{QStringLiteral("10.0.0.5")};
    // An empty list gives an empty result, not the loopback address.
    QTest::newRow("nothing at all") << QList<InterfaceRede>{} << QStringList{};
}

void tst_IpLocal::enderecos()
{
    QFETCH(QList<InterfaceRede>, interfaces);
    QTEST(enderecosVisiveis(interfaces), "mostrados");
}

void tst_IpLocal::linhaDoConsole()
{
    // The spy is attached before inicia so that the lines logged during startup are caught; port 0
    // has the system pick a free port.
    ServidorVelca servidor;
    QSignalSpy log(&servidor, &ServidorVelca::log);
    QVERIFY(servidor.inicia(0, QHostAddress::LocalHost));
    QStringList linhas;
    for (const auto &args : log)
        linhas << args.at(0).toString();
    const QString esperada = QStringLiteral("IP desse servidor: ") + ipsDestaMaquina();
    QVERIFY2(linhas.contains(esperada), qPrintable(linhas.join(QLatin1Char('|'))));
    // this machine has its loopback interface at least
    QVERIFY(!ipsDestaMaquina().isEmpty());
}

QTEST_GUILESS_MAIN(tst_IpLocal)
#include "tst_iplocal.moc"
