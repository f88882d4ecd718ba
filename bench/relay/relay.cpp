// How fast the table server relays a play, measured from outside on the real headless program,
// against two baselines timed by the same client in the same run: a bare loopback echo and a
// minimal fan-out server (poll, one read, four writes) written here with plain POSIX sockets. Each
// round plays legal cards of whole hands; per round it takes the latency of each play to all four
// players (p50, p99), the server's CPU time and system calls per play, and the same for the
// fan-out server. The figures printed are medians over the rounds, ratios taken within a round.
// Then hands per second of one whole table, in phases taken in turn: the ceiling, a table played
// over plain sockets by minimal processes that exchange the same messages per hand (teto.h), and
// four velcaBot --delay 0 processes against a fresh headless server, with the CPU time and system
// calls per hand of each side's server and players; and the server's memory at a full table.
//
//   bench_relay [--plays N] [--rounds R] [--seconds S] [--phases F] [--server PATH] [--bot PATH]
//               [--smoke]
//
// --seconds is the time each side of the hands run gets in all, split over F phases of each (3 by
// default). The exit code is 2 when a target against the baseline is missed (CPU per play at most
// 1.3 times the fan-out server's, p50 at most 1.15 times, p99 at most 1.5 times, at most 8 system
// calls per play, resident memory at most 12 MB, the bots' hands per second at least kMetaMaos of
// the ceiling's); --smoke runs a little of everything and only fails when something does not work.

#include "bench/common/medicao.h"
#include "teto.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace medicao;

namespace {

// The baseline: one read of a play, four writes of its relay with the receiver's relative seat.
// Connections take seats 3, 2, 1, 4 in the order they arrive, as the real server seats the bench's
// players. With eco set it only echoes.
[[noreturn]] void servidorMinimo(int escutando, bool eco)
{
    const int ordem[4] = {3, 2, 1, 4};
    std::vector<pollfd> fds {{escutando, POLLIN, 0}};
    std::vector<int> assento {0};
    int porAssento[5] = {-1, -1, -1, -1, -1};
    char buf[65536];
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            std::_Exit(1);
        }
        if (fds[0].revents & POLLIN) {
            const int c = ::accept(escutando, nullptr, nullptr);
            if (c >= 0) {
                const int um = 1;
                ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
                const int s = eco ? 0 : ordem[(fds.size() - 1) % 4];
                if (s)
                    porAssento[s] = c;
                fds.push_back({c, POLLIN, 0});
                assento.push_back(s);
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::read(fds[i].fd, buf + 2, sizeof buf - 2);
            if (n <= 0) {
                ::close(fds[i].fd);
                fds.erase(fds.begin() + long(i));
                assento.erase(assento.begin() + long(i));
                --i;
                continue;
            }
            if (eco) {
                [[maybe_unused]] const ssize_t w = ::write(fds[i].fd, buf + 2, size_t(n));
                continue;
            }
            // "SN n v;" becomes "SN r n v;": the two bytes in front make room for the seat.
            const int de = assento[i];
            for (int r = 1; r <= 4; ++r) {
                if (porAssento[r] < 0)
                    continue;
                char *m = buf;
                m[0] = 'S';
                m[1] = 'N';
                m[2] = ' ';
                m[3] = char('0' + (de - r + 4) % 4 + 1);
                [[maybe_unused]] const ssize_t w = ::write(porAssento[r], m, size_t(n) + 2);
            }
        }
    }
}

pid_t iniciaMinimo(bool eco, uint16_t &porta)
{
    const int l = escuta(porta);
    const pid_t pid = ::fork();
    if (pid == 0)
        servidorMinimo(l, eco);
    ::close(l);
    return pid;
}

// Hands per second: 300 wanted where the plain-socket table made 350 on this machine.
constexpr double kMetaMaosBots = 300, kMetaMaosTeto = 350, kMetaMaos = kMetaMaosBots / kMetaMaosTeto;

// What one table cost per hand in a phase: CPU time and system calls of its server and of its four
// players together.
struct Custo
{
    double cpuServidor = 0, cpuJogadores = 0;   // microseconds per hand
    double chamadasServidor = 0, chamadasJogadores = 0;
};

