// How long the table server takes to relay a play to the four players, against the round trip of
// a bare loopback echo. The server runs in its own thread, as it would in its own process; the
// players are raw blocking sockets in the main thread.
//
//   bench_relay [relays]     (default 20000)

#include "server/servidor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Reads from a blocking socket until the buffer holds what is expected, then drops it.
bool recebe(QTcpSocket &s, QByteArray &buffer, const QByteArray &esperado)
{
    while (!buffer.contains(esperado)) {
        if (!s.waitForReadyRead(5000))
            return false;
        buffer += s.readAll();
    }
    buffer.remove(0, buffer.indexOf(esperado) + esperado.size());
    return true;
}

class Eco : public QTcpServer
{
public:
    Eco()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *c = nextPendingConnection())
                connect(c, &QTcpSocket::readyRead, c, [c] {
                    c->write(c->readAll());
                    c->flush();
                });
        });
    }
};

QString memoria(const char *campo)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &linha : f.readAll().split('\n'))
        if (linha.startsWith(campo))
            return QString::fromLatin1(linha.mid(qstrlen(campo)).simplified());
    return QStringLiteral("?");
}

struct Figuras
{
    double p50;
    double p99;
    double media;
};

Figuras figuras(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    double soma = 0;
    for (const qint64 x : v)
        soma += double(x);
    return {v[v.size() / 2] / 1000.0, v[v.size() * 99 / 100] / 1000.0, soma / v.size() / 1000.0};
}

int falha(const char *oque)
{
    std::fprintf(stderr, "bench_relay: %s\n", oque);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int relays = argc > 1 ? std::max(1000, atoi(argv[1])) : 20000;
    const int aquecimento = 500;
    const QString memoriaInicial = memoria("VmHWM:");

    QThread linhaServidor;
    linhaServidor.start();
    auto *servidor = new ServidorVelca;
    auto *eco = new Eco;
    servidor->moveToThread(&linhaServidor);
    eco->moveToThread(&linhaServidor);
    quint16 portaServidor = 0, portaEco = 0;
    QMetaObject::invokeMethod(servidor, [&] {
        servidor->inicia(0, QHostAddress::LocalHost);
        portaServidor = servidor->porta();
        eco->listen(QHostAddress::LocalHost, 0);
        portaEco = eco->serverPort();
    }, Qt::BlockingQueuedConnection);
    if (portaServidor == 0 || portaEco == 0)
        return falha("could not listen on loopback");

    // Four players at seats 3, 2, 1, 4 (teams 1, 2, 1, 2); the fourth seating deals.
    QTcpSocket jogadores[4];
    QByteArray buffers[4];
    const char *nomes[4] = {"Ana", "Bia", "Caio", "Duda"};
    const int times[4] = {1, 2, 1, 2};
    for (int k = 0; k < 4; ++k) {
        jogadores[k].connectToHost(QHostAddress::LocalHost, portaServidor);
        if (!jogadores[k].waitForConnected(5000) || !recebe(jogadores[k], buffers[k], "OK;"))
            return falha("a player could not join");
        jogadores[k].setSocketOption(QAbstractSocket::LowDelayOption, 1);
        jogadores[k].write(QByteArray("NM \"") + nomes[k] + "\" " + QByteArray::number(times[k]) + ";");
        jogadores[k].waitForBytesWritten(5000);
        if (!recebe(jogadores[k], buffers[k], "\";"))
            return falha("a player was not seated");
    }
    for (int k = 0; k < 4; ++k) {
        if (!recebe(jogadores[k], buffers[k], "DK "))
            return falha("no deal");
        recebe(jogadores[k], buffers[k], ";");
    }

    QTcpSocket clienteEco;
    clienteEco.connectToHost(QHostAddress::LocalHost, portaEco);
    if (!clienteEco.waitForConnected(5000))
        return falha("echo connection failed");
    clienteEco.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QByteArray bufferEco;

    // Duda (seat 4) plays; seats 3, 2, 1 and 4 see her as relative seats 2, 3, 4 and 1.
    QTcpSocket &duda = jogadores[3];
    const QByteArray jogada = "SN 3 6;";
    const QByteArray relay[4] = {"SN 2 3 6;", "SN 3 3 6;", "SN 4 3 6;", "SN 1 3 6;"};

    std::vector<qint64> tempoRelay, tempoEco;
    tempoRelay.reserve(relays);
    tempoEco.reserve(relays);
    QElapsedTimer relogio;
    for (int i = 0; i < aquecimento + relays; ++i) {
        relogio.start();
        clienteEco.write(jogada);
        clienteEco.flush();
        if (!recebe(clienteEco, bufferEco, jogada))
            return falha("echo lost");
        const qint64 eco_ = relogio.nsecsElapsed();

        relogio.start();
        duda.write(jogada);
        duda.flush();
        for (int k = 0; k < 4; ++k)
            if (!recebe(jogadores[k], buffers[k], relay[k]))
                return falha("relay lost");
        const qint64 rel = relogio.nsecsElapsed();
        if (i >= aquecimento) {
            tempoEco.push_back(eco_);
            tempoRelay.push_back(rel);
        }
    }

    const Figuras e = figuras(tempoEco);
    const Figuras r = figuras(tempoRelay);
    std::printf("relays: %d (after %d warm-up rounds), loopback, server in its own thread\n", relays, aquecimento);
    std::printf("echo round trip   p50 %8.1f us   p99 %8.1f us   mean %8.1f us\n", e.p50, e.p99, e.media);
    std::printf("relay to all four p50 %8.1f us   p99 %8.1f us   mean %8.1f us\n", r.p50, r.p99, r.media);
    std::printf("ratio relay/echo  p50 %8.2f        p99 %8.2f        (target: p50 ratio <= 3)\n",
                r.p50 / e.p50, r.p99 / e.p99);
    std::printf("peak memory of the process (VmHWM): %s at start, %s at the end\n",
                qPrintable(memoriaInicial), qPrintable(memoria("VmHWM:")));

    QMetaObject::invokeMethod(servidor, [&] {
        delete servidor;
        delete eco;
    }, Qt::BlockingQueuedConnection);
    linhaServidor.quit();
    linhaServidor.wait();
    return r.p50 / e.p50 <= 3.0 ? 0 : 2;
}
