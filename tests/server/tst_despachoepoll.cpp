// The headless server's epoll event loop: timers, posted events, nested loops and sockets, run
// with it as the loop of this whole test process.

#include "server/despachoepoll.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

// Every slot runs under the dispatcher that main installs, so all timers, posted events and
// sockets here go through DespachoEpoll.
class tst_DespachoEpoll : public QObject
{
    Q_OBJECT

private slots:
    void ehOLacoDoProcesso();
    void unicosEmOrdem_data();
    void unicosEmOrdem();
    void repetidoParaNoProprioSlot();
    void tempoRestante();
    void eventosPostados();
    void lacoAninhadoTermina();
    void soqueteIdaEVolta_data();
    void soqueteIdaEVolta();
};

void tst_DespachoEpoll::ehOLacoDoProcesso()
{
    // The cast gives null under any other dispatcher class, and the other slots would then test
    // some other loop.
    QVERIFY(qobject_cast<DespachoEpoll *>(QAbstractEventDispatcher::instance()));
}

void tst_DespachoEpoll::unicosEmOrdem_data()
{
    QTest::addColumn<QList<int>>("intervalos");
    QTest::newRow("zero") << QList<int> {0};
    QTest::newRow("crescentes") << QList<int> {0, 5, 20, 40};
    QTest::newRow("fora de ordem") << QList<int> {30, 0, 10, 10};
}

// Starts one precise single-shot timer per interval and records, in the order they fire, each
// timer's index and the elapsed milliseconds.
void tst_DespachoEpoll::unicosEmOrdem()
{
    QFETCH(QList<int>, intervalos);
    QElapsedTimer relogio;
    relogio.start();
    QList<int> disparos;
    QList<qint64> quando;
    for (int i = 0; i < intervalos.size(); ++i) {
        auto *t = new QTimer(this);
        t->setSingleShot(true);
        t->setTimerType(Qt::PreciseTimer);
        connect(t, &QTimer::timeout, this, [&, i, t] {
            disparos.append(i);
            quando.append(relogio.elapsed());
            // deleteLater posts a deferred delete, so firing also exercises posted events.
            t->deleteLater();
        });
        t->start(intervalos[i]);
    }
    QTRY_COMPARE(disparos.size(), intervalos.size());
    // Each fired once, never early, and a shorter one never after a longer one.
    for (int k = 0; k < disparos.size(); ++k) {
        // For {30, 0, 10, 10}, index 1 must fire first, then 2 and 3 in either order, then 0. Only
        // <= is required, so the two 10 ms timers may swap.
        QVERIFY(quando[k] >= intervalos[disparos[k]]);
        if (k > 0)
            QVERIFY(intervalos[disparos[k - 1]] <= intervalos[disparos[k]]);
    }
}

// A repeating 2 ms timer that is stopped from its own handler on the third firing must not fire
// again.
void tst_DespachoEpoll::repetidoParaNoProprioSlot()
{
    QTimer t;
    t.setInterval(2);
    int vezes = 0;
    connect(&t, &QTimer::timeout, this, [&] {
        if (++vezes == 3)
            t.stop();
    });
    t.start();
    QTRY_COMPARE(vezes, 3);
    QVERIFY(!t.isActive());
    // Stopped means stopped: a later timer fires and the count is still three.
    QTimer depois;
    depois.setSingleShot(true);
    QSignalSpy espera(&depois, &QTimer::timeout);
    depois.start(30);
    QVERIFY(espera.wait());
    QCOMPARE(vezes, 3);
}

void tst_DespachoEpoll::tempoRestante()
{
    QTimer t;
    t.start(10000);
    const int resta = t.remainingTime();
    // A second of slack below the interval allows for a slow start.
    QVERIFY(resta > 9000 && resta <= 10000);
    t.stop();
    QCOMPARE(t.remainingTime(), -1);
}

void tst_DespachoEpoll::eventosPostados()
{
    // QPointer turns null once the object is destroyed, which shows that the posted delete ran.
    QPointer<QObject> apagado = new QObject;
    apagado->deleteLater();
    bool chamado = false;
    QMetaObject::invokeMethod(this, [&] { chamado = true; }, Qt::QueuedConnection);
    // A queued call must not run synchronously. It waits for the loop that QTRY_VERIFY spins.
    QVERIFY(!chamado);
    QTRY_VERIFY(chamado);
    QTRY_VERIFY(apagado.isNull());
}

void tst_DespachoEpoll::lacoAninhadoTermina()
{
    QEventLoop laco;
    QTimer::singleShot(5, &laco, &QEventLoop::quit);
    bool externo = false;
    // This timer belongs to the test object, not to the nested loop, yet it must fire while only
    // the nested loop runs, before the 5 ms quit.
    QTimer::singleShot(0, this, [&] { externo = true; });
    laco.exec();
    QVERIFY(externo);
}

void tst_DespachoEpoll::soqueteIdaEVolta_data()
{
    QTest::addColumn<int>("tamanho");
    QTest::newRow("um comando") << 8;
    // More than the kernel takes at once: the rest leaves through the write notifier.
    QTest::newRow("oito megabytes") << 8 * 1024 * 1024;
}

void tst_DespachoEpoll::soqueteIdaEVolta()
{
    QFETCH(int, tamanho);
    QTcpServer servidor;
    QVERIFY(servidor.listen(QHostAddress::LocalHost, 0));
    QTcpSocket cliente;
    cliente.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    // The test goes on once a connection is pending, whichever way it was detected.
    QVERIFY(servidor.waitForNewConnection(5000) || servidor.hasPendingConnections());
    QTcpSocket *lado = servidor.nextPendingConnection();
    QVERIFY(lado);
    QTRY_COMPARE(cliente.state(), QAbstractSocket::ConnectedState);

    QByteArray dados(tamanho, 'x');
    // Marks each 4096-byte block with a cycling letter, so a lost or reordered block fails the
    // comparison. For example, the block at 27 × 4096 gets 'b'.
    for (int i = 0; i < tamanho; i += 4096)
        dados[i] = char('a' + (i / 4096) % 26);
    QByteArray chegou;
    // Data may arrive over many reads, so each readyRead is appended.
    connect(lado, &QTcpSocket::readyRead, this, [&] { chegou += lado->readAll(); });
    cliente.write(dados);
    QTRY_COMPARE_WITH_TIMEOUT(chegou.size(), tamanho, 20000);
    QCOMPARE(chegou, dados);
    // The sender's buffer must drain as well before the close is tested.
    QTRY_COMPARE(cliente.bytesToWrite(), qint64(0));

    QSignalSpy fechou(lado, &QTcpSocket::disconnected);
    cliente.disconnectFromHost();
    QVERIFY(fechou.wait());
}

int main(int argc, char *argv[])
{
    // The dispatcher is set before the application object exists, which is why main is written out
    // by hand.
    QCoreApplication::setEventDispatcher(new DespachoEpoll);
    QCoreApplication app(argc, argv);
    tst_DespachoEpoll t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_despachoepoll.moc"
