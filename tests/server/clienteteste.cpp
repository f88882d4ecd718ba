/*
 * Wraps a loopback QTcpSocket for tests. Every readyRead appends to m_recebido, and le and
 * leComando take bytes off its front, so reads come in arrival order and anything not taken waits
 * for the next read.
 */
#include "clienteteste.h"

#include <QHostAddress>
#include <QTest>

#include <sys/socket.h>

ClienteTeste::ClienteTeste(QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, [this] { m_recebido += m_socket.readAll(); });
}

bool ClienteTeste::conecta(quint16 porta)
{
    m_socket.connectToHost(QHostAddress::LocalHost, porta);
    return m_socket.waitForConnected(5000);
}

void ClienteTeste::envia(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void ClienteTeste::fecha()
{
    m_socket.disconnectFromHost();
}

void ClienteTeste::reinicia()
{
    const linger semEspera {1, 0};
    ::setsockopt(int(m_socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &semEspera, sizeof semEspera);
    m_socket.abort();
}

QByteArray ClienteTeste::le(int n, int esperaMs)
{
    (void)QTest::qWaitFor([&] { return m_recebido.size() >= n; }, esperaMs);
    const QByteArray parte = m_recebido.left(n);
    m_recebido.remove(0, parte.size());
    return parte;
}

QByteArray ClienteTeste::leComando(int esperaMs)
{
    int fim = -1;
    const auto completo = [&] {
        bool aspas = false;
        for (int i = 0; i < m_recebido.size(); ++i) {
            const char c = m_recebido.at(i);
            // A quote preceded by a backslash neither opens nor closes a quoted stretch, so a ";"
            // after an escaped quote stays quoted.
            if (c == '"' && (i == 0 || m_recebido.at(i - 1) != '\\'))
                aspas = !aspas;
            else if (c == ';' && !aspas) {
                fim = i + 1;
                return true;
            }
        }
        return false;
    };
    // On timeout nothing is taken and an empty array comes back.
    if (!QTest::qWaitFor(completo, esperaMs))
        return {};
    const QByteArray comando = m_recebido.left(fim);
    m_recebido.remove(0, fim);
    return comando;
}

bool ClienteTeste::esperaFechar(int esperaMs)
{
    return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; },
                           esperaMs);
}
