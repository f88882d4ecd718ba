// The table server under a chat flood, measured from outside on the headless program.
//
// 1. Memory: one seated peer floods chat as fast as the server takes it and never reads; three
//    others read. The server's peak resident memory (VmHWM) during the flood, and its resident
//    memory once everybody has left, against its idle figure.
// 2. Latency: four players play legal cards of whole hands; the time for a play by one honest
//    player to reach its sender and the honest player across the table (p50, p99). Quiet rounds
//    and flooded rounds of whole hands alternate (the first hand, a warm-up, is not counted); in a
//    flooded round the fourth seat floods chat unthrottled from a thread of its own, with blocking
//    writes, and never reads; it still plays its cards in turn, behind its own chat. Each round
//    is reported, and the median of each kind's p50 and p99 over its rounds; flooded/quiet of
//    those medians is the figure, the target at most 2.
//    Before each timed play the player waits a random 0 to P ms (--pause-ms, 20 by default, the
//    same in both kinds), as people do: without it every timed play would follow the flooding
//    seat's own play by microseconds, and so meet the burst of flood that the same read releases
//    (the server's next read of it, the flooder woken to write more), which no real player times
//    itself to. --pause-ms 0 plays back to back.
//    The flooding seat's own plays come through slowly, behind its backlog (half a second each),
//    and the table waits idle for them: the play after such a wait pays for waking a machine that
//    has gone idle, flood or no flood. So each quiet round follows a flooded one, and in it seat 4
//    takes as long before each play as its plays took to come through in that flooded round (the
//    median), so that both kinds keep the same rhythm and differ only in the flood. --quick-quiet
//    lets seat 4 play at once in quiet rounds, as before.
//
//   bench_flood [--seconds S] [--rounds N] [--hands H] [--pause-ms P] [--quick-quiet] [--server PATH] [--smoke]
//
// Exit code 2 when a latency ratio passes 2, a play is lost, or memory after the flood stays more
// than 1 MB above idle; --smoke runs briefly and fails only when something does not work.

#include "bench/common/medicao.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <memory>
#include <mutex>
#include <random>
#include <sys/time.h>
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

// A seat that floods chat while it plays, from a thread of its own: blocking writes of many chat
// lines at once, as fast as the connection takes them, with the table's play for this seat put in
// between two lines when there is one. It never reads while it floods: what the server sends it
// piles up in the kernel (the chat limiter relays a few lines a second), and the table reads it
// through once the flood has stopped. Its own cost stays small: a write per few kilobytes, asleep
// in the kernel the rest of the time.
class Inundador
{
public:
    Inundador(int fd, std::atomic<long long> &linhas) : m_fd(fd), m_linhas(linhas)
    {
        // The server reads a flooding connection at a bounded rate, so this seat's own plays wait
        // behind whatever chat it has queued: keep that queue short, or the hand could not go on.
        const int fila = 16 * 1024;
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &fila, sizeof fila);
        // A blocked write comes back now and then to see whether to stop or to put a play in.
        const timeval volta = {0, 20000};
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &volta, sizeof volta);
        m_linha = std::thread([this] { roda(); });
    }
    ~Inundador()
    {
        m_parar = true;
        m_linha.join();
        const timeval semLimite = {0, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &semLimite, sizeof semLimite);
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
        for (int i = 0; i < 64; ++i)
            rajada += linhaChat;
        std::string pendente;
        size_t feito = 0;
        while (!m_parar.load()) {
            if (feito == pendente.size()) {
                std::lock_guard<std::mutex> trava(m_trava);
                pendente = m_jogada + rajada;
                m_jogada.clear();
                feito = 0;
                m_linhas += 64;
            } else if (feito > 0) {
                // A play waiting goes right after the chat line being written.
                std::lock_guard<std::mutex> trava(m_trava);
                if (!m_jogada.empty()) {
                    const size_t fimLinha = pendente.find(';', feito - 1);
                    const size_t corte = fimLinha == std::string::npos ? pendente.size() : fimLinha + 1;
                    m_linhas -= std::count(pendente.begin() + corte, pendente.end(), ';');
                    pendente.resize(corte);
                    pendente += m_jogada;
                    m_jogada.clear();
                }
            }
            const ssize_t n = ::send(m_fd, pendente.data() + feito, pendente.size() - feito, MSG_NOSIGNAL);
            if (n > 0)
                feito += size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return;
        }
        // The line being written is finished, and a play still waiting goes out, before the flood
        // stops: the table goes on on this connection.
        std::lock_guard<std::mutex> trava(m_trava);
        pendente += m_jogada;
        m_jogada.clear();
        while (feito < pendente.size()) {
            const ssize_t n = ::send(m_fd, pendente.data() + feito, pendente.size() - feito, MSG_NOSIGNAL);
            if (n > 0)
                feito += size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return;
        }
    }

    int m_fd;
    std::atomic<long long> &m_linhas;
    std::atomic<bool> m_parar {false};
    std::mutex m_trava;
    std::string m_jogada;
    std::thread m_linha;
};

