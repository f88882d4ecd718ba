#include "protocol/envio.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

// One connection over loopback: `lado` is the end that sends through Envio, `par` the peer that
// collects every byte.
struct Conexao
{
    QTcpServer escuta;
    std::unique_ptr<QTcpSocket> lado;
    QTcpSocket *par = nullptr;
    QByteArray recebido;

    bool abre()
    {
        if (!escuta.listen(QHostAddress::LocalHost, 0))
            return false;
        lado = std::make_unique<QTcpSocket>();
        lado->connectToHost(QHostAddress::LocalHost, escuta.serverPort());
        if (!lado->waitForConnected(5000) || !escuta.waitForNewConnection(5000))
            return false;
        par = escuta.nextPendingConnection();
        QObject::connect(par, &QTcpSocket::readyRead, par, [this] { recebido += par->readAll(); });
        return true;
    }
};

class tst_Envio : public QObject
{
    Q_OBJECT

private slots:
    void chegaInteiroEmOrdem_data();
    void chegaInteiroEmOrdem();
    void semFilaEscreveDireto();
    void seguraAteDescarregar();
    void limiteDaFila();
    void conexaoFechadaNaoEstoura();
};

void tst_Envio::chegaInteiroEmOrdem_data()
{
    QTest::addColumn<int>("mensagens");
    QTest::addColumn<int>("tamanho");
    QTest::addColumn<bool>("segurando");

    QTest::newRow("one message") << 1 << 7 << false;
    QTest::newRow("many small messages") << 2000 << 9 << false;
    QTest::newRow("more than the kernel takes at once") << 64 << 256 * 1024 << false;
    QTest::newRow("held, then written together") << 500 << 9 << true;
    QTest::newRow("held, more than the kernel takes") << 16 << 256 * 1024 << true;
}

// Every byte arrives, in order, whether a message went straight out, waited in the socket's queue,
// or was held and written with others.
void tst_Envio::chegaInteiroEmOrdem()
{
    QFETCH(int, mensagens);
    QFETCH(int, tamanho);
    QFETCH(bool, segurando);

    Conexao c;
    QVERIFY(c.abre());
    Envio envio(c.lado.get(), qint64(mensagens) * tamanho + 1);
    if (segurando)
        envio.segura();
    QByteArray esperado;
    for (int i = 0; i < mensagens; ++i) {
        QByteArray m = QByteArray::number(i).rightJustified(8, '0') + ';';
        m = m.repeated(tamanho / m.size() + 1).left(tamanho);
        esperado += m;
        QVERIFY(envio.envia(m));
    }
    if (segurando) {
        QCOMPARE(envio.naFila(), esperado.size());
        QVERIFY(envio.descarrega());
    }
    QTRY_COMPARE_WITH_TIMEOUT(c.recebido.size(), esperado.size(), 20000);
    QVERIFY(c.recebido == esperado);
    QCOMPARE(envio.naFila(), 0);
    QVERIFY(!envio.estourou());
}

// With nothing queued a message goes to the kernel within the call: the socket's own queue stays
// empty and no turn of the event loop is needed before the peer can read it.
void tst_Envio::semFilaEscreveDireto()
{
    Conexao c;
    QVERIFY(c.abre());
    Envio envio(c.lado.get());
    QVERIFY(envio.envia("SN 1 3 6;"));
    QCOMPARE(c.lado->bytesToWrite(), 0);
    QCOMPARE(envio.naFila(), 0);
    QTRY_COMPARE(c.recebido, QByteArray("SN 1 3 6;"));
}

void tst_Envio::seguraAteDescarregar()
{
    Conexao c;
    QVERIFY(c.abre());
    Envio envio(c.lado.get());
    envio.segura();
    QVERIFY(envio.segurando());
    QVERIFY(envio.envia("SN 1 3 6;"));
    QVERIFY(envio.envia("CH 1 \"a;b\";"));
    QVERIFY(envio.envia("IN 2;"));
    QCOMPARE(envio.naFila(), 25);
    QCOMPARE(c.lado->bytesToWrite(), 0);   // held here, not handed to the socket
    QVERIFY(envio.descarrega());
    QVERIFY(!envio.segurando());
    QTRY_COMPARE(c.recebido, QByteArray("SN 1 3 6;CH 1 \"a;b\";IN 2;"));
    // Not holding any more: the next message goes at once.
    QVERIFY(envio.envia("LI;"));
    QTRY_COMPARE(c.recebido, QByteArray("SN 1 3 6;CH 1 \"a;b\";IN 2;LI;"));
}

#ifdef Q_OS_UNIX
// A peer that never reads: the kernel's buffers fill, then the socket's queue, and the message
// that would pass the bound is refused; nothing more is taken after that. What reached the peer is
// exactly the start of what was accepted.
void tst_Envio::limiteDaFila()
{
    QTcpServer escuta;
    QVERIFY(escuta.listen(QHostAddress::LocalHost, 0));
    const int par = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(par >= 0);
    const int pequeno = 4096;
    ::setsockopt(par, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
    sockaddr_in endereco = {};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(escuta.serverPort());
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QCOMPARE(::connect(par, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco), 0);
    QVERIFY(escuta.waitForNewConnection(5000));
    QTcpSocket *lado = escuta.nextPendingConnection();
    lado->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, pequeno);

    const qint64 limite = 64 * 1024;
    Envio envio(lado, limite);
    const QByteArray m = QByteArray("CH 2 \"") + QByteArray(1000, 'x') + "\";";
    QByteArray aceito;
    int enviadas = 0;
    while (envio.envia(m) && enviadas < 64 * 1024) {
        aceito += m;
        ++enviadas;
    }
    QVERIFY2(envio.estourou(), "64 MiB went out to a peer that never reads");
    QVERIFY(envio.naFila() <= limite + m.size());
    QVERIFY(envio.naFila() > limite - m.size());
    QVERIFY(!envio.envia("LI;"));
    envio.segura();
    QVERIFY(!envio.envia("LI;"));
    QVERIFY(!envio.descarrega());

    // The peer now reads until the end: the queued rest goes out as the loop turns, then the
    // close. The refused message arrives whole if its start had already gone out, else not at all.
    lado->disconnectFromHost();
    QByteArray chegou;
    bool fim = false;
    const auto le = [&] {
        char buf[65536];
        pollfd p = {par, POLLIN, 0};
        while (!fim && ::poll(&p, 1, 0) > 0) {
            const ssize_t n = ::recv(par, buf, sizeof buf, 0);
            if (n <= 0)
                fim = true;
            else
                chegou.append(buf, int(n));
        }
        return fim;
    };
    QTRY_VERIFY_WITH_TIMEOUT(le(), 20000);
    QVERIFY(chegou == aceito || chegou == aceito + m);
    ::close(par);
}
#else
void tst_Envio::limiteDaFila()
{
    QSKIP("needs POSIX sockets for a peer that never reads");
}
#endif

void tst_Envio::conexaoFechadaNaoEstoura()
{
    QTcpSocket nunca;
    Envio envio(&nunca, 16);
    QVERIFY(envio.envia(QByteArray(100, 'x')));
    QVERIFY(!envio.estourou());
    Envio semSocket;
    QVERIFY(semSocket.envia("OK;"));
    QCOMPARE(semSocket.naFila(), 0);
}

QTEST_GUILESS_MAIN(tst_Envio)
#include "tst_envio.moc"
