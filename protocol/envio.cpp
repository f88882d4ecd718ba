#include "envio.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/socket.h>
#endif

Envio::Envio(QAbstractSocket *socket, qint64 limite)
    : m_socket(socket), m_limite(limite)
{
}

qint64 Envio::naFila() const
{
    return m_retido.size() + (m_socket ? m_socket->bytesToWrite() : 0);
}

bool Envio::envia(const QByteArray &mensagem)
{
    if (m_estourou)
        return false;
    if (!m_segurando)
        return escreve(mensagem.constData(), mensagem.size());
    if (naFila() + mensagem.size() > m_limite) {
        m_estourou = true;
        m_retido.clear();
        return false;
    }
    m_retido += mensagem;
    return true;
}

bool Envio::descarrega()
{
    m_segurando = false;
    if (m_estourou)
        return false;
    if (m_retido.isEmpty())
        return true;
    const QByteArray retido = std::move(m_retido);
    m_retido.clear();
    return escreve(retido.constData(), retido.size());
}

bool Envio::escreve(const char *dados, qint64 tamanho)
{
    QAbstractSocket *s = m_socket;
    // A connection closing gracefully still sends what it was given before the close.
    if (!s || tamanho == 0
        || (s->state() != QAbstractSocket::ConnectedState && s->state() != QAbstractSocket::ClosingState))
        return true;
    qint64 feito = 0;
#ifdef Q_OS_UNIX
    const qintptr descritor = s->socketDescriptor();
    if (s->bytesToWrite() == 0 && descritor >= 0) {
        while (feito < tamanho) {
            const ssize_t n = ::send(int(descritor), dados + feito, size_t(tamanho - feito),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0)
                feito += n;
            else if (n < 0 && errno == EINTR)
                continue;
            else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK)
                break;   // the kernel would block: the socket's queue takes the rest
            else
                // The connection has failed, and its next read will say so: the descriptor still
                // reports it. The socket's own write would fail too, and an unbuffered socket whose
                // write fails closes its descriptor without a signal, so the end would never be told.
                return true;
        }
        if (feito == tamanho)
            return true;
    }
#endif
    const bool passou = s->bytesToWrite() + (tamanho - feito) > m_limite;
    if (passou)
        m_estourou = true;
    // A message never leaves in part: once its start is out, its rest waits in the socket's queue
    // even past the bound. A failed connection reports its error from there.
    if (passou && feito == 0)
        return false;
    if (s->write(dados + feito, tamanho - feito) < 0)
        // The write met the connection's failure and closed the socket's descriptor without a
        // signal. Closing the socket reports the end; later, since its owner may be amid a loop over
        // its connections.
        QMetaObject::invokeMethod(s, &QAbstractSocket::abort, Qt::QueuedConnection);
#ifndef Q_OS_UNIX
    s->flush();
#endif
    return !passou;
}