// Counts the lines of completed hands on log for segundos, from the first one on (the table is
// seated and dealt by then); hands per second between the first line and the last counted, and
// what the processes of the table spent in that time.
double contaMaos(Conexao &log, double segundos, pid_t servidor, const std::vector<pid_t> &jogadores, int &maos,
                 Custo &custo)
{
    maos = 0;
    if (!log.ateVer(": mão ", 20000))
        return 0;
    std::vector<std::unique_ptr<Contadores>> contadores;
    contadores.push_back(std::make_unique<Contadores>(servidor));
    for (const pid_t j : jogadores)
        contadores.push_back(std::make_unique<Contadores>(j));
    std::vector<int64_t> cpu0, chamadas0;
    for (const auto &c : contadores) {
        cpu0.push_back(c->cpuNs());
        chamadas0.push_back(c->chamadas());
    }
    const int64_t inicio = agoraNs();
    const int64_t limite = inicio + int64_t(segundos * 1e9);
    int64_t ultima = inicio;
    while (ultima < limite && log.ateVer(": mão ", 5000)) {
        ++maos;
        ultima = agoraNs();
    }
    if (maos == 0)
        return 0;
    custo = Custo();
    for (size_t k = 0; k < contadores.size(); ++k) {
        const double cpu = (contadores[k]->cpuNs() - cpu0[k]) / 1000.0 / maos;
        const double chamadas = double(contadores[k]->chamadas() - chamadas0[k]) / maos;
        (k == 0 ? custo.cpuServidor : custo.cpuJogadores) += cpu;
        (k == 0 ? custo.chamadasServidor : custo.chamadasJogadores) += chamadas;
    }
    return maos / ((ultima - inicio) / 1e9);
}

double maosDoTeto(double segundos, int &maos, Custo &custo)
{
    maos = 0;
    uint16_t porta = 0;
    const pid_t servidor = teto::iniciaServidor(porta);
    if (servidor < 0)
        return 0;
    Conexao log;
    std::vector<pid_t> jogadores;
    for (unsigned k = 0; k < 4; ++k)
        jogadores.push_back(teto::iniciaJogador(porta, 7 + k, k == 0 ? &log.fd : nullptr));
    const double porSegundo = contaMaos(log, segundos, servidor, jogadores, maos, custo);
    for (const pid_t j : jogadores)
        encerra(j);
    encerra(servidor);
    ::close(log.fd);
    return porSegundo;
}

double maosDosBots(const std::string &binServidor, const std::string &binBot, double segundos, int &maos,
                   Custo &custo, long &rss, long &hwm)
{
    maos = 0;
    int logMesa = -1;
    const pid_t servidor = inicia({binServidor, "--headless", "--port", "0"}, logMesa);
    const uint16_t porta = portaDoLog(logMesa);
    if (porta == 0) {
        encerra(servidor);
        ::close(logMesa);
        return 0;
    }
    std::vector<pid_t> bots;
    Conexao log;
    const char *nomes[4] = {"B1", "B2", "B3", "B4"};
    for (int k = 0; k < 4; ++k) {
        int fd = -1;
        // The bot writes its hands to standard error; the first one's goes to our pipe.
        std::vector<std::string> args {"/bin/sh", "-c",
                                       "exec \"$0\" --server 127.0.0.1 --port \"$1\" --name \"$2\" --team \"$3\" --delay 0 --verbose 2>&1",
                                       binBot, std::to_string(porta), nomes[k], std::to_string(k % 2 + 1)};
        bots.push_back(inicia(args, fd, true));
        if (k == 0)
            log.fd = fd;
        else
            ::close(fd);
    }
    const double porSegundo = contaMaos(log, segundos, servidor, bots, maos, custo);
    if (maos > 0)
        rss = std::max(rss, memoriaDe(servidor, "VmRSS:"));
    hwm = std::max(hwm, memoriaDe(servidor, "VmHWM:"));
    for (const pid_t b : bots)
        encerra(b);
    encerra(servidor);
    ::close(log.fd);
    ::close(logMesa);
    return porSegundo;
}

