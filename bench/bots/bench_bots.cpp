// Bots against random play, through the real server on loopback: a strategic pair faces a pair
// that plays uniformly random legal cards, match after match, with the pair's team swapped on
// every match. Reports hands and matches won by the strategic pair with 95% Wilson intervals, and
// the speed. Several tables run at once in the one event loop, as many tables share one server
// machine; --mesas 1 gives the speed of a single table.

#include "bot/mesalocal.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTextStream>

#include <cmath>

namespace {

// A proportion with the lower and upper bounds of its 95% Wilson score interval, all as fractions
// from 0 to 1.
struct Intervalo
{
    double p, baixo, alto;
};

// Wilson score interval for sucessos out of n. For example, 60 of 100 gives p 0.6 and z2n about
// 0.0384. The centre is then 0.6192 / 1.0384 = 0.5963 and the half-width is 1.96 · sqrt(0.0024 +
// 0.000096) / 1.0384 = 0.0943, so the interval runs from 0.502 to 0.691.
Intervalo wilson(qint64 sucessos, qint64 n)
{
    // With no trials there is no proportion, so it reports zeros rather than dividing by zero.
    if (n == 0)
        return {0, 0, 0};
    // Two-sided 95% quantile of the standard normal distribution.
    const double z = 1.959964;
    const double p = double(sucessos) / double(n);
    const double z2n = z * z / double(n);
    const double centro = (p + z2n / 2) / (1 + z2n);
    const double meia = z * std::sqrt(p * (1 - p) / double(n) + z2n / (4 * double(n))) / (1 + z2n);
    return {p, centro - meia, centro + meia};
}

QString porcento(const Intervalo &i)
{
    // Shows the observed proportion, not the interval's centre, so 60 of 100 prints "60.0% (95% IC
    // 50.2% .. 69.1%)".
    return QStringLiteral("%1% (95% IC %2% .. %3%)")
        .arg(i.p * 100, 0, 'f', 1)
        .arg(i.baixo * 100, 0, 'f', 1)
        .arg(i.alto * 100, 0, 'f', 1);
}

// Keeps up to m_mesas tables playing in one event loop. Each table plays one match, and each
// closed table is replaced until m_partidas have been started.
class Torneio : public QObject
{
public:
    Torneio(int partidas, int mesas, quint32 semente) : m_partidas(partidas), m_mesas(mesas), m_semente(semente) {}

    // Opens at most as many tables as there are matches; the rest are opened one by one as tables
    // close.
    void comeca()
    {
        m_relogio.start();
        for (int i = 0; i < m_mesas && m_iniciadas < m_partidas; ++i)
            abreMesa();
    }

    // Read by main after the loop ends. The hand and match tallies come only from seat 0's bot,
    // taking its first argument as the strategic pair's score.
    int partidas = 0, partidasGanhas = 0, maos = 0, maosGanhas = 0, maosPerdidas = 0, falhas = 0;
    qint64 pontosBots = 0;
    qint64 msDecorridos = 0;

private:
    void abreMesa()
    {
        // The table's number picks both the pair's team and the table's seed.
        const int numero = m_iniciadas++;
        // Even-numbered tables put the strategic pair in team 1 and odd ones in team 2, so neither
        // team's position favours the result.
        const int duplaBots = numero % 2 == 0 ? 1 : 2;
        const int duplaAleatoria = 3 - duplaBots;
        const auto E = JogadorBot::Modo::Estrategia;
        const auto A = JogadorBot::Modo::Aleatorio;
        // Seeds are spread by the table number times 7919, so semente 1 with table 2 deals from
        // 15839.
        auto *mesa = new MesaLocal({MesaLocal::Lugar{QStringLiteral("Bot1"), duplaBots, E},
                                    MesaLocal::Lugar{QStringLiteral("Ale1"), duplaAleatoria, A},
                                    MesaLocal::Lugar{QStringLiteral("Bot2"), duplaBots, E},
                                    MesaLocal::Lugar{QStringLiteral("Ale2"), duplaAleatoria, A}},
                                   m_semente + quint32(numero) * 7919U, this);
        // Shared by all the handlers below: the first of match end, a wrong seating, the timeout
        // or a failed start closes the table, and later events are ignored.
        auto terminada = std::make_shared<bool>(false);
        auto fecha = [this, mesa, terminada](bool falhou) {
            if (*terminada)
                return;
            *terminada = true;
            falhas += falhou ? 1 : 0;
            // Deferred because fecha runs inside handlers connected to mesa and its bots.
            mesa->deleteLater();
            // Keeps the number of running tables constant while matches remain to be started.
            if (m_iniciadas < m_partidas)
                abreMesa();
            else if (++m_fechadasNoFim == m_mesas || partidas + falhas == m_partidas) {
                msDecorridos = m_relogio.elapsed();
                QCoreApplication::quit();
            }
        };
        JogadorBot *bot = mesa->bot(0);
        // Seats 1 and 3 must hold team 1 and seats 2 and 4 team 2: seat 2 gives (2+1)%2+1 = 2.
        connect(mesa, &MesaLocal::sentados, mesa, [mesa, fecha] {
            for (int i = 0; i < 4; ++i)
                if ((mesa->assentoDe(i) + 1) % 2 + 1 != mesa->bot(i)->dupla()) {
                    QTextStream(stderr) << "bench_bots: a bot sat in the wrong team\n";
                    fecha(true);
                    return;
                }
        });
        connect(bot, &JogadorBot::maoEncerrada, mesa, [this, terminada](int p1, int p2) {
            if (*terminada)
                return;
            ++maos;
            // Card points of the strategic pair; main averages them per hand out of 120.
            pontosBots += p1;
            maosGanhas += p1 > p2 ? 1 : 0;
            maosPerdidas += p2 > p1 ? 1 : 0;
        });
        connect(bot, &JogadorBot::partidaEncerrada, mesa, [this, fecha, terminada](int j1, int j2) {
            if (*terminada)
                return;
            ++partidas;
            partidasGanhas += j1 > j2 ? 1 : 0;
            fecha(false);
        });
        // Bound to mesa, so the guard is dropped when the table is deleted first.
        QTimer::singleShot(120000, mesa, [fecha] {
            QTextStream(stderr) << "bench_bots: a match did not end in two minutes\n";
            fecha(true);
        });
        // A server that cannot listen counts as a failed table, and the next table is still
        // opened.
        if (!mesa->inicia()) {
            QTextStream(stderr) << "bench_bots: the server could not listen\n";
            fecha(true);
        }
    }