// One round: whole hands, quiet or flooded, and what was seen in it.
struct Rodada
{
    bool inundada = false;
    std::vector<int64_t> tempos;
    int perdidas = 0;
    long long linhas = 0;
    double segundos = 0;
    double cpuServidor = 0;   // the server's CPU time over the round's wall time
    std::vector<int64_t> vezDoQuarto;   // ns from seat 4's turn until its play reached the table
    int64_t ritmoQuarto = 0;            // ns seat 4 waited before each play (quiet rounds)
    Percentis p;
};

// Plays maos whole hands; times the plays of the honest seats 1 and 3 until both have the relay.
// In a flooded round seat 4 floods chat from the moment its hand starts until its last trick, and
// nobody reads that seat meanwhile.
bool joga(Mesa &mesa, int maos, Rodada &r, int esperaMs, const Contadores &servidor, int pausaMaxUs,
          std::minstd_rand &sorteio)
{
    std::atomic<long long> linhas {0};
    const int64_t inicio = agoraNs(), cpuInicio = servidor.cpuNs();
    for (int m = 0; m < maos; ++m) {
        if (mesa.vazas() == 10 && !mesa.novaMao())
            return false;
        if (!mesa.comecaMao())
            return false;
        std::unique_ptr<Inundador> inundador;
        if (r.inundada) {
            mesa.setSemLeitura(4);
            inundador = std::make_unique<Inundador>(mesa.porAssento(4).fd, linhas);
        }
        int assento;
        std::string jogada;
        while (mesa.proximaJogada(assento, jogada)) {
            // A timed play waits a random while first, as a person thinks before playing: it comes at
            // any moment of the flood's rhythm, not right behind the flooding seat's own play (whose
            // relay leaves the server with a read of the flood, and wakes the flooder).
            if (pausaMaxUs > 0 && (assento == 1 || assento == 3))
                ::usleep(useconds_t(sorteio() % uint32_t(pausaMaxUs)));
            if (assento == 4 && !inundador && r.ritmoQuarto > 0)
                ::usleep(useconds_t(r.ritmoQuarto / 1000));
            const int64_t t = agoraNs();
            if (assento == 4 && inundador)
                inundador->joga(jogada);
            else if (!enviaTudo(mesa.porAssento(assento).fd, jogada))
                return false;
            if (assento == 1 || assento == 3) {
                // Both relays are awaited at once, in whatever order they come.
                const int parceiro = assento == 1 ? 3 : 1;
                std::array<Conexao *, 5> quem {};
                std::array<std::string, 5> oque;
                for (const int s : {assento, parceiro}) {
                    quem[size_t(s)] = &mesa.porAssento(s);
                    oque[size_t(s)] = Mesa::relay(s, assento, jogada);
                }
                if (!ateVerTodos(quem, oque, esperaMs)) {
                    ++r.perdidas;
                    return false;   // the table's state is lost with the play
                }
                r.tempos.push_back(agoraNs() - t);
                // Put the two relays back so that the table records the play with the others.
                mesa.porAssento(assento).buffer.insert(0, Mesa::relay(assento, assento, jogada));
                mesa.porAssento(parceiro).buffer.insert(0, Mesa::relay(parceiro, assento, jogada));
            }
            if (!mesa.confirmaJogada(assento, jogada, esperaMs))
                return false;
            if (assento == 4 && inundador)
                r.vezDoQuarto.push_back(agoraNs() - t);
        }
        inundador.reset();
        mesa.setSemLeitura(0);
        if (mesa.vazas() != 10)
            return false;
    }
    r.segundos = (agoraNs() - inicio) / 1e9;
    r.cpuServidor = (servidor.cpuNs() - cpuInicio) / 1e9 / r.segundos;
    r.linhas = linhas.load();
    r.p = percentis(r.tempos);
    return true;
}