std::string lista(const std::vector<double> &v)
{
    std::string s;
    for (const double x : v)
        s += " " + std::to_string(int(x + 0.5));
    return s;
}

struct Rodada
{
    Percentis servidor, minimo, eco;
    double cpuServidor = 0, cpuMinimo = 0;        // microseconds per play
    double chamadasServidor = 0, chamadasMinimo = 0;
};

struct Acumulado
{
    int64_t cpu = 0, chamadas = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    int jogadasPorRodada = 4000, rodadas = 5, segundos = 9, fases = 3;
    bool fumaca = false;
    std::string binServidor = pastaDoPrograma(argv[0]) + "/velcaOnlineServer";
    std::string binBot = pastaDoPrograma(argv[0]) + "/velcaBot";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == "--plays" && temValor)
            jogadasPorRodada = std::max(40, std::atoi(argv[++i]));
        else if (a == "--rounds" && temValor)
            rodadas = std::max(1, std::atoi(argv[++i]));
        else if (a == "--seconds" && temValor)
            segundos = std::max(1, std::atoi(argv[++i]));
        else if (a == "--phases" && temValor)
            fases = std::max(1, std::atoi(argv[++i]));
        else if (a == "--server" && temValor)
            binServidor = argv[++i];
        else if (a == "--bot" && temValor)
            binBot = argv[++i];
        else if (a == "--smoke")
            fumaca = true;
        else {
            std::fprintf(stderr, "usage: bench_relay [--plays N] [--rounds R] [--seconds S] [--phases F] [--server PATH] [--bot PATH] [--smoke]\n");
            return 2;
        }
    }
    if (fumaca) {
        jogadasPorRodada = 80;
        rodadas = 1;
        segundos = 1;
        fases = 2;
    }

    uint16_t portaMinimo = 0, portaEco = 0;
    const pid_t minimo = iniciaMinimo(false, portaMinimo);
    const pid_t eco = iniciaMinimo(true, portaEco);
    int logServidor = -1;
    const pid_t servidor = inicia({binServidor, "--headless", "--port", "0"}, logServidor);
    const uint16_t portaServidor = portaDoLog(logServidor);
    const auto fim = [&](int codigo) {
        encerra(servidor);
        encerra(minimo);
        encerra(eco);
        return codigo;
    };
    if (portaServidor == 0)
        return fim(falha("bench_relay", "the headless server did not start"));

    Mesa mesa;
    if (!mesa.senta(portaServidor))
        return fim(falha("bench_relay", "the players could not sit"));
    Conexao paraMinimo[5];
    for (const int s : {3, 2, 1, 4}) {
        paraMinimo[s].fd = conecta(portaMinimo);
        if (paraMinimo[s].fd < 0)
            return fim(falha("bench_relay", "the fan-out baseline did not answer"));
    }
    Conexao paraEco;
    paraEco.fd = conecta(portaEco);
    if (paraEco.fd < 0)
        return fim(falha("bench_relay", "the echo did not answer"));

    Contadores cServidor(servidor), cMinimo(minimo);
    const long rssMesa = cServidor.memoria("VmRSS:");
    bool maoEmJogo = false;
    std::vector<Rodada> resultado;
    for (int r = 0; r < rodadas + 1; ++r) {   // round 0 warms up
        std::vector<int64_t> tServidor, tMinimo, tEco;
        Acumulado aServidor, aMinimo;
        int feitas = 0;
        while (feitas < jogadasPorRodada) {
            if (!maoEmJogo) {
                if (mesa.vazas() == 10 && !mesa.novaMao())
                    return fim(falha("bench_relay", "no new deal"));
                if (!mesa.comecaMao())
                    return fim(falha("bench_relay", "the hand did not start"));
                maoEmJogo = true;
            }
            const int64_t cpu0 = cServidor.cpuNs(), ch0 = cServidor.chamadas();
            const int64_t cpuM0 = cMinimo.cpuNs(), chM0 = cMinimo.chamadas();
            int assento;
            std::string jogada;
            while (feitas < jogadasPorRodada && mesa.proximaJogada(assento, jogada)) {
                int64_t t = agoraNs();
                enviaTudo(paraEco.fd, jogada);
                if (!paraEco.ateVer(jogada))
                    return fim(falha("bench_relay", "echo lost"));
                tEco.push_back(agoraNs() - t);

                t = agoraNs();
                enviaTudo(mesa.porAssento(assento).fd, jogada);
                if (!mesa.confirmaJogada(assento, jogada))
                    return fim(falha("bench_relay", "a relay of the server was lost"));
                tServidor.push_back(agoraNs() - t);

                t = agoraNs();
                enviaTudo(paraMinimo[assento].fd, jogada);
                if (!ateVerTodos({nullptr, &paraMinimo[1], &paraMinimo[2], &paraMinimo[3], &paraMinimo[4]},
                                 {"", Mesa::relay(1, assento, jogada), Mesa::relay(2, assento, jogada),
                                  Mesa::relay(3, assento, jogada), Mesa::relay(4, assento, jogada)}))
                    return fim(falha("bench_relay", "a relay of the baseline was lost"));
                tMinimo.push_back(agoraNs() - t);
                ++feitas;
            }
            aServidor.cpu += cServidor.cpuNs() - cpu0;
            aServidor.chamadas += cServidor.chamadas() - ch0;
            aMinimo.cpu += cMinimo.cpuNs() - cpuM0;
            aMinimo.chamadas += cMinimo.chamadas() - chM0;
            if (mesa.vazas() == 10)
                maoEmJogo = false;
        }
        if (r == 0 && !fumaca)
            continue;
        Rodada d;
        d.servidor = percentis(tServidor);
        d.minimo = percentis(tMinimo);
        d.eco = percentis(tEco);
        d.cpuServidor = aServidor.cpu / 1000.0 / feitas;
        d.cpuMinimo = aMinimo.cpu / 1000.0 / feitas;
        d.chamadasServidor = double(aServidor.chamadas) / feitas;
        d.chamadasMinimo = double(aMinimo.chamadas) / feitas;
        resultado.push_back(d);
        if (fumaca)
            break;
    }
    const long hwmRelay = cServidor.memoria("VmHWM:");

    const auto med = [&](auto campo) {
        std::vector<double> v;
        for (const Rodada &d : resultado)
            v.push_back(campo(d));
        return mediana(v);
    };
    const double p50s = med([](const Rodada &d) { return d.servidor.p50; });
    const double p99s = med([](const Rodada &d) { return d.servidor.p99; });
    const double p50m = med([](const Rodada &d) { return d.minimo.p50; });
    const double p99m = med([](const Rodada &d) { return d.minimo.p99; });
    const double p50e = med([](const Rodada &d) { return d.eco.p50; });
    const double p99e = med([](const Rodada &d) { return d.eco.p99; });
    const double rp50 = med([](const Rodada &d) { return d.servidor.p50 / d.minimo.p50; });
    const double rp99 = med([](const Rodada &d) { return d.servidor.p99 / d.minimo.p99; });
    const double rEco = med([](const Rodada &d) { return d.servidor.p50 / d.eco.p50; });
    const double cpuS = med([](const Rodada &d) { return d.cpuServidor; });
    const double cpuM = med([](const Rodada &d) { return d.cpuMinimo; });
    const double rCpu = med([](const Rodada &d) { return d.cpuServidor / d.cpuMinimo; });
    const double chS = med([](const Rodada &d) { return d.chamadasServidor; });
    const double chM = med([](const Rodada &d) { return d.chamadasMinimo; });

    std::printf("server: %s\n", binServidor.c_str());
    std::printf("%d rounds of %d legal plays (medians over rounds; ratios within a round)\n",
                int(resultado.size()), jogadasPorRodada);
    std::printf("                          p50 us    p99 us   CPU us/play  syscalls/play\n");
    std::printf("loopback echo           %8.1f  %8.1f\n", p50e, p99e);
    std::printf("fan-out baseline        %8.1f  %8.1f  %11.1f  %13.1f\n", p50m, p99m, cpuM, chM);
    std::printf("table server            %8.1f  %8.1f  %11.1f  %13.1f\n", p50s, p99s, cpuS, chS);
    std::printf("server / baseline       %8.2f  %8.2f  %11.2f   (targets 1.15, 1.5, 1.3)\n", rp50, rp99, rCpu);
    std::printf("server / echo p50       %8.2f\n", rEco);
    std::printf("system calls counted by %s\n",
                cServidor.tracepoint() ? "the raw_syscalls tracepoint (all calls)"
                                       : "/proc/PID/io (read- and write-type calls only)");

    // Hands per second: the plain-socket table and four bots against a fresh headless server, in
    // turn, each phase with fresh processes; the ratio is taken within each pair of phases.
    std::vector<double> tetoPorFase, botsPorFase, razoes;
    std::vector<Custo> custoTeto, custoBots;
    long rssBots = -1, hwmBots = -1;
    const double segundosPorFase = double(segundos) / fases;
    for (int f = 0; f < fases; ++f) {
        int maosTeto = 0, maosBots = 0;
        Custo cTeto, cBots;
        const double teto = maosDoTeto(segundosPorFase, maosTeto, cTeto);
        if (maosTeto == 0)
            return fim(falha("bench_relay", "the plain-socket table played no hand"));
        const double bots = maosDosBots(binServidor, binBot, segundosPorFase, maosBots, cBots, rssBots, hwmBots);
        if (maosBots == 0)
            return fim(falha("bench_relay", "the bots played no hand"));
        tetoPorFase.push_back(teto);
        botsPorFase.push_back(bots);
        razoes.push_back(bots / teto);
        custoTeto.push_back(cTeto);
        custoBots.push_back(cBots);
    }
    const auto medCusto = [](const std::vector<Custo> &v, auto campo) {
        std::vector<double> x;
        for (const Custo &c : v)
            x.push_back(campo(c));
        return mediana(x);
    };
    const auto linhaCusto = [&](const char *nome, double porSegundo, const std::vector<double> &fases,
                                const std::vector<Custo> &c) {
        std::printf("%-22s %8.0f  %8.0f %8.0f  %8.0f %8.0f   (phases:%s)\n", nome, porSegundo,
                    medCusto(c, [](const Custo &x) { return x.cpuServidor; }),
                    medCusto(c, [](const Custo &x) { return x.cpuJogadores; }),
                    medCusto(c, [](const Custo &x) { return x.chamadasServidor; }),
                    medCusto(c, [](const Custo &x) { return x.chamadasJogadores; }), lista(fases).c_str());
    };
    const double maosTeto = mediana(tetoPorFase), maosBots = mediana(botsPorFase), rMaos = mediana(razoes);
    std::printf("hands per second, %d phases of %.1f s each, taken in turn (medians; ratio within each pair):\n",
                fases, segundosPorFase);
    std::printf("                        hands/s  CPU us per hand   syscalls per hand\n");
    std::printf("                                   server  players    server  players\n");
    linhaCusto("plain-socket table", maosTeto, tetoPorFase, custoTeto);
    linhaCusto("four velcaBot --delay 0", maosBots, botsPorFase, custoBots);
    std::printf("bots / plain-socket     %8.2f  (target %.3f = %.0f/%.0f)\n", rMaos, kMetaMaos, kMetaMaosBots,
                kMetaMaosTeto);
    std::printf("headless server memory: VmRSS %.1f MB at a full table (relay run), %.1f MB with the bots; "
                "VmHWM %.1f MB and %.1f MB\n",
                rssMesa / 1024.0, rssBots / 1024.0, hwmRelay / 1024.0, hwmBots / 1024.0);

    fim(0);
    if (fumaca)
        return 0;
    const bool metas = rp50 <= 1.15 && rp99 <= 1.5 && rCpu <= 1.3
                       && (!cServidor.tracepoint() || chS <= 8.0) && std::max(rssMesa, rssBots) <= 12 * 1024
                       && rMaos >= kMetaMaos;
    std::printf("targets %s\n", metas ? "met" : "missed");
    return metas ? 0 : 2;
}
