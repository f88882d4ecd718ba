// Memory of the headless table server under connection churn: peers that connect, read the
// server's first answer and close, many thousands of times. A server that runs for weeks must come
// back to its idle footprint once they have gone.
//
// It starts build/bin/velcaOnlineServer --headless on a free loopback port, warms it up, and then
// runs the cycles in blocks, printing the server's resident memory (VmRSS) and open descriptors
// after each block. Two kinds of cycle: into an empty table (the server answers OK;) and against a
// full one, with four idle connections held open (the server answers FL;).
//
//   bench_churn [--cycles N] [--server PATH]
//
// The exit code is 2 when a target is missed: memory after the last block more than 1 MB
// (limiteKb) above idle, descriptors not back to idle, or a cycle answered otherwise than
// expected; 1 when the server could not be started.
#include "bench/common/medicao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <QThread>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// VmRSS is all resident memory; RssAnon the heap and other private memory (RssFile, the rest, is
// mapped code and data, which grows as new code paths are first run).
long rssKb(qint64 pid) { return medicao::memoriaDe(pid_t(pid), "VmRSS:"); }
long anonKb(qint64 pid) { return medicao::memoriaDe(pid_t(pid), "RssAnon:"); }

int descritores(qint64 pid)
{
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size());
}

// Connects, waits for the first command (up to its ";"), returns the socket still open.
int abre(quint16 porta, QByteArray *resposta = nullptr)
{
    const int s = medicao::conecta(porta);
    if (s < 0)
        return -1;
    QByteArray r;
    char c;
    while (!r.endsWith(';') && ::recv(s, &c, 1, 0) == 1)
        r += c;
    if (resposta)
        *resposta = r;
    return s;
}

struct Servidor
{
    QProcess processo;
    QTemporaryFile saida;
    quint16 porta = 0;

    bool inicia(const QString &programa)
    {
        if (!saida.open())
            return false;
        processo.setStandardOutputFile(saida.fileName());
        processo.setStandardErrorFile(QProcess::nullDevice());
        processo.start(programa, {QStringLiteral("--headless"), QStringLiteral("--port"), QStringLiteral("0")});
        if (!processo.waitForStarted(5000))
            return false;
        for (int i = 0; i < 500 && porta == 0; ++i) {
            QFile f(saida.fileName());
            f.open(QIODevice::ReadOnly);
            for (const QByteArray &l : f.readAll().split('\n'))
                if (const int k = l.indexOf("Porta: "); k >= 0)
                    porta = quint16(l.mid(k + 7).trimmed().toUInt());
            QThread::msleep(10);
        }
        return porta != 0;
    }
    ~Servidor()
    {
        processo.terminate();
        processo.waitForFinished(5000);
    }
    qint64 pid() const { return processo.processId(); }
};

// Lets the server take in the last closes before memory is read: a fresh connection is answered
// only after the closes queued before it have been handled. The wait covers the server's quiet
// time before it hands freed heap back to the system.
void assenta(quint16 porta)
{
    for (int i = 0; i < 3; ++i) {
        const int s = abre(porta);
        if (s >= 0)
            ::close(s);
    }
    QThread::msleep(3000);
}

constexpr long limiteKb = 1024;

// True when the server came back within the targets.
bool roda(const QString &programa, int ciclos, bool mesaCheia)
{
    Servidor srv;
    if (!srv.inicia(programa)) {
        std::fprintf(stderr, "could not start %s\n", qPrintable(programa));
        std::exit(1);
    }
    std::vector<int> presos;
    // Four seated players fill the table (seated, so the unseated bound leaves them alone).
    if (mesaCheia) {
        for (int i = 0; i < 4; ++i) {
            presos.push_back(abre(srv.porta));
            const QByteArray nm = "NM \"J" + QByteArray::number(i) + "\" " + QByteArray::number(1 + i % 2) + ";";
            [[maybe_unused]] const auto n = ::send(presos.back(), nm.constData(), size_t(nm.size()), 0);
        }
        QThread::msleep(300);
    }
    const QByteArray esperado = mesaCheia ? "FL;" : "OK;";
    for (int i = 0; i < 200; ++i)
        ::close(abre(srv.porta));
    assenta(srv.porta);
    const long ocioso = rssKb(srv.pid());
    const long anonOcioso = anonKb(srv.pid());
    const int descritoresOcioso = descritores(srv.pid());
    std::printf("%s table: idle after warm-up %ld kB (anonymous %ld kB), %d descriptors\n",
                mesaCheia ? "full" : "empty", ocioso, anonOcioso, descritoresOcioso);
    const int bloco = qMax(1, ciclos / 4);
    int errados = 0;
    long acima = 0;
    int descritoresAgora = descritoresOcioso;
    for (int feito = 0; feito < ciclos;) {
        for (int k = 0; k < bloco && feito < ciclos; ++k, ++feito) {
            QByteArray r;
            const int s = abre(srv.porta, &r);
            errados += r == esperado ? 0 : 1;
            if (s >= 0)
                ::close(s);
        }
        assenta(srv.porta);
        const long agora = rssKb(srv.pid());
        const long anon = anonKb(srv.pid());
        acima = agora - ocioso;
        descritoresAgora = descritores(srv.pid());
        std::printf("  after %6d cycles: %ld kB (%+ld kB; anonymous %+ld kB), %d descriptors\n", feito, agora,
                    acima, anon - anonOcioso, descritoresAgora);
    }
    // Each cycle closes before the next connects, so every cycle into the empty table must be
    // seated even when the server accepts it before it has been told of the earlier closes.
    if (errados)
        std::printf("  %d cycles got an unexpected answer\n", errados);
    for (int s : presos)
        ::close(s);
    const bool ok = errados == 0 && acima <= limiteKb && descritoresAgora == descritoresOcioso;
    std::printf("  %s: %+ld kB above idle (at most %+ld), descriptors %d (idle %d)\n", ok ? "met" : "missed", acima,
                limiteKb, descritoresAgora, descritoresOcioso);
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption ciclos(QStringLiteral("cycles"), QStringLiteral("Connect/close cycles per run."),
                                    QStringLiteral("n"), QStringLiteral("20000"));
    const QCommandLineOption servidor(QStringLiteral("server"), QStringLiteral("The server program."),
                                      QStringLiteral("path"),
                                      QCoreApplication::applicationDirPath() + QStringLiteral("/velcaOnlineServer"));
    parser.addOptions({ciclos, servidor});
    parser.process(app);
    const int n = parser.value(ciclos).toInt();
    const bool vazia = roda(parser.value(servidor), n, false);
    const bool cheia = roda(parser.value(servidor), n, true);
    std::printf("targets %s\n", vazia && cheia ? "met" : "missed");
    return vazia && cheia ? 0 : 2;
}
