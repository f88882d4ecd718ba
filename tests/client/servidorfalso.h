#pragma once

#include "sessao/sessao.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// Commands with a number out of range, each to be read whole and dropped. Adds rows to a test
// table with one QByteArray column "texto".
inline void linhasForaDeFaixa()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::newRow("SN seat 5") << QByteArray("SN 5 1 2;");
    QTest::newRow("SN seat 0") << QByteArray("SN 0 1 2;");
    QTest::newRow("SN suit 9") << QByteArray("SN 1 9 2;");
    QTest::newRow("SN value 8") << QByteArray("SN 1 1 8;");
    QTest::newRow("SN value 300") << QByteArray("SN 1 1 300;");
    QTest::newRow("IN seat 7") << QByteArray("IN 7;");
    QTest::newRow("IN seat -1") << QByteArray("IN -1;");
    QTest::newRow("FC seat 0") << QByteArray("FC 0;");
    QTest::newRow("FC seat 2147483647") << QByteArray("FC 2147483647;");
    QTest::newRow("CH seat 5") << QByteArray("CH 5 \"x\";");
    QTest::newRow("NM with one bad seat") << QByteArray("NM 1 \"A\" 9 \"B\";");
    QTest::newRow("RR accused 6") << QByteArray("RR 1 6 1;");
    QTest::newRow("RR accuser -2") << QByteArray("RR -2 1 1;");
}

// A table server played by the test: a real loopback listener on port 0 that a session (or a
// player window, through its session) connects to. The test writes raw bytes to the player and
// reads back what the player sent.
class ServidorFalso
{
public:
    ServidorFalso() { servidor.listen(QHostAddress::LocalHost, 0); }

    // Connects a session and waits until both ends see the connection.
    bool conecta(Sessao &sessao)
    {
        sessao.conecta(QStringLiteral("127.0.0.1"), servidor.serverPort());
        return aceita(sessao);
    }

    // The same for a player window, through its connect button.
    template<typename Janela>
    bool conecta(Janela &janela)
    {
        janela.servTxt->setText(QStringLiteral("127.0.0.1"));
        janela.porta = servidor.serverPort();
        janela.ConBtClick();
        return aceita(*janela.sessao);
    }

    void envia(const QByteArray &bytes)
    {
        par->write(bytes);
        par->flush();
    }

    // Waits until the player has sent at least as much as esperado; true when that is exactly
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

    // Sends a server chat line and waits until the session reports it: everything sent before it
    // has been handled by then.
    bool marca(Sessao &sessao)
    {
        const QString texto = QStringLiteral("marca%1").arg(++m_marcas);
        bool chegou = false;
        const auto c = QObject::connect(&sessao, &Sessao::chatRecebido, [&](int assento, const QString &t) {
            chegou = chegou || (assento == 0 && t == texto);
        });
        envia(QStringLiteral("CH 0 \"%1\";").arg(texto).toLatin1());
        const bool ok = QTest::qWaitFor([&] { return chegou; }, 5000);
        QObject::disconnect(c);
        return ok;
    }

    template<typename Janela>
    bool marca(Janela &janela)
    {
        return marca(*janela.sessao);
    }

    QTcpServer servidor;
    QTcpSocket *par = nullptr;
    QByteArray recebido;

private:
    bool aceita(Sessao &sessao)
    {
        if (!QTest::qWaitFor([&] { return servidor.hasPendingConnections(); }, 5000))
            return false;
        par = servidor.nextPendingConnection();
        QObject::connect(par, &QTcpSocket::readyRead, par, [this] { recebido += par->readAll(); });
        return QTest::qWaitFor([&] { return sessao.conectado(); }, 5000);
    }

    int m_marcas = 0;
};
