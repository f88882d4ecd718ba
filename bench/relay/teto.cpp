/*
 * Runs a four-seat table as forked processes over TCP. The server accepts four players, deals from
 * a fixed-seed generator and relays each play to all four. Each player answers a deal with "OK;",
 * plays a random card on its turn and, as dealer, asks for the next deal. Both sides buffer reads
 * in Entrada and hand each ";"-ended command to a handler. Server and players each keep a Mao over
 * the same plays, so they agree on who won each trick without telling each other.
 */
#include "teto.h"

#include "bench/common/medicao.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace teto {

namespace {

// Sends every byte or ends the process with status 0; _Exit skips atexit handlers and stdio
// flushing, so a closed peer ends the run at once.
void escreve(int fd, const char *dados, size_t n)
{
    if (!medicao::enviaTudo(fd, dados, n))
        std::_Exit(0);   // the other end is gone: the run is over
}

// What one connection has read and not yet taken, cut into commands at ";".
struct Entrada
{
    char dados[4096];
    size_t usado = 0;

    // One read; false when the connection ends.
    bool le(int fd)
    {
        // Retries reads cut short by a signal; end of stream and errors both count as the end. A
        // full buffer asks for zero bytes, gets 0 and also ends, so each command must fit in 4096
        // bytes.
        ssize_t n;
        do
            n = ::read(fd, dados + usado, sizeof dados - usado);
        while (n < 0 && errno == EINTR);
        if (n <= 0)
            return false;
        usado += size_t(n);
        return true;
    }

    // Calls trata(command, length) for each whole command, without its ";".
    template<typename F>
    void comandos(F trata)
    {
        // Each ';' becomes a NUL so handlers can parse the command with sscanf or atoi, and the
        // unfinished tail moves to the front. For "OK;SN 1" (usado 7) trata gets "OK" with length
        // 2, then "SN 1" stays and usado becomes 4.
        size_t inicio = 0;
        for (size_t i = 0; i < usado; ++i) {
            if (dados[i] == ';') {
                dados[i] = '\0';
                trata(dados + inicio, i - inicio);
                inicio = i + 1;
            }
        }
        std::memmove(dados, dados + inicio, usado - inicio);
        usado -= inicio;
    }
};

bool eh(const char *comando, size_t n, const char *chave)
{
    return n >= 2 && comando[0] == chave[0] && comando[1] == chave[1];
}

// The hand in play: forty cards in tricks of four; the highest card wins a trick, the first of
// equals.
struct Mao
{
    int jogadas = 0;
    // Best card of the current trick, stored as naipe*16+valor; values stay below 16, so any
    // higher suit wins: (2,5) gives 37 and beats (1,14) at 30.
    int melhor = -1;