std::string cargaMedia()
{
    std::string s;
    if (FILE *f = std::fopen("/proc/loadavg", "r")) {
        char linha[128] = {};
        if (std::fgets(linha, sizeof linha, f))
            s = linha;
        std::fclose(f);
    }
    const size_t fim = s.find(' ', s.find(' ', s.find(' ') + 1) + 1);
    return s.substr(0, fim);
}

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    int segundos = 10, rodadas = 6, maos = 2, pausaMs = 20;
    bool fumaca = false, quietoRapido = false;
    std::string binServidor = pastaDoPrograma(argv[0]) + "/velcaOnlineServer";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool temValor = i + 1 < argc;
        if (a == "--seconds" && temValor)
            segundos = std::max(1, std::atoi(argv[++i]));
        else if (a == "--rounds" && temValor)
            rodadas = std::max(1, std::atoi(argv[++i]));
        else if (a == "--hands" && temValor)
            maos = std::max(1, std::atoi(argv[++i]));
        else if (a == "--pause-ms" && temValor)
            pausaMs = std::max(0, std::atoi(argv[++i]));
        else if (a == "--server" && temValor)
            binServidor = argv[++i];
        else if (a == "--quick-quiet")
            quietoRapido = true;
        else if (a == "--smoke")
            fumaca = true;
        else {
            std::fprintf(stderr, "usage: bench_flood [--seconds S] [--rounds N] [--hands H] [--pause-ms P] [--quick-quiet] [--server PATH] [--smoke]\n");
            return 2;
        }
    }
    if (fumaca) {
        segundos = 1;
        rodadas = 1;
        maos = 1;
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

    // 2. Latency of plays between honest players: quiet and flooded rounds in turn, so that both
    //    kinds meet the same state of the machine; the median of each kind's rounds is the figure.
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
    const Contadores cpu(servidor2);
    Rodada aquecimento;
    std::minstd_rand sorteio(12336);
    if (!joga(mesa, 1, aquecimento, 5000, cpu, 0, sorteio)) {
        encerra(servidor2);
        return falha("bench_flood", "the first hand did not finish");
    }
    std::printf("plays by two honest partners, timed until both have the relay; %d flooded and %d quiet "
                "rounds of %d hand(s) in turn, seat 4 flooding chat unthrottled and never reading during "
                "its rounds, a random pause of up to %d ms before each timed play, %s (load average "
                "before: %s):\n",
                rodadas, rodadas, maos, pausaMs,
                quietoRapido ? "seat 4 playing at once in quiet rounds"
                             : "seat 4 in each quiet round as slow as its plays came through in the flooded one before",
                cargaMedia().c_str());
    std::vector<Rodada> feitas;
    bool ok = true;
    int64_t ritmo = 0;
    for (int k = 0; k < 2 * rodadas && ok; ++k) {
        Rodada r;
        r.inundada = k % 2 == 0;
        r.ritmoQuarto = r.inundada || quietoRapido ? 0 : ritmo;
        // A smoke run may meet a slow build on a busy machine: it waits longer, and judges nothing.
        ok = joga(mesa, maos, r, fumaca ? 20000 : r.inundada ? 3000 : 5000, cpu, pausaMs * 1000, sorteio);
        if (!ok && r.perdidas == 0 && r.tempos.empty())
            break;
        r.p = percentis(r.tempos);
        std::printf("  round %2d %-7s %3d plays  p50 %8.1f us  p99 %8.1f us  %5.1f s  server CPU %3.0f%%",
                    k + 1, r.inundada ? "flooded" : "quiet", int(r.tempos.size()), r.p.p50, r.p.p99,
                    r.segundos, 100 * r.cpuServidor);
        if (r.inundada) {
            ritmo = int64_t(mediana(std::vector<double>(r.vezDoQuarto.begin(), r.vezDoQuarto.end())));
            std::printf("  %lld chat lines, seat 4's plays through in %.0f ms", r.linhas, ritmo / 1e6);
        } else if (r.ritmoQuarto > 0) {
            std::printf("  seat 4 waits %.0f ms a play", r.ritmoQuarto / 1e6);
        }
        std::printf("\n");
        feitas.push_back(std::move(r));
    }
    encerra(servidor2);
    std::vector<double> q50, q99, f50, f99;
    std::vector<int64_t> todosQ, todosF;
    int perdidas = 0;
    for (const Rodada &r : feitas) {
        (r.inundada ? f50 : q50).push_back(r.p.p50);
        (r.inundada ? f99 : q99).push_back(r.p.p99);
        std::vector<int64_t> &todos = r.inundada ? todosF : todosQ;
        todos.insert(todos.end(), r.tempos.begin(), r.tempos.end());
        perdidas += r.perdidas;
    }
    const double mq50 = mediana(q50), mq99 = mediana(q99), mf50 = mediana(f50), mf99 = mediana(f99);
    std::printf("  median of rounds: quiet   p50 %8.1f us  p99 %8.1f us\n", mq50, mq99);
    std::printf("                    flooded p50 %8.1f us  p99 %8.1f us\n", mf50, mf99);
    const Percentis tq = percentis(todosQ), tf = percentis(todosF);
    std::printf("  all rounds together: quiet p50 %.1f us p99 %.1f us, flooded p50 %.1f us p99 %.1f us "
                "(p99 ratio %.2f)\n",
                tq.p50, tq.p99, tf.p50, tf.p99, tf.p99 / tq.p99);
    const double r50 = mf50 / mq50, r99 = mf99 / mq99;
    std::printf("  flooded / quiet p50 %.2f  p99 %.2f  (target: at most 2); %d plays lost after 3 s; "
                "load average after: %s\n",
                r50, r99, perdidas, cargaMedia().c_str());
    if (!ok)
        std::printf("  the table broke up (a connection was closed or a relay was lost)\n");
    if (fumaca)
        return ok ? 0 : 1;
    const bool metas = ok && perdidas == 0 && r50 <= 2 && r99 <= 2 && rssDepois - rssOcioso <= 1024;
    std::printf("targets %s\n", metas ? "met" : "missed");
    return metas ? 0 : 2;
}
