// The table server under a chat flood, measured from outside on the headless program.
//
// 1. Memory: one seated peer floods chat as fast as the server takes it and never reads; three
//    others read. The server's peak resident memory (VmHWM) during the flood, and its resident
//    memory once everybody has left, against its idle figure.
// 2. Latency: four players play legal cards of whole hands; the time for a play by one honest
//    player to reach its sender and the honest player across the table (p50, p99), first quiet,
//    then while the fourth seat floods chat unthrottled from a thread of its own (it still plays
//    its cards in turn and its echoes are read). The ratio flooded/quiet is the figure; the target
//    is at most 2.
//
//   bench_flood [--seconds S] [--plays N] [--server PATH] [--smoke]
//
// Exit code 2 when the latency ratio passes 2 or memory after the flood stays more than 1 MB
// above idle; --smoke runs briefly and fails only when something does not work.

#include "bench/common/medicao.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace medicao;

namespace {

const std::string linhaChat = "CH \"" + std::string(100, 'x') + "\";";

// Sends chat lines on fd until told to stop or the connection fails.
void inunda(int fd, const std::atomic<bool> &parar, std::atomic<long long> &linhas)
{
    std::string rajada;
    for (int i = 0; i < 64; ++i)
        rajada += linhaChat;
    while (!parar.load()) {
        if (!enviaTudo(fd, rajada))
            return;
        linhas += 64;
    }
}

// A seat that floods chat while it plays: its own thread sends chat as fast as the connection
// takes it, puts the table's play for this seat in between two chat lines when there is one, and
// reads and drops everything that comes back, so the flood is never slowed by its own echoes.
class Inundador
{
public:
    Inundador(int fd, std::atomic<long long> &linhas) : m_fd(fd), m_linhas(linhas)
    {
        // The server reads a flooding connection at a bounded rate, so this seat's own plays wait
        // behind whatever chat it has queued: keep that queue short, or the hand could not go on.
        const int fila = 16 * 1024;
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &fila, sizeof fila);
        m_linha = std::thread([this] { roda(); });
    }
    ~Inundador()
    {
        m_parar = true;
        m_linha.join();
    }
    void joga(const std::string &jogada)
    {
        std::lock_guard<std::mutex> trava(m_trava);
        m_jogada += jogada;
    }

private:
    void roda()
    {
        std::string rajada;
        for (int i = 0; i < 16; ++i)
            rajada += linhaChat;
        std::string pendente;
        size_t feito = 0;
        char lixo[65536];
        while (!m_parar.load()) {
            if (feito == pendente.size()) {
                std::lock_guard<std::mutex> trava(m_trava);
                pendente = m_jogada + rajada;
                m_jogada.clear();
                feito = 0;
                m_linhas += 16;
            }
            pollfd p = {m_fd, POLLIN | POLLOUT, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            if (p.revents & POLLIN)
                while (::recv(m_fd, lixo, sizeof lixo, MSG_DONTWAIT) > 0) {
                }
            if (p.revents & POLLOUT) {
                const ssize_t n = ::send(m_fd, pendente.data() + feito, pendente.size() - feito,
                                         MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0)
                    feito += size_t(n);
            }
            if (p.revents & (POLLHUP | POLLERR))
                return;
        }
        // What is left of the play goes out before the flood stops.
        std::lock_guard<std::mutex> trava(m_trava);
        enviaTudo(m_fd, pendente.substr(feito) + m_jogada);
    }

    int m_fd;
    std::atomic<long long> &m_linhas;
    std::atomic<bool> m_parar {false};
    std::mutex m_trava;
    std::string m_jogada;
    std::thread m_linha;
};

struct Latencias
{
    std::vector<int64_t> tempos;
    int perdidas = 0;
};

// Plays whole hands; times plays by the honest seats (1 and 3) until both have their relay. With
// linhas set, seat 4 floods chat during each hand (not while a deal is read).
bool joga(Mesa &mesa, int jogadas, Latencias &l, bool &maoEmJogo, int esperaMs,
          std::atomic<long long> *linhas = nullptr)
{
    int feitas = 0;
    std::unique_ptr<Inundador> inundador;
    while (feitas < jogadas) {
        if (!maoEmJogo) {
            inundador.reset();
            mesa.setSemLeitura(0);
            if (mesa.vazas() == 10 && !mesa.novaMao())
                return false;
            if (!mesa.comecaMao())
                return false;
            maoEmJogo = true;
            if (linhas) {
                mesa.setSemLeitura(4);
                inundador = std::make_unique<Inundador>(mesa.porAssento(4).fd, *linhas);
            }
        }
        int assento;
        std::string jogada;
        while (feitas < jogadas && mesa.proximaJogada(assento, jogada)) {
            const int64_t t = agoraNs();
            if (assento == 4 && inundador)
                inundador->joga(jogada);
            else if (!enviaTudo(mesa.porAssento(assento).fd, jogada))
                return false;
            if (assento == 1 || assento == 3) {
                const int parceiro = assento == 1 ? 3 : 1;
                const bool chegou = mesa.porAssento(assento).ateVer(Mesa::relay(assento, assento, jogada), esperaMs)
                                    && mesa.porAssento(parceiro).ateVer(Mesa::relay(parceiro, assento, jogada), esperaMs);
                if (!chegou) {
                    ++l.perdidas;
                    return true;   // the table's state is lost with the play: stop timing
                }
                l.tempos.push_back(agoraNs() - t);
                // Put the two relays back so that the table records the play with the others.
                mesa.porAssento(assento).buffer.insert(0, Mesa::relay(assento, assento, jogada));
                mesa.porAssento(parceiro).buffer.insert(0, Mesa::relay(parceiro, assento, jogada));
            }
            if (!mesa.confirmaJogada(assento, jogada, esperaMs))
                return false;
            ++feitas;
        }
        if (mesa.vazas() == 10)
            maoEmJogo = false;
    }
    inundador.reset();
    mesa.setSemLeitura(0);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    int segundos = 10, jogadas = 400;
    bool fumaca = false;
    std::string binServidor = pastaDoPrograma(argv[0]) + "/velcaOnlineServer";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == "--seconds" && temValor)
            segundos = std::max(1, std::atoi(argv[++i]));
        else if (a == "--plays" && temValor)
            jogadas = std::max(40, std::atoi(argv[++i]));
        else if (a == "--server" && temValor)
            binServidor = argv[++i];
        else if (a == "--smoke")
            fumaca = true;
        else {
            std::fprintf(stderr, "usage: bench_flood [--seconds S] [--plays N] [--server PATH] [--smoke]\n");
            return 2;
        }
    }
    if (fumaca) {
        segundos = 1;
        jogadas = 40;
    }

    // 1. Memory under a flood by a peer that never reads.
    int log1 = -1;
    const pid_t servidor1 = inicia({binServidor, "--headless", "--port", "0"}, log1);
    const uint16_t porta1 = portaDoLog(log1);
    if (porta1 == 0)
        return falha("bench_flood", "the headless server did not start");
    const long rssOcioso = memoriaDe(servidor1, "VmRSS:");
    std::vector<Conexao> leitores(3);
    const char *nomes[3] = {"Ana", "Bia", "Caio"};
    for (int k = 0; k < 3; ++k) {
        leitores[k].fd = conecta(porta1);
        if (leitores[k].fd < 0 || !leitores[k].ateVer("OK;"))
            return falha("bench_flood", "a player could not join");
        enviaTudo(leitores[k].fd, std::string("NM \"") + nomes[k] + "\" " + std::to_string(k % 2 + 1) + ";");
        if (!leitores[k].ateVer("\";"))
            return falha("bench_flood", "a player was not seated");
    }
    Conexao surdo;
    surdo.fd = conecta(porta1);
    const int pequeno = 4096;
    ::setsockopt(surdo.fd, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
    enviaTudo(surdo.fd, "NM \"Duda\" 2;");
    std::atomic<bool> parar {false};
    std::atomic<long long> linhas {0};
    std::thread inundador([&] { inunda(surdo.fd, parar, linhas); });
    long pico = 0;
    const int64_t fimInundacao = agoraNs() + int64_t(segundos) * 1000000000;
    while (agoraNs() < fimInundacao) {
        for (Conexao &c : leitores) {
            c.drena();
            c.buffer.clear();
        }
        pico = std::max(pico, memoriaDe(servidor1, "VmRSS:"));
        ::usleep(1000);
    }
    parar = true;
    ::shutdown(surdo.fd, SHUT_RDWR);
    inundador.join();
    const long hwm = memoriaDe(servidor1, "VmHWM:");
    ::close(surdo.fd);
    for (Conexao &c : leitores)
        ::close(c.fd);
    // The server hands freed heap back once connections have stopped closing for a while: read
    // its memory after that.
    long rssDepois = 0;
    for (int i = 0; i < 40; ++i) {
        ::usleep(100000);
        rssDepois = memoriaDe(servidor1, "VmRSS:");
    }
    encerra(servidor1);
    std::printf("server: %s\n", binServidor.c_str());
    std::printf("flood by a peer that never reads, %d s, %lld chat lines sent:\n", segundos, linhas.load());
    std::printf("  resident memory idle %.1f MB, peak %.1f MB (VmHWM %.1f MB), after everyone left %.1f MB\n",
                rssOcioso / 1024.0, pico / 1024.0, hwm / 1024.0, rssDepois / 1024.0);

    // 2. Latency of plays between honest players, quiet and during a flood.
    int log2 = -1;
    const pid_t servidor2 = inicia({binServidor, "--headless", "--port", "0"}, log2);
    const uint16_t porta2 = portaDoLog(log2);
    if (porta2 == 0)
        return falha("bench_flood", "the second headless server did not start");
    Mesa mesa;
    if (!mesa.senta(porta2)) {
        encerra(servidor2);
        return falha("bench_flood", "the players could not sit");
    }
    bool maoEmJogo = false;
    Latencias quieto, inundado;
    if (!joga(mesa, jogadas, quieto, maoEmJogo, 5000)) {
        encerra(servidor2);
        return falha("bench_flood", "the quiet hands did not finish");
    }
    linhas = 0;
    const int64_t inicio = agoraNs();
    const bool ok = joga(mesa, jogadas, inundado, maoEmJogo, 3000, &linhas);
    const double duracao = (agoraNs() - inicio) / 1e9;
    encerra(servidor2);
    const Percentis q = percentis(quieto.tempos), f = percentis(inundado.tempos);
    std::printf("plays between honest players (%d timed quiet, %d timed flooded in %.1f s, %lld chat lines by "
                "the flooder, %d plays lost after 3 s):\n",
                int(quieto.tempos.size()), int(inundado.tempos.size()), duracao, linhas.load(), inundado.perdidas);
    std::printf("  quiet   p50 %8.1f us  p99 %8.1f us\n", q.p50, q.p99);
    std::printf("  flooded p50 %8.1f us  p99 %8.1f us\n", f.p50, f.p99);
    const double r50 = f.p50 / q.p50, r99 = f.p99 / q.p99;
    std::printf("  flooded / quiet p50 %.2f  p99 %.2f  (target: at most 2)\n", r50, r99);
    if (!ok)
        std::printf("  the table broke up during the flood (a connection was closed or a relay was lost)\n");
    if (fumaca)
        return 0;
    const bool metas = ok && inundado.perdidas == 0 && r50 <= 2 && r99 <= 2 && rssDepois - rssOcioso <= 1024;
    std::printf("targets %s\n", metas ? "met" : "missed");
    return metas ? 0 : 2;
}