    int m_partidas;
    int m_mesas;
    quint32 m_semente;
    int m_iniciadas = 0;
    int m_fechadasNoFim = 0;
    QElapsedTimer m_relogio;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser opcoes;
    opcoes.setApplicationDescription(QStringLiteral("Strategic bots against random play, through the server on loopback."));
    opcoes.addHelpOption();
    const QCommandLineOption partidas(QStringLiteral("partidas"), QStringLiteral("Matches to play."), QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption mesas(QStringLiteral("mesas"), QStringLiteral("Tables playing at once."), QStringLiteral("n"), QStringLiteral("32"));
    const QCommandLineOption semente(QStringLiteral("semente"), QStringLiteral("Seed of the deals and tie-breaks."), QStringLiteral("n"), QStringLiteral("1"));
    opcoes.addOptions({partidas, mesas, semente});
    opcoes.process(app);

    // At least one match is played, and the number of tables is clamped between 1 and the number
    // of matches, so no table is opened idle.
    const int nPartidas = qMax(1, opcoes.value(partidas).toInt());
    const int nMesas = qBound(1, opcoes.value(mesas).toInt(), nPartidas);
    Torneio torneio(nPartidas, nMesas, opcoes.value(semente).toUInt());
    // Deferred to the event loop so tables open and close inside the running loop.
    QTimer::singleShot(0, &torneio, [&] { torneio.comeca(); });
    app.exec();

    QTextStream out(stdout);
    // Speeds are divided by at least 1e-9 s, so a zero elapsed time gives no division by zero.
    const double segundos = double(torneio.msDecorridos) / 1000.0;
    out << "tables at once: " << nMesas << "\n";
    out << "matches: " << torneio.partidas << ", won by the bots: " << torneio.partidasGanhas << " = "
        << porcento(wilson(torneio.partidasGanhas, torneio.partidas)) << "\n";
    out << "hands: " << torneio.maos << ", won by the bots: " << torneio.maosGanhas << " = "
        << porcento(wilson(torneio.maosGanhas, torneio.maos)) << "; lost " << torneio.maosPerdidas << ", tied "
        << (torneio.maos - torneio.maosGanhas - torneio.maosPerdidas) << "\n";
    out << "bots' card points per hand: " << QString::number(torneio.maos ? double(torneio.pontosBots) / torneio.maos : 0, 'f', 1)
        << " of 120\n";
    out << "time: " << QString::number(segundos, 'f', 2) << " s, " << QString::number(torneio.maos / qMax(segundos, 1e-9), 'f', 1)
        << " hands/s, " << QString::number(torneio.partidas / qMax(segundos, 1e-9), 'f', 2) << " matches/s\n";
    if (torneio.falhas)
        out << "FAILED tables: " << torneio.falhas << "\n";
    // Any failed table makes the exit code 1.
    return torneio.falhas ? 1 : 0;
}
