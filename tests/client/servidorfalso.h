#pragma once

#include "client/velca.h"

#include <QHostAddress>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// A table server played by the test: a real loopback listener on port 0 that a player window
// connects to. The test writes raw bytes to the window and reads back what the window sent.
class ServidorFalso
{
public:
    ServidorFalso() { servidor.listen(QHostAddress::LocalHost, 0); }

    // Connects the window and waits until both ends see the connection.
    bool conecta(velca::TForm1 &janela)
    {
        janela.servTxt->setText(QStringLiteral("127.0.0.1"));
        janela.porta = servidor.serverPort();
        janela.ConBtClick();
        if (!QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000))
            return false;
        par = servidor.nextPendingConnection();
        QObject::connect(par, &QTcpSocket::readyRead, par, [this] { recebido += par->readAll(); });
        return QTest::qWaitFor(
            [&] { return janela.socketServidor->state() == QAbstractSocket::ConnectedState; }, 5000);
    }

    void envia(const QByteArray &bytes)
    {
        par->write(bytes);
        par->flush();
    }

    // Waits until the window has sent at least as much as esperado; true when that is exactly
    // what it sent. Forgets what was received.
    bool espera(const QByteArray &esperado)
    {
        (void)QTest::qWaitFor([&] { return recebido.size() >= esperado.size(); }, 5000);
        const bool igual = recebido == esperado;
        if (!igual)
            qWarning("expected [%s], received [%s]", esperado.constData(), recebido.constData());
        recebido.clear();
        return igual;
    }

    // Sends a server chat line and waits until the window shows it: everything sent before it has
    // been handled by then.
    bool marca(velca::TForm1 &janela)
    {
        const QString linha = QStringLiteral("<SERVIDOR> marca%1").arg(++m_marcas);
        envia(QStringLiteral("CH 0 \"marca%1\";").arg(m_marcas).toLatin1());
        return QTest::qWaitFor([&] { return janela.chatBox->toPlainText().endsWith(linha); }, 5000);
    }

    QTcpServer servidor;
    QTcpSocket *par = nullptr;
    QByteArray recebido;

private:
    int m_marcas = 0;
};
