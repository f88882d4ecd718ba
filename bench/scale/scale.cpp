// Many tables in one headless server process, at a human pace. For each N the bench starts
// "velcaOnlineServer --headless --tables N", seats four raw players at each table (all in this
// process, shared out to a few client threads with an epoll loop each), and lets each table play one legal card every
// 0.7 s for a fixed window, tables staggered over the interval. It reports the server's CPU (in
// cores, over the window), its resident memory, and the relay time of a play to the four players
// of its table (p50, p99).
//
//   bench_scale [--tables 10,100,1000] [--seconds S] [--pace MS] [--threads T] [--server PATH] [--smoke]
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
#include <poll.h>
#include <queue>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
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
    int64_t ultimaChegada = 0;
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

// One client thread: its share of the tables, with an epoll loop of its own over their
// connections, so that the players' side keeps up with the server at any N. A relay's time is
// taken as each of the four copies is read, not when the loop comes round to it.
struct Fio
{
    std::vector<MesaEmJogo *> mesas;
    std::vector<int64_t> tempos;
    int perdidas = 0;

    void roda(int64_t ritmo, int64_t fim)
    {
        const int ep = ::epoll_create1(0);
        for (size_t t = 0; t < mesas.size(); ++t) {
            for (int s = 1; s <= 4; ++s) {
                const int fd = mesas[t]->mesa.porAssento(s).fd;
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
                epoll_event ev = {};
                ev.events = EPOLLIN;
                ev.data.u64 = (uint64_t(t) << 3) | uint64_t(s);
                ::epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev);
            }
        }
        // The tables waiting for their next play, soonest first.
        using Vez = std::pair<int64_t, size_t>;
        std::priority_queue<Vez, std::vector<Vez>, std::greater<Vez>> fila;
        for (size_t t = 0; t < mesas.size(); ++t)
            fila.push({mesas[t]->proxima, t});
        std::vector<epoll_event> eventos(256);
        char tmp[65536];
        for (;;) {
            int64_t agora = agoraNs();
            if (agora >= fim)
                break;
            while (!fila.empty() && fila.top().first <= agora) {
                MesaEmJogo &m = *mesas[fila.top().second];
                fila.pop();
                if (!m.mesa.proximaJogada(m.assento, m.jogada))
                    continue;   // the hand is over: the table rests for the rest of the window
                m.viu = {};
                m.aCaminho = true;
                m.inicio = agoraNs();
                enviaTudo(m.mesa.porAssento(m.assento).fd, m.jogada);
            }
            int64_t espera = 100000000;
            if (!fila.empty())
                espera = std::min(espera, fila.top().first - agoraNs());
            espera = std::min(espera, fim - agoraNs());
            const int ms = int(std::max<int64_t>(0, (espera + 999999) / 1000000));
            const int k = ::epoll_wait(ep, eventos.data(), int(eventos.size()), ms);
            for (int i = 0; i < k; ++i) {
                const uint64_t d = eventos[size_t(i)].data.u64;
                const size_t t = size_t(d >> 3);
                MesaEmJogo &m = *mesas[t];
                const int s = int(d & 7);
                Conexao &cx = m.mesa.porAssento(s);
                for (;;) {
                    const ssize_t n = ::recv(cx.fd, tmp, sizeof tmp, MSG_DONTWAIT);
                    if (n <= 0)
                        break;
                    const int64_t chegou = agoraNs();
                    cx.buffer.append(tmp, size_t(n));
                    if (m.aCaminho && !m.viu[s]
                        && cx.buffer.find(Mesa::relay(s, m.assento, m.jogada)) != std::string::npos) {
                        m.viu[s] = true;
                        m.ultimaChegada = chegou;
                    }
                }
                if (m.aCaminho && m.viu[1] && m.viu[2] && m.viu[3] && m.viu[4]) {
                    tempos.push_back(m.ultimaChegada - m.inicio);
                    m.aCaminho = false;
                    if (!m.mesa.confirmaJogada(m.assento, m.jogada, 0))
                        ++perdidas;
                    m.proxima += ritmo;
                    fila.push({m.proxima, t});
                }
            }
        }
        ::close(ep);
    }
};

bool roda(const std::string &binServidor, int n, int segundos, int ritmoMs, int nFios, Figura &f)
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

    // Tables are staggered over the interval and dealt out to the threads in turn.
    const int64_t ritmo = int64_t(ritmoMs) * 1000000;
    std::vector<Fio> fios(size_t(std::max(1, std::min(nFios, n))));
    Contadores c(servidor);
    const int64_t comeco = agoraNs();
    for (size_t t = 0; t < mesas.size(); ++t) {
        mesas[t]->proxima = comeco + ritmo * int64_t(t) / int64_t(mesas.size());
        fios[t % fios.size()].mesas.push_back(mesas[t].get());
    }
    const int64_t fim = comeco + int64_t(segundos) * 1000000000;
    const int64_t cpu0 = c.cpuNs();
    std::vector<std::thread> threads;
    for (Fio &fio : fios)
        threads.emplace_back([&fio, ritmo, fim] { fio.roda(ritmo, fim); });
    while (agoraNs() < fim) {
        pollfd p = {log, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0)
            drenaLog(log);
    }
    for (std::thread &th : threads)
        th.join();
    const int64_t duracao = agoraNs() - comeco;
    const int64_t cpu = c.cpuNs() - cpu0;
    std::vector<int64_t> tempos;
    for (const Fio &fio : fios) {
        tempos.insert(tempos.end(), fio.tempos.begin(), fio.tempos.end());
        f.perdidas += fio.perdidas;
    }
    for (auto &m : mesas)
        if (m->aCaminho)
            ++f.aCaminho;
    f.rss = c.memoria("VmRSS:");
    f.nucleos = double(cpu) / double(duracao);
    f.jogadas = int(tempos.size());
    f.cpuPorJogada = f.jogadas ? cpu / 1000.0 / f.jogadas : 0;
    f.relay = percentis(tempos);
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
    int segundos = 20, ritmoMs = 700, nFios = 2;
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
        else if (a == "--threads" && temValor)
            nFios = std::max(1, std::atoi(argv[++i]));
        else if (a == "--server" && temValor)
            binServidor = argv[++i];
        else if (a == "--smoke")
            fumaca = true;
        else {
            std::fprintf(stderr, "usage: bench_scale [--tables 10,100,1000] [--seconds S] [--pace MS] [--threads T] [--server PATH] [--smoke]\n");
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

    std::printf("server: %s; one play every %d ms per table, %d s per N, %d client threads\n",
                binServidor.c_str(), ritmoMs, segundos, nFios);
    std::printf("  tables   plays  server cores  CPU us/play    RSS MB   relay p50 us   relay p99 us   lost  unfinished\n");
    Figura ultima;
    for (const int n : ns) {
        Figura f;
        if (!roda(binServidor, n, segundos, ritmoMs, nFios, f))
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
