/*
 * Keeps an owned duplicate of a socket descriptor on Linux and asks the kernel's TCP_INFO for the
 * connection state, so a reset can be told from an orderly close after Qt has closed its own
 * descriptor. A move hands the copy over and leaves -1 behind; solta and the destructor close it.
 * Elsewhere both probes answer false.
 */
#include "sondaconexao.h"

#include <utility>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

SondaConexao::SondaConexao(qintptr descritor)
{
#ifdef Q_OS_LINUX
    // A negative descriptor leaves m_copia at -1, and so does a failed dup, so both probes then
    // answer false.
    if (descritor >= 0)
        m_copia = ::dup(int(descritor));
#else
    Q_UNUSED(descritor);
#endif
}

SondaConexao::~SondaConexao()
{
    solta();
}

SondaConexao::SondaConexao(SondaConexao &&outra) noexcept
    : m_copia(std::exchange(outra.m_copia, -1))
{
}

SondaConexao &SondaConexao::operator=(SondaConexao &&outra) noexcept
{
    // Without this guard, a self-move would close the descriptor it goes on to keep.
    if (this != &outra) {
        solta();
        m_copia = std::exchange(outra.m_copia, -1);
    }
    return *this;
}

#ifdef Q_OS_LINUX
namespace {
// The kernel's state of the connection (TCP_CLOSE, TCP_CLOSE_WAIT...), -1 when it cannot tell.
int estadoTcp(int descritor)
{
    if (descritor < 0)
        return -1;
    tcp_info info {};
    socklen_t tamanho = sizeof info;
    if (::getsockopt(descritor, IPPROTO_TCP, TCP_INFO, &info, &tamanho) != 0)
        return -1;
    return info.tcpi_state;
}
} // namespace
#endif

bool SondaConexao::reiniciada() const
{
#ifdef Q_OS_LINUX
    return estadoTcp(m_copia) == TCP_CLOSE;
#else
    return false;
#endif
}

bool SondaConexao::encerrada() const
{
#ifdef Q_OS_LINUX
    const int estado = estadoTcp(m_copia);
    char c;
    // In CLOSE_WAIT the peer's FIN has arrived; a peek returning 0 means no sent bytes remain
    // unread. MSG_PEEK leaves any bytes for the socket's reader, and MSG_DONTWAIT keeps the call
    // from blocking.
    return estado == TCP_CLOSE
           || (estado == TCP_CLOSE_WAIT && ::recv(m_copia, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0);
#else
    return false;
#endif
}

void SondaConexao::solta()
{
#ifdef Q_OS_LINUX
    if (m_copia >= 0)
        ::close(m_copia);
#endif
    // Cleared on every platform, so a second solta or the destructor never closes the descriptor
    // again.
    m_copia = -1;
}
