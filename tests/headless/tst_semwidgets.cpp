/*
 * Runs the server binary as a child process in headless mode. One test reads /proc to prove no
 * window libraries are mapped. Another starts three tables in one process and checks that a player
 * at one table shows up only in that table's log. Both stop the process with SIGTERM and require
 * exit code 0.
 */
#include <QtTest>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

// "velcaOnlineServer --headless" runs without the window libraries: once it listens, neither
// QtGui nor QtWidgets is mapped into the process.
class tst_SemWidgets : public QObject
{
    Q_OBJECT
private slots:
    void semBibliotecasDeJanela();
    void variasMesas();
};

void tst_SemWidgets::semBibliotecasDeJanela()
{
#ifndef Q_OS_LINUX
    QSKIP("reads /proc");
#endif
    QProcess servidor;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("DISPLAY"));
    servidor.setProcessEnvironment(ambiente);
    QByteArray saida;
    connect(&servidor, &QProcess::readyReadStandardOutput, this,
            [&] { saida += servidor.readAllStandardOutput(); });
    servidor.start(QStringLiteral(VELCA_SERVIDOR_BIN), {"--headless", "--port", "0"});
    QVERIFY(servidor.waitForStarted());
    // The maps are read only after the port is printed, so the server is already listening when
    // its loaded libraries are checked.
    QTRY_VERIFY_WITH_TIMEOUT(saida.contains("Porta: "), 20000);

    // On Linux, /proc/<pid>/maps lists every file mapped into the process, so finding a library
    // name there means it was loaded.
    QFile mapas(QStringLiteral("/proc/%1/maps").arg(servidor.processId()));
    QVERIFY(mapas.open(QIODevice::ReadOnly));
    const QByteArray m = mapas.readAll();
    QVERIFY(m.contains("libQt6Core"));
    QVERIFY(m.contains("libQt6Network"));
    QVERIFY2(!m.contains("libQt6Gui"), "QtGui is loaded");
    QVERIFY2(!m.contains("libQt6Widgets"), "QtWidgets is loaded");

    servidor.terminate();
    QVERIFY(servidor.waitForFinished(20000));
    QCOMPARE(servidor.exitCode(), 0);
}

// --tables 3: three independent tables, each with its own port, seats and log prefix.
void tst_SemWidgets::variasMesas()
{
    QProcess servidor;
    QByteArray saida;
    connect(&servidor, &QProcess::readyReadStandardOutput, this,
            [&] { saida += servidor.readAllStandardOutput(); });
    servidor.start(QStringLiteral(VELCA_SERVIDOR_BIN), {"--headless", "--port", "0", "--tables", "3"});
    QVERIFY(servidor.waitForStarted());
    const QRegularExpression portaRe(QStringLiteral("Mesa (\\d): Porta: (\\d+)"));
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(saida).count(QStringLiteral("Porta: ")) == 3, 20000);
    QVERIFY(saida.contains("Limite de arquivos abertos: "));
    // The array is indexed directly by table number 1 to 3, so slot 0 stays unused and zero.
    quint16 portas[4] = {};
    for (auto it = portaRe.globalMatch(QString::fromUtf8(saida)); it.hasNext();) {
        const auto m = it.next();
        portas[m.captured(1).toInt()] = m.captured(2).toUShort();
    }
    QVERIFY(portas[1] && portas[2] && portas[3]);

    // A player at table 2 is seated there alone.
    QTcpSocket j;
    j.connectToHost(QHostAddress::LocalHost, portas[2]);
    QVERIFY(j.waitForConnected(5000));
    QByteArray recebido;
    // readAll is appended on each retry, so "OK;" is found even when it arrives in several pieces.
    QTRY_VERIFY_WITH_TIMEOUT((recebido += j.readAll()).contains("OK;"), 20000);
    j.write("NM \"Ana\" 1;");
    QTRY_VERIFY_WITH_TIMEOUT(saida.contains("Mesa 2: 1 pessoa(s) conectadas"), 20000);
    // Tables 1 and 3 must not count the player, which shows that the tables keep separate seats.
    QVERIFY(!saida.contains("Mesa 1: 1 pessoa(s)"));
    QVERIFY(!saida.contains("Mesa 3: 1 pessoa(s)"));

    servidor.terminate();
    QVERIFY(servidor.waitForFinished(20000));
    saida += servidor.readAllStandardOutput();
    QCOMPARE(servidor.exitCode(), 0);
    // Each table writes its own prefixed shutdown line, so all three must be present.
    for (const char *m : {"Mesa 1: Servidor desligado.", "Mesa 2: Servidor desligado.", "Mesa 3: Servidor desligado."})
        QVERIFY2(saida.contains(m), m);
}

QTEST_GUILESS_MAIN(tst_SemWidgets)
#include "tst_semwidgets.moc"