    // Counts a card; true when it leads its trick so far.
    bool poe(int naipe, int valor)
    {
        // Every fourth card opens a new trick; a card equal to the best does not lead, so the
        // first of equals wins.
        if (jogadas++ % 4 == 0)
            melhor = -1;
        if (naipe * 16 + valor <= melhor)
            return false;
        melhor = naipe * 16 + valor;
        return true;
    }
    bool fimDaVaza() const { return jogadas % 4 == 0; }
    bool fim() const { return jogadas == 40; }
};

[[noreturn]] void servidor(int escutando)
{
    // Seats are 1 to 4; slot 0 of fd and entrada stays unused so seat numbers index them directly.
    int fd[5] = {-1, -1, -1, -1, -1};
    for (int s = 1; s <= 4;) {
        fd[s] = ::accept(escutando, nullptr, nullptr);
        if (fd[s] < 0) {
            if (errno == EINTR)
                continue;
            std::_Exit(1);
        }
        const int um = 1;
        ::setsockopt(fd[s], IPPROTO_TCP, TCP_NODELAY, &um, sizeof um);
        ++s;
    }
    ::close(escutando);
    pollfd p[4];
    for (int s = 1; s <= 4; ++s)
        p[s - 1] = {fd[s], POLLIN, 0};
    Entrada entrada[5];
    unsigned sorteio = 12345;
    // Dealer starts at 4 so the first deal makes seat 1 the dealer.
    int distribuidor = 4, acks = 0, vencedor = 0;
    Mao mao;

    const auto da = [&] {
        distribuidor = distribuidor % 4 + 1;
        acks = 0;
        mao = Mao();
        for (int t = 1; t <= 4; ++t) {
            // Ten cards (suit, value), the trump and two counters: the size of a real deal.
            char m[160];
            int n = std::snprintf(m, sizeof m, "DK");
            for (int k = 0; k < 10; ++k) {
                // Suit comes from bits 16 up (1 to 4) and value from bits 20 up (2 to 14) of each
                // step of the generator.
                sorteio = sorteio * 1103515245u + 12345u;
                n += std::snprintf(m + n, sizeof m - size_t(n), " %u %u", 1 + (sorteio >> 16) % 4,
                                   2 + (sorteio >> 20) % 13);
            }
            n += std::snprintf(m + n, sizeof m - size_t(n), " %d 2 2;", 1 + int(sorteio >> 24) % 4);
            escreve(fd[t], m, size_t(n));
        }
    };
    const auto trata = [&](int s, const char *c, size_t n) {
        if (eh(c, n, "DS")) {
            da();
        } else if (eh(c, n, "OK")) {
            if (++acks < 4)
                return;
            // The seat after the dealer plays first and is written first: for dealer 2, seats 3,
            // 4, 1, 2 get "IN 1;" to "IN 4;", and seat 2's write also carries "LI;".
            const int lider = distribuidor % 4 + 1;
            for (int k = 0; k < 4; ++k) {
                const int t = (lider - 1 + k) % 4 + 1;
                char m[16];
                const int tam = std::snprintf(m, sizeof m, "IN %d;%s", k + 1, t == distribuidor ? "LI;" : "");
                escreve(fd[t], m, size_t(tam));
            }
        } else if (eh(c, n, "SN") && n > 3) {
            int naipe = 0, valor = 0;
            std::sscanf(c + 3, "%d %d", &naipe, &valor);
            if (mao.poe(naipe, valor))
                vencedor = s;
            // Within a trick the next seat plays; after the fortieth card the dealer comes first,
            // as it sends "DS;"; otherwise the trick's winner leads.
            const int proximo = !mao.fimDaVaza() ? s % 4 + 1 : mao.fim() ? distribuidor : vencedor;
            for (int k = 0; k < 4; ++k) {
                const int t = (proximo - 1 + k) % 4 + 1;
                char m[32];
                // Relative seat 1 is the receiver and 4 the seat before it: s = 2, t = 3 gives 4.
                // c + 3 was NUL-ended by comandos, so it is copied as sent.
                const int tam = std::snprintf(m, sizeof m, "SN %d %s;", (s - t + 4) % 4 + 1, c + 3);
                escreve(fd[t], m, size_t(tam));
            }
        }
    };

    da();
    for (;;) {
        if (::poll(p, 4, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::_Exit(1);
        }
        for (int s = 1; s <= 4; ++s) {
            // Hang-ups and errors go to read too, which then fails and ends the server.
            if (!(p[s - 1].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            if (!entrada[s].le(fd[s]))
                std::_Exit(0);
            entrada[s].comandos([&](const char *c, size_t n) { trata(s, c, n); });
        }
    }
}

[[noreturn]] void jogador(uint16_t porta, unsigned semente, int linhas)
{
    const int fd = medicao::conecta(porta);
    if (fd < 0)
        std::_Exit(1);
    Entrada entrada;
    bool distribui = false;
    int vencedor = 0, maos = 0;   // vencedor: relative to me, 1 is me
    Mao mao;
    const auto joga = [&] {
        // A random suit and value, not a card from the deal; only the position in the hand
        // matters.
        semente = semente * 1103515245u + 12345u;
        char m[16];
        const int n = std::snprintf(m, sizeof m, "SN %u %u;", 1 + (semente >> 16) % 4, 2 + (semente >> 20) % 13);
        escreve(fd, m, size_t(n));
    };
    const auto trata = [&](const char *c, size_t n) {
        if (eh(c, n, "DK")) {
            distribui = false;
            mao = Mao();
            escreve(fd, "OK;", 3);
        } else if (eh(c, n, "IN") && n > 3) {
            if (std::atoi(c + 3) == 1)
                joga();
        } else if (eh(c, n, "LI")) {
            distribui = true;
        } else if (eh(c, n, "SN") && n > 3) {
            int relativo = 0, naipe = 0, valor = 0;
            std::sscanf(c + 3, "%d %d %d", &relativo, &naipe, &valor);
            if (mao.poe(naipe, valor))
                vencedor = relativo;
            if (!mao.fimDaVaza()) {
                if (relativo == 4)   // the player before me
                    joga();
                return;
            }
            // After a trick, the winner leads; the server applies the same Mao rule to the same
            // plays, so the player that sees itself winning is the one the server expects.
            if (!mao.fim()) {
                if (vencedor == 1)
                    joga();
                return;
            }
            // Only the dealer, marked by "LI;", asks for the next deal.
            if (distribui)
                escreve(fd, "DS;", 3);
            if (linhas >= 0) {
                char m[32];
                const int tam = std::snprintf(m, sizeof m, "C1: mão %d\n", ++maos);
                [[maybe_unused]] const ssize_t w = ::write(linhas, m, size_t(tam));
            }
        }
    };
    for (;;) {
        if (!entrada.le(fd))
            std::_Exit(0);
        entrada.comandos(trata);
    }
}

} // namespace

pid_t iniciaServidor(uint16_t &porta)
{
    const int l = medicao::escuta(porta);
    if (l < 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0)
        servidor(l);
    ::close(l);
    return pid;
}

pid_t iniciaJogador(uint16_t porta, unsigned semente, int *linhas)
{
    int cano[2] = {-1, -1};
    // The pipe is made only when lines are asked for; otherwise cano[1] stays -1 and the player
    // writes none.
    if (linhas && ::pipe(cano) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (linhas)
            ::close(cano[0]);
        jogador(porta, semente, cano[1]);
    }
    // The parent closes the write end, so the read end sees end of file once the player exits.
    if (linhas) {
        ::close(cano[1]);
        *linhas = cano[0];
    }
    return pid;
}

} // namespace teto
