#pragma once

#include <QByteArray>
#include <QTcpSocket>

#include <functional>

// A connected TCP socket with no descriptor behind it: what the peer sends is handed in with
// chega(), what the program writes goes to a callback. Reads, writes, close and abort go through
// QAbstractSocket's own code, so the program under test cannot tell it from a real connection.
class SoqueteFalso : public QTcpSocket
{
public:
    explicit SoqueteFalso(QObject *parent = nullptr)
        : QTcpSocket(parent)
    {
        setSocketState(ConnectedState);
        // Unbuffered: a read takes the bytes handed in straight from readData, where a buffered
        // one would first set aside a read chunk in the device's own buffer for every read.
        setOpenMode(ReadWrite | Unbuffered);
    }

    // Bytes from the peer, delivered as one read. Like a real socket's notifier, readyRead comes
    // again as long as the reader takes some of them and leaves some.
    void chega(const QByteArray &bytes)
    {
        if (state() != ConnectedState)
            return;
        m_entrada += bytes;
        qsizetype antes;
        do {
            antes = m_entrada.size();
            emit readyRead();
        } while (state() == ConnectedState && !m_entrada.isEmpty() && m_entrada.size() < antes);
    }

    // The peer closes in order, or the connection breaks.
    void fechaPeloPar(SocketError erro = RemoteHostClosedError)
    {
        if (state() != ConnectedState)
            return;
        setSocketError(erro);
        emit errorOccurred(erro);
        if (state() != UnconnectedState)
            disconnectFromHost();
    }

    std::function<void(const QByteArray &)> escrito;

    qint64 bytesAvailable() const override { return m_entrada.size() + QTcpSocket::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = qMin<qint64>(max, m_entrada.size());
        std::copy_n(m_entrada.constData(), n, data);
        m_entrada.remove(0, int(n));
        return n;
    }

    qint64 writeData(const char *data, qint64 len) override
    {
        if (escrito)
            escrito(QByteArray(data, int(len)));
        return len;
    }

private:
    QByteArray m_entrada;
};
