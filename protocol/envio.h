#pragma once

#include <QByteArray>
#include <QPointer>
#include <QAbstractSocket>

// Sending on one connection; the server, the player program and the bot all send through it.
// Messages are whole texts and leave in the order given. While nothing waits in the socket's own
// queue a message is written straight to the descriptor, one system call: the socket's buffered
// write would switch its write notifier on and flush() would switch it off again, and each switch
// wakes the event loop. Only what the kernel cannot take at once goes to the socket's queue, which
// drains it when the connection can take more, so the order never changes.
//
// segura() holds messages until descarrega() writes them together, so that everything one
// incoming read produces for a connection leaves in a single write.
//
// What may wait is bounded: a peer that stops reading makes the queue grow, and once it would pass
// the bound the message is dropped, estourou() turns true, and the owner closes the connection as
// lost.
class Envio
{
public:
    // Far above what any table sends to one honest player: a whole hand is a few kilobytes.
    static constexpr qint64 limiteFila = 1024 * 1024;

    explicit Envio(QAbstractSocket *socket = nullptr, qint64 limite = limiteFila);

    QAbstractSocket *socket() const { return m_socket; }

    // Writes one message now, or keeps it while held. False when the bound was passed (now or
    // earlier): nothing more is sent and the connection should be closed. A connection that is not
    // open takes nothing and is no overflow.
    bool envia(const QByteArray &mensagem);

    void segura() { m_segurando = true; }
    bool segurando() const { return m_segurando; }
    // Ends holding and writes what was held in one write; false past the bound.
    bool descarrega();

    bool estourou() const { return m_estourou; }
    // Bytes not yet handed to the kernel: held here or waiting in the socket's queue.
    qint64 naFila() const;
    qint64 limite() const { return m_limite; }

private:
    bool escreve(const char *dados, qint64 tamanho);

    QPointer<QAbstractSocket> m_socket;
    QByteArray m_retido;
    qint64 m_limite;
    bool m_segurando = false;
    bool m_estourou = false;
};
