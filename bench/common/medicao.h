#pragma once

// Pieces shared by the network benchmarks: plain blocking loopback sockets, a table of four raw
// players that plays legal cards, counters of another process read from /proc (CPU time, memory)
// and from the kernel's syscall tracepoint, and percentiles. POSIX only; benchmarks are not part
// of any program.

#include "regras/regras.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace medicao {

int64_t agoraNs();

// A listening socket on 127.0.0.1 with a port chosen by the system.
int escuta(uint16_t &porta);
// A blocking connection to 127.0.0.1:porta with TCP_NODELAY; -1 on failure.
int conecta(uint16_t porta);
bool enviaTudo(int fd, const char *dados, size_t n);
bool enviaTudo(int fd, const std::string &dados);

// A connection with what has arrived and not been taken yet.
struct Conexao
{
    int fd = -1;
    std::string buffer;
    // Reads until the buffer holds esperado, then drops everything up to its end. False after
    // esperaMs without it, or when the connection closes.
    bool ateVer(const std::string &esperado, int esperaMs = 5000);
    // Takes the first whole command (up to ";"), waiting for it.
    bool comando(std::string &saida, int esperaMs = 5000);
    // Reads whatever is there now without waiting.
    void drena();
};

// Waits until every connection given has seen its expected text, reading them in whatever order
// the data arrives (a fixed order would time a server's order of writes as much as its speed).
// Connections with a null pointer are skipped. False after esperaMs, or when one closes.
bool ateVerTodos(const std::array<Conexao *, 5> &conexoes, const std::array<std::string, 5> &esperados,
                 int esperaMs = 5000);

// Four raw players at one table of the real server. They sit as the worked example does (teams 1,
// 2, 1, 2 at seats 3, 2, 1, 4), acknowledge the deal, and then play a whole hand of legal cards,
// one play at a time on request, keeping the hands and the trick in absolute seats.
class Mesa
{
public:
    bool senta(uint16_t porta, const char *prefixoNome = "");
    // Acknowledges the deal everybody has received and reads the start of the hand.
    bool comecaMao();
    // The next play: which seat plays and the command it sends. False when the hand is over.
    bool proximaJogada(int &assento, std::string &comando);
    // The relay each seat must receive for a play by assento.
    static std::string relay(int receptor, int emissor, const std::string &comando);
    // Waits until all four have the relay of the play, and records it on the table.
    bool confirmaJogada(int assento, const std::string &comando, int esperaMs = 5000);
    // The leader asks for the next deal; every seat reads its DK.
    bool novaMao();

    Conexao &porAssento(int s) { return m_conexoes[s]; }
    // A seat whose connection someone else reads: its relays are not waited for (0: none).
    void setSemLeitura(int s) { m_semLeitura = s; }
    int vazas() const { return m_vazas; }

private:
    bool leDeal(int s);

    std::array<Conexao, 5> m_conexoes;    // by absolute seat
    std::array<std::array<regras::Carta, 10>, 5> m_maos {};
    std::array<std::array<bool, 10>, 5> m_jogou {};
    std::array<int, 5> m_dealer {};
    int m_trunfo = 0;
    int m_vez = 0;
    int m_saida = 0;
    int m_naMesa = 0;
    std::array<regras::Carta, 5> m_mesa {};
    int m_vazas = 0;
    int m_lider = 0;
    int m_semLeitura = 0;
};

// Counters of one process, all threads: CPU time from schedstat, system calls from the kernel's
// raw_syscalls tracepoint when the kernel lets us count it (as root, or a low
// perf_event_paranoid), otherwise the read- and write-type calls from /proc/PID/io.
class Contadores
{
public:
    explicit Contadores(pid_t pid);
    ~Contadores();
    Contadores(const Contadores &) = delete;
    Contadores &operator=(const Contadores &) = delete;

    int64_t cpuNs() const;
    int64_t chamadas() const;
    bool tracepoint() const { return !m_fds.empty(); }
    // VmRSS / VmHWM in kB.
    long memoria(const char *campo) const;

private:
    pid_t m_pid;
    std::vector<int> m_fds;
};

long memoriaDe(pid_t pid, const char *campo);

struct Percentis
{
    double p50 = 0;
    double p99 = 0;
};
Percentis percentis(std::vector<int64_t> v);   // in microseconds
double mediana(std::vector<double> v);

// Starts a program with its standard output on a pipe; returns the pid, fills the read end.
pid_t inicia(const std::vector<std::string> &argv, int &saida, bool silencioso = false);
// Reads the "Porta: N" line of a headless server's log.
uint16_t portaDoLog(int saida, int esperaMs = 10000);
void encerra(pid_t pid);

// The folder of the running benchmark, where the programs it starts are built too.
std::string pastaDoPrograma(const char *argv0);
// Writes "bench: what" to standard error; returns 1, the exit code of a benchmark that broke.
int falha(const char *bench, const char *oque);

} // namespace medicao
