/*
 * Helpers for the network benchmarks: loopback sockets with deadline-bound reads, a four-seat raw
 * table that follows the server's deal and play protocol, counters of another process, simple
 * statistics, and starting and stopping servers. Each Conexao keeps unread bytes in its buffer,
 * which ateVer, comando, drena and ateVerTodos all consume from. So text read while waiting for
 * one thing stays there for the next call. A Mesa must be used in order: senta, then comecaMao,
 * then proximaJogada and confirmaJogada until the hand is over, then novaMao followed by comecaMao
 * again.
 */
#include "medicao.h"

#include "protocol/assentos.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace medicao {

// Monotonic time, so deadlines are not moved by wall-clock changes.
int64_t agoraNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Binds port 0 on loopback so the system chooses a free port, which getsockname writes back into
// porta. A backlog of 4096 lets bursts of connections queue.
int escuta(uint16_t &porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int um = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 4096) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n);
    porta = ntohs(a.sin_port);
    return fd;
}

int conecta(uint16_t porta)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(porta);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Without TCP_NODELAY, small commands could wait for Nagle coalescing and add latency to every
    // play.
    const int um = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
    return fd;
}

// Loops over partial sends and retries on EINTR. MSG_NOSIGNAL turns a closed peer into a false
// return instead of SIGPIPE.
bool enviaTudo(int fd, const char *dados, size_t n)
{
    size_t feito = 0;
    while (feito < n) {
        const ssize_t w = ::send(fd, dados + feito, n - feito, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        feito += size_t(w);
    }
    return true;
}

bool enviaTudo(int fd, const std::string &dados)
{
    return enviaTudo(fd, dados.data(), dados.size());
}

namespace {
// Appends the result of one read of up to 64 KiB that arrives before the deadline. Poll waits at
// most 1000 ms at a time, so the deadline is checked again at least once a second. Because the
// division truncates toward zero, false comes only once the deadline is a full millisecond past.
bool leAlgo(int fd, std::string &buffer, int64_t limiteNs)
{
    for (;;) {
        const int64_t resta = (limiteNs - agoraNs()) / 1000000;
        if (resta < 0)
            return false;
        pollfd p = {fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(std::min<int64_t>(resta, 1000)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            continue;
        char tmp[65536];
        const ssize_t n = ::read(fd, tmp, sizeof tmp);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of zero bytes means the peer closed.
        if (n <= 0)
            return false;
        buffer.append(tmp, size_t(n));
        return true;
    }
}
} // namespace

// Bytes after the match stay buffered: a buffer holding "x OK;DK 1" that waits for "OK;" keeps "DK
// 1".
bool Conexao::ateVer(const std::string &esperado, int esperaMs)
{
    const int64_t limite = agoraNs() + int64_t(esperaMs) * 1000000;
    size_t pos;
    while ((pos = buffer.find(esperado)) == std::string::npos)
        if (!leAlgo(fd, buffer, limite))
            return false;
    buffer.erase(0, pos + esperado.size());
    return true;
}

// The returned command keeps its ";".
bool Conexao::comando(std::string &saida, int esperaMs)
{
    const int64_t limite = agoraNs() + int64_t(esperaMs) * 1000000;
    size_t pos;
    while ((pos = buffer.find(';')) == std::string::npos)
        if (!leAlgo(fd, buffer, limite))
            return false;
    saida = buffer.substr(0, pos + 1);
    buffer.erase(0, pos + 1);
    return true;
}

// MSG_DONTWAIT makes the first empty read, a close or an error end the loop silently.
void Conexao::drena()
{
    char tmp[65536];
    for (;;) {
        const ssize_t n = ::recv(fd, tmp, sizeof tmp, MSG_DONTWAIT);
        if (n <= 0)
            return;
        buffer.append(tmp, size_t(n));
    }
}

// Indexed by absolute seat, so slot 0 is normally null.
bool ateVerTodos(const std::array<Conexao *, 5> &conexoes, const std::array<std::string, 5> &esperados,
                 int esperaMs)
{
    const int64_t limite = agoraNs() + int64_t(esperaMs) * 1000000;
    std::array<bool, 5> falta {};
    for (size_t k = 0; k < conexoes.size(); ++k)
        falta[k] = conexoes[k] != nullptr;
    for (;;) {
        pollfd p[5];
        size_t deQuem[5];
        nfds_t n = 0;
        for (size_t k = 0; k < conexoes.size(); ++k) {
            if (!falta[k])
                continue;
            Conexao &c = *conexoes[k];
            // Text already buffered counts without a new read.
            const size_t pos = c.buffer.find(esperados[k]);
            if (pos != std::string::npos) {
                c.buffer.erase(0, pos + esperados[k].size());
                falta[k] = false;
                continue;
            }
            p[n] = {c.fd, POLLIN, 0};
            deQuem[n++] = k;
        }
        if (n == 0)
            return true;
        const int64_t resta = (limite - agoraNs()) / 1000000;
        if (resta < 0)
            return false;
        // Polls only the connections still waiting. A timeout or interruption just loops, so the
        // deadline is checked again.
        const int r = ::poll(p, n, int(std::min<int64_t>(resta, 1000)));
        if (r <= 0)
            continue;
        for (nfds_t i = 0; i < n; ++i) {
            if (!p[i].revents)
                continue;
            char tmp[65536];
            const ssize_t lidos = ::read(p[i].fd, tmp, sizeof tmp);
            // A connection with nothing to read after all is skipped, not treated as closed.
            if (lidos < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (lidos <= 0)
                return false;
            conexoes[deQuem[i]]->buffer.append(tmp, size_t(lidos));
        }
    }
}

// Sits seats 3, 2, 1 and 4 in turn. Each one waits for the server's OK; greeting, sends NM and
// waits for the answer ending in "\";".
bool Mesa::senta(uint16_t porta, const char *prefixoNome)
{
    const char *nomes[4] = {"Ana", "Bia", "Caio", "Duda"};
    const int times[4] = {1, 2, 1, 2};
    const int assentos[4] = {3, 2, 1, 4};
    for (int k = 0; k < 4; ++k) {
        Conexao &c = m_conexoes[assentos[k]];
        c.fd = conecta(porta);
        if (c.fd < 0 || !c.ateVer("OK;"))
            return false;
        // With prefix "x", the first player sends: NM "xAna" 1;
        const std::string nm = std::string("NM \"") + prefixoNome + nomes[k] + "\" " + std::to_string(times[k]) + ";";
        if (!enviaTudo(c.fd, nm) || !c.ateVer("\";"))
            return false;
        // The first seated seat, 3, is leader until an LI; in a deal says otherwise.
        if (k == 0)
            m_lider = assentos[k];
    }
    for (int s = 1; s <= 4; ++s)
        if (!leDeal(s))
            return false;
    return true;
}

// Skips commands until DK, noting the seat that gets LI; as leader. DK carries 23 numbers: ten
// cards as suit and value pairs, then the dealer relative to this seat, the trump, and one more
// not read here.
bool Mesa::leDeal(int s)
{
    Conexao &c = m_conexoes[s];
    std::string cmd;
    for (;;) {
        if (!c.comando(cmd))
            return false;
        if (cmd.compare(0, 3, "DK ") == 0)
            break;
        if (cmd == "LI;")
            m_lider = s;
    }
    std::vector<int> n;
    const char *p = cmd.c_str() + 3;
    while (*p && *p != ';') {
        n.push_back(int(std::strtol(p, const_cast<char **>(&p), 10)));
        while (*p == ' ')
            ++p;
    }
    if (n.size() != 23)
        return false;
    for (int i = 0; i < 10; ++i)
        m_maos[s][i] = {n[2 * i], n[2 * i + 1]};
    m_jogou[s] = {};
    // Converts the dealer from the seat's relative number to an absolute seat.
    m_dealer[s] = numeroAbsoluto(s, n[20]);
    m_trunfo = n[21];
    return true;
}

// All four acknowledgements are sent before any IN is read. m_vez keeps the value read by seat 4,
// converted to an absolute seat.
bool Mesa::comecaMao()
{
    for (int s = 1; s <= 4; ++s)
        if (!enviaTudo(m_conexoes[s].fd, "OK;"))
            return false;
    for (int s = 1; s <= 4; ++s) {
        std::string cmd;
        do {
            if (!m_conexoes[s].comando(cmd))
                return false;
        } while (cmd.compare(0, 3, "IN ") != 0);
        m_vez = numeroAbsoluto(s, std::atoi(cmd.c_str() + 3));
    }
    // After the fourth acknowledgement the leadership passes one seat back from this hand's dealer.
    const int dealer = m_dealer[1];
    // Dealer 3 gives leader 2; dealer 1 wraps to 4.
    m_lider = dealer == 1 ? 4 : dealer - 1;
    m_saida = m_vez;
    m_naMesa = 0;
    m_vazas = 0;
    return true;
}

// Picks, for the seat in turn, its first unplayed card in hand order that regras::seguePossivel
// allows. With an empty table the lead suit is 0. False after ten tricks, or when no card is
// allowed.
bool Mesa::proximaJogada(int &assento, std::string &comando)
{
    if (m_vazas >= 10)
        return false;
    const int s = m_vez;
    const int naipeSaida = m_naMesa == 0 ? 0 : m_mesa[m_saida].naipe;
    bool tem = false;
    for (int i = 0; i < 10; ++i)
        if (!m_jogou[s][i] && m_maos[s][i].naipe == naipeSaida)
            tem = true;
    for (int i = 0; i < 10; ++i) {
        if (m_jogou[s][i] || !regras::seguePossivel(m_maos[s][i].naipe, naipeSaida, tem))
            continue;
        assento = s;
        comando = "SN " + std::to_string(m_maos[s][i].naipe) + ' ' + std::to_string(m_maos[s][i].valor) + ';';
        return true;
    }
    return false;
}

// Prefixes the sender as seen by the receiver and keeps the rest from index 2: "SN 3 7;" becomes
// "SN " + numeroRelat(receptor, emissor) + " 3 7;".
std::string Mesa::relay(int receptor, int emissor, const std::string &comando)
{
    return "SN " + std::to_string(numeroRelat(receptor, emissor)) + comando.substr(2);
}

// The seat set by setSemLeitura is not waited for. The card is recorded only after every other
// seat has its relay.
bool Mesa::confirmaJogada(int assento, const std::string &comando, int esperaMs)
{
    std::array<Conexao *, 5> quem {};
    std::array<std::string, 5> oque;
    for (int r = 1; r <= 4; ++r) {
        if (r == m_semLeitura)
            continue;
        quem[size_t(r)] = &m_conexoes[size_t(r)];
        oque[size_t(r)] = relay(r, assento, comando);
    }
    if (!ateVerTodos(quem, oque, esperaMs))
        return false;
    const int naipe = std::atoi(comando.c_str() + 3);
    const int valor = std::atoi(std::strchr(comando.c_str() + 3, ' ') + 1);
    for (int i = 0; i < 10; ++i)
        if (!m_jogou[assento][i] && m_maos[assento][i].naipe == naipe && m_maos[assento][i].valor == valor)
            m_jogou[assento][i] = true;
    m_mesa[assento] = {naipe, valor};
    // Turn passes to the next absolute seat, with 4 wrapping to 1.
    if (++m_naMesa < 4) {
        m_vez = m_vez % 4 + 1;
        return true;
    }
    // After the fourth card, the trick's winner per regras leads the next trick.
    m_vez = regras::vencedorVaza(m_mesa, m_saida, m_trunfo);
    m_saida = m_vez;
    m_naMesa = 0;
    ++m_vazas;
    return true;
}

// Only the leader asks for the deal, and every seat then reads its DK; comecaMao must follow.
bool Mesa::novaMao()
{
    if (!enviaTudo(m_conexoes[m_lider].fd, "DS;"))
        return false;
    for (int s = 1; s <= 4; ++s)
        if (!leDeal(s))
            return false;
    return true;
}

namespace {
// Tries both tracefs mount points and returns -1 when neither can be read.
int idTracepoint()
{
    for (const char *caminho : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                                "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
        if (FILE *f = std::fopen(caminho, "r")) {
            int id = -1;
            if (std::fscanf(f, "%d", &id) != 1)
                id = -1;
            std::fclose(f);
            if (id >= 0)
                return id;
        }
    }
    return -1;
}

// Thread ids of the process, skipping the dot entries.
std::vector<pid_t> tarefas(pid_t pid)
{
    std::vector<pid_t> v;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d))
            if (e->d_name[0] != '.')
                v.push_back(pid_t(std::atoi(e->d_name)));
        ::closedir(d);
    }
    return v;
}
} // namespace

// One counter of syscall entries per thread present at construction, each following its thread on
// any CPU. If any open fails, all are closed and m_fds stays empty, so chamadas uses /proc/PID/io.
Contadores::Contadores(pid_t pid)
    : m_pid(pid)
{
    const int id = idTracepoint();
    if (id < 0)
        return;
    for (const pid_t t : tarefas(pid)) {
        perf_event_attr a = {};
        a.type = PERF_TYPE_TRACEPOINT;
        a.size = sizeof a;
        a.config = uint64_t(id);
        a.disabled = 0;
        const int fd = int(::syscall(SYS_perf_event_open, &a, t, -1, -1, 0));
        if (fd < 0) {
            for (const int f : m_fds)
                ::close(f);
            m_fds.clear();
            return;
        }
        m_fds.push_back(fd);
    }
}

Contadores::~Contadores()
{
    for (const int f : m_fds)
        ::close(f);
}

// Adds the first field of each current thread's schedstat, the nanoseconds spent on a CPU.
int64_t Contadores::cpuNs() const
{
    int64_t total = 0;
    for (const pid_t t : tarefas(m_pid)) {
        const std::string caminho = "/proc/" + std::to_string(m_pid) + "/task/" + std::to_string(t) + "/schedstat";
        if (FILE *f = std::fopen(caminho.c_str(), "r")) {
            long long ns = 0;
            if (std::fscanf(f, "%lld", &ns) == 1)
                total += ns;
            std::fclose(f);
        }
    }
    return total;
}

// Each counter is read as one 64-bit count. The fallback adds the syscr and syscw lines.
int64_t Contadores::chamadas() const
{
    int64_t total = 0;
    if (!m_fds.empty()) {
        for (const int f : m_fds) {
            uint64_t n = 0;
            if (::read(f, &n, sizeof n) == sizeof n)
                total += int64_t(n);
        }
        return total;
    }
    const std::string caminho = "/proc/" + std::to_string(m_pid) + "/io";
    if (FILE *f = std::fopen(caminho.c_str(), "r")) {
        char linha[256];
        while (std::fgets(linha, sizeof linha, f)) {
            long long n;
            if (std::sscanf(linha, "syscr: %lld", &n) == 1 || std::sscanf(linha, "syscw: %lld", &n) == 1)
                total += n;
        }
        std::fclose(f);
    }
    return total;
}

// Returns the number after the last line that starts with campo, so "VmRSS:   12345 kB" gives
// 12345. Returns -1 when the field or the file is missing.
long memoriaDe(pid_t pid, const char *campo)
{
    const std::string caminho = "/proc/" + std::to_string(pid) + "/status";
    long kb = -1;
    if (FILE *f = std::fopen(caminho.c_str(), "r")) {
        char linha[256];
        const size_t n = std::strlen(campo);
        while (std::fgets(linha, sizeof linha, f))
            if (std::strncmp(linha, campo, n) == 0)
                kb = std::atol(linha + n);
        std::fclose(f);
    }
    return kb;
}

long Contadores::memoria(const char *campo) const
{
    return memoriaDe(m_pid, campo);
}

// Sorts a copy and takes indices n/2 and n·99/100, capped at n-1: 200 samples use 100 and 198. It
// then divides by 1000.
Percentis percentis(std::vector<int64_t> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2] / 1000.0, v[std::min(v.size() - 1, v.size() * 99 / 100)] / 1000.0};
}

