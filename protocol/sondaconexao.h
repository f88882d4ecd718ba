#pragma once

#include <QtGlobal>

// Tells a peer's reset from its orderly close. Qt reports both as RemoteHostClosedError and has
// closed its descriptor by the time it does, so this keeps a duplicate of the descriptor from the
// moment the connection is taken: the kernel still knows how the connection ended. A reset leaves
// it closed at once; an orderly close leaves it waiting for our side to close (CLOSE_WAIT).
// While the probe lives the connection is not fully closed, so it must go with the socket.
// Where the kernel cannot be asked, reiniciada() is always false.
class SondaConexao
{
public:
    SondaConexao() = default;
    explicit SondaConexao(qintptr descritor);
    ~SondaConexao();
    SondaConexao(SondaConexao &&outra) noexcept;
    SondaConexao &operator=(SondaConexao &&outra) noexcept;
    SondaConexao(const SondaConexao &) = delete;
    SondaConexao &operator=(const SondaConexao &) = delete;

    // True when the peer reset the connection (or it died some other abortive way).
    bool reiniciada() const;
    // True when the peer has gone, by a reset or by closing its side with nothing it sent left
    // unread: the connection will close, whether or not the socket has reported it yet.
    bool encerrada() const;
    void solta();

private:
    int m_copia = -1;
};
