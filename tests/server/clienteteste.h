#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpSocket>

// A raw player connection for tests: it sends bytes as given and collects every byte that
// arrives, so a test can compare the server's output byte for byte. Reads wait on the socket's
// signals (QTRY-style), never on a fixed delay.
class ClienteTeste : public QObject
{
    Q_OBJECT

public:
    explicit ClienteTeste(QObject *parent = nullptr);

    bool conecta(quint16 porta);
    void envia(const QByteArray &bytes);
    void fecha();
    // Drops the connection with a TCP reset (linger 0, then close), as a crashed peer or a
    // middlebox would.
    void reinicia();

    // Waits until n bytes have arrived (or the wait runs out) and takes up to n of them.
    QByteArray le(int n, int esperaMs = 5000);
    // Waits for one whole command, up to the first ";" outside a quoted stretch.
    QByteArray leComando(int esperaMs = 5000);
    bool esperaFechar(int esperaMs = 5000);

    // What has arrived and not been taken yet.
    const QByteArray &pendente() const { return m_recebido; }
    bool conectado() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

private:
    QTcpSocket m_socket;
    QByteArray m_recebido;
};

// Reads exactly the expected bytes from a client and compares them.
#define ESPERA(cliente, texto)                                                            \
    do {                                                                                  \
        const QByteArray esperado_(texto);                                                \
        QCOMPARE((cliente).le(esperado_.size()), esperado_);                              \
    } while (false)