// An even count averages the middle two, so {1, 2, 3, 4} gives 2.5; an empty input gives 0.
double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The child writes its standard output to the pipe, and stderr goes to /dev/null when silencioso
// is set. execv does not search PATH, so argv[0] must be a path; a failed exec exits with 127. The
// parent closes the write end so reads see end-of-file once the child has gone.
pid_t inicia(const std::vector<std::string> &argv, int &saida, bool silencioso)
{
    int cano[2];
    if (::pipe(cano) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(cano[1], 1);
        if (silencioso) {
            const int nulo = ::open("/dev/null", O_WRONLY);
            ::dup2(nulo, 2);
        }
        ::close(cano[0]);
        ::close(cano[1]);
        std::vector<char *> args;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        std::_Exit(127);
    }
    ::close(cano[1]);
    saida = cano[0];
    return pid;
}

// Waits for the newline after "Porta: " so a number split across reads is not cut short. Returns 0
// on timeout or end of pipe.
uint16_t portaDoLog(int saida, int esperaMs)
{
    std::string texto;
    const int64_t limite = agoraNs() + int64_t(esperaMs) * 1000000;
    while (agoraNs() < limite) {
        const size_t p = texto.find("Porta: ");
        if (p != std::string::npos && texto.find('\n', p) != std::string::npos)
            return uint16_t(std::atoi(texto.c_str() + p + 7));
        if (!leAlgo(saida, texto, limite))
            break;
    }
    return 0;
}

// Sends SIGTERM and polls 300 times 10 ms for exit, then sends SIGKILL and reaps.
void encerra(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int estado;
    for (int i = 0; i < 300; ++i) {
        if (::waitpid(pid, &estado, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &estado, 0);
}

// "/a/b/bench" gives "/a/b"; a name with no slash gives ".".
std::string pastaDoPrograma(const char *argv0)
{
    const std::string p = argv0;
    const size_t barra = p.rfind('/');
    return barra == std::string::npos ? std::string(".") : p.substr(0, barra);
}

int falha(const char *bench, const char *oque)
{
    std::fprintf(stderr, "%s: %s\n", bench, oque);
    return 1;
}

} // namespace medicao
