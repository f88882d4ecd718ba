// Many tables in one headless server process, at a human pace. For each N the bench starts
// "velcaOnlineServer --headless --tables N", seats four raw players at each table (all in this
// process, one event loop over every connection), and lets each table play one legal card every
// 0.7 s for a fixed window, tables staggered over the interval. It reports the server's CPU (in
// cores, over the window), its resident memory, and the relay time of a play to the four players
// of its table (p50, p99).
//
//   bench_scale [--tables 10,100,1000] [--seconds S] [--pace MS] [--server PATH] [--smoke]
//
// Exit code 2 when the largest N misses the target: relay p99 under 5 ms and the server under half
// a core. --smoke runs two tables briefly and fails only when something does not work.

#include "bench/common/medicao.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace medicao;

namespace {

// Reads the server's log until every table has told its port ("Mesa i: Porta: P", or "Porta: P"
// for a single table). The ports come back by table, 1-based.
std::vector<uint16_t> lePortas(int log, int mesas, int esperaMs)
{
    std::vector<uint16_t> portas(size_t(mesas) + 1, 0);
    std::string texto;
    int achadas = 0;
    size_t lido = 0;
    const int64_t limite = agoraNs() + int64_t(esperaMs) * 1000000;
    char buf[65536];
    while (achadas < mesas && agoraNs() < limite) {
        const ssize_t n = ::read(log, buf, sizeof buf);
        if (n <= 0)
            break;
        texto.append(buf, size_t(n));
        size_t fim;
        while ((fim = texto.find('\n', lido)) != std::string::npos) {
            const std::string linha = texto.substr(lido, fim - lido);
            lido = fim + 1;
            const size_t p = linha.find("Porta: ");
            if (p == std::string::npos)
                continue;
            int mesa = 1;
            const size_t m = linha.find("Mesa ");
            if (m != std::string::npos && m < p)
                mesa = std::atoi(linha.c_str() + m + 5);
            if (mesa >= 1 && mesa <= mesas && portas[size_t(mesa)] == 0) {
                portas[size_t(mesa)] = uint16_t(std::atoi(linha.c_str() + p + 7));
                ++achadas;
            }
        }
    }
    return achadas == mesas ? portas : std::vector<uint16_t> {};
}

struct Figura
{
    int mesas = 0;
    double nucleos = 0;
    double cpuPorJogada = 0;   // microseconds
    long rss = 0;
    Percentis relay;
    int jogadas = 0;
    int perdidas = 0;   // relayed, but not as the table expected
    int aCaminho = 0;   // still on their way when the window closed
};

// One table of the run: its players, the play on its way and when the next one is due.
struct MesaEmJogo
{
    Mesa mesa;
    int assento = 0;
    std::string jogada;
    int64_t inicio = 0;
    std::array<bool, 5> viu {};
    bool aCaminho = false;
    int64_t proxima = 0;
};

void drenaLog(int log)
{
    char buf[65536];
    while (::read(log, buf, sizeof buf) > 0) {
    }
}

bool roda(const std::string &binServidor, int n, int segundos, int ritmoMs, Figura &f)
{
    f.mesas = n;
    int log = -1;
    const pid_t servidor = inicia({binServidor, "--headless", "--port", "0", "--tables", std::to_string(n)}, log);
    const std::vector<uint16_t> portas = lePortas(log, n, 60000);
    if (portas.empty()) {
        encerra(servidor);
        return false;
    }
    // From here the log is only drained, so that the server never waits on a full pipe.
    ::fcntl(log, F_SETFL, ::fcntl(log, F_GETFL) | O_NONBLOCK);

    std::vector<std::unique_ptr<MesaEmJogo>> mesas;
    for (int t = 1; t <= n; ++t) {
        auto m = std::make_unique<MesaEmJogo>();
        if (!m->mesa.senta(portas[size_t(t)]) || !m->mesa.comecaMao()) {
            encerra(servidor);
            return false;
        }
        mesas.push_back(std::move(m));
        if (t % 50 == 0)
            drenaLog(log);
    }
    drenaLog(log);

    const int ep = ::epoll_create1(0);
    epoll_event ev = {};
    ev.events = EPOLLIN;
    ev.data.u64 = ~uint64_t(0);
    ::epoll_ctl(ep, EPOLL_CTL_ADD, log, &ev);
    for (size_t t = 0; t < mesas.size(); ++t) {
        for (int s = 1; s <= 4; ++s) {
            const int fd = mesas[t]->mesa.porAssento(s).fd;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ev.data.u64 = (uint64_t(t) << 3) | uint64_t(s);
            ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
        }
    }

    Contadores c(servidor);
    const int64_t ritmo = int64_t(ritmoMs) * 1000000;
    const int64_t comeco = agoraNs();
    for (size_t t = 0; t < mesas.size(); ++t)
        mesas[t]->proxima = comeco + ritmo * int64_t(t) / int64_t(mesas.size());
    const int64_t fim = comeco + int64_t(segundos) * 1000000000;
    const int64_t cpu0 = c.cpuNs();
    std::vector<int64_t> tempos;
    std::vector<epoll_event> eventos(1024);
    for (;;) {
        const int64_t agora = agoraNs();
        if (agora >= fim)
            break;
        int64_t proxima = fim;
        for (auto &m : mesas) {
            if (!m->aCaminho && m->proxima <= agora) {
                if (!m->mesa.proximaJogada(m->assento, m->jogada)) {
                    m->proxima = fim;   // the hand is over: this table rests for the rest of the window
                    continue;
                }
                m->inicio = agoraNs();
                m->viu = {};
                m->aCaminho = true;
                m->proxima += ritmo;
                enviaTudo(m->mesa.porAssento(m->assento).fd, m->jogada);
            }
            if (!m->aCaminho)
                proxima = std::min(proxima, m->proxima);
        }
        const int espera = int(std::max<int64_t>(0, (proxima - agoraNs()) / 1000000));
        const int k = ::epoll_wait(ep, eventos.data(), int(eventos.size()), std::min(espera, 100));
        for (int i = 0; i < k; ++i) {
            const uint64_t d = eventos[size_t(i)].data.u64;
            if (d == ~uint64_t(0)) {
                drenaLog(log);
                continue;
            }
            MesaEmJogo &m = *mesas[size_t(d >> 3)];
            const int s = int(d & 7);
            Conexao &cx = m.mesa.porAssento(s);
            cx.drena();
            if (!m.aCaminho || m.viu[s])
                continue;
            if (cx.buffer.find(Mesa::relay(s, m.assento, m.jogada)) != std::string::npos)
                m.viu[s] = true;
            if (m.viu[1] && m.viu[2] && m.viu[3] && m.viu[4]) {
                tempos.push_back(agoraNs() - m.inicio);
                m.aCaminho = false;
                if (!m.mesa.confirmaJogada(m.assento, m.jogada, 0))
                    ++f.perdidas;
            }
        }
    }
    const int64_t duracao = agoraNs() - comeco;
    const int64_t cpu = c.cpuNs() - cpu0;
    for (auto &m : mesas)
        if (m->aCaminho)
            ++f.aCaminho;
    f.rss = c.memoria("VmRSS:");
    f.nucleos = double(cpu) / double(duracao);
    f.jogadas = int(tempos.size());
    f.cpuPorJogada = f.jogadas ? cpu / 1000.0 / f.jogadas : 0;
    f.relay = percentis(tempos);
    ::close(ep);
    for (auto &m : mesas)
        for (int s = 1; s <= 4; ++s)
            ::close(m->mesa.porAssento(s).fd);
    encerra(servidor);
    ::close(log);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    std::vector<int> ns {10, 100, 1000};
    int segundos = 20, ritmoMs = 700;
    bool fumaca = false;
    std::string binServidor = pastaDoPrograma(argv[0]) + "/velcaOnlineServer";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == "--tables" && temValor) {
            ns.clear();
            for (const char *p = argv[++i]; *p;) {
                ns.push_back(std::max(1, std::atoi(p)));
                while (*p && *p != ',')
                    ++p;
                if (*p == ',')
                    ++p;
            }
        } else if (a == "--seconds" && temValor)
            segundos = std::max(1, std::atoi(argv[++i]));
        else if (a == "--pace" && temValor)
            ritmoMs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--server" && temValor)
            binServidor = argv[++i];
        else if (a == "--smoke")
            fumaca = true;
        else {
            std::fprintf(stderr, "usage: bench_scale [--tables 10,100,1000] [--seconds S] [--pace MS] [--server PATH] [--smoke]\n");
            return 2;
        }
    }
    if (fumaca) {
        ns = {2};
        segundos = 2;
    }
    // Four connections per table live in this process.
    rlimit r;
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0) {
        r.rlim_cur = r.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &r);
    }

    std::printf("server: %s; one play every %d ms per table, %d s per N\n", binServidor.c_str(), ritmoMs, segundos);
    std::printf("  tables   plays  server cores  CPU us/play    RSS MB   relay p50 us   relay p99 us   lost  unfinished\n");
    Figura ultima;
    for (const int n : ns) {
        Figura f;
        if (!roda(binServidor, n, segundos, ritmoMs, f))
            return falha("bench_scale", "the tables could not be set up");
        std::printf("  %6d  %6d  %12.3f  %11.1f  %8.1f   %12.1f   %12.1f   %4d  %10d\n", f.mesas, f.jogadas,
                    f.nucleos, f.cpuPorJogada, f.rss / 1024.0, f.relay.p50, f.relay.p99, f.perdidas, f.aCaminho);
        std::fflush(stdout);
        ultima = f;
    }
    if (ultima.jogadas == 0)
        return falha("bench_scale", "no play was relayed");
    if (fumaca)
        return 0;
    const bool metas = ultima.relay.p99 < 5000 && ultima.nucleos < 0.5 && ultima.perdidas == 0;
    std::printf("targets (largest N: p99 < 5 ms, under half a core) %s\n", metas ? "met" : "missed");
    return metas ? 0 : 2;
}
