/*
 * Tests the windowless server mode in two ways. nivelDoNome and ServidorSemJanela are run
 * in-process against a ServidorVelca, with the log sent to a temporary file. The built server
 * binary is also run as a child process, and its stdout is parsed for the printed port. Test
 * clients then join, play and get dropped, and the program is stopped with SIGTERM. Invalid
 * command-line options must end the program with a nonzero code and name the bad value on stderr.
 */
#include <QtTest>

#include "server/guarda.h"
#include "server/semjanela.h"
#include "server/servidor.h"
#include "tests/server/clienteteste.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cstdio>

class tst_SemJanela : public QObject
{
    Q_OBJECT
private slots:
    void nomesDeNivel_data();
    void nomesDeNivel();
    void registraComCarimbo();
    void programaSemTelaJogaEEncerraNoSinal_data();
    void programaSemTelaJogaEEncerraNoSinal();
    void opcaoInvalidaRecusada_data();
    void opcaoInvalidaRecusada();
    void prazoSemAssentoPelaOpcao();
};

void tst_SemJanela::nomesDeNivel_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<int>("nivel");
    QTest::newRow("equilibrado") << "equilibrado" << 5;
    QTest::newRow("medio") << "medio" << 3;
    // Accents and letter case do not matter, so "Médio" and "LIBERADO" resolve like their plain
    // lowercase forms.
    QTest::newRow("médio") << QString::fromUtf8("Médio") << 3;
    QTest::newRow("controlado") << "controlado" << 2;
    QTest::newRow("liberado") << "LIBERADO" << 1;
    // value_or(0) turns a rejected name into 0, so "facil" and the empty string both expect 0.
    QTest::newRow("unknown") << "facil" << 0;
    QTest::newRow("empty") << "" << 0;
}

void tst_SemJanela::nomesDeNivel()
{
    QFETCH(QString, nome);
    QFETCH(int, nivel);
    QCOMPARE(ServidorSemJanela::nivelDoNome(nome).value_or(0), nivel);
}

void tst_SemJanela::registraComCarimbo()
{
    QTemporaryFile arquivo;
    QVERIFY(arquivo.open());
    // The temporary file is opened a second time through stdio, because ServidorSemJanela writes
    // to a FILE*.
    FILE *saida = std::fopen(qPrintable(arquivo.fileName()), "w");
    QVERIFY(saida);
    auto leSaida = [&] {
        // The stream is flushed before each read, otherwise buffered lines would be missing from
        // the separate QFile read.
        std::fflush(saida);
        QFile f(arquivo.fileName());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    };
    {
        // The server and its wrapper live in this block, so both are destroyed before fclose
        // closes the stream they log to.
        ServidorVelca servidor;
        ServidorSemJanela::Opcoes opcoes;
        opcoes.porta = 0;
        opcoes.nivel = 2;
        opcoes.renuncia = true;
        opcoes.prazo = 45;
        opcoes.substituto = 10;
        ServidorSemJanela semJanela(&servidor, opcoes, saida);
        // The options are applied by the constructor, before inicia, so the server already reports
        // them here.
        QCOMPARE(servidor.nivel(), 2);
        QCOMPARE(servidor.guarda()->prazo(), 45);
        QCOMPARE(servidor.guarda()->substituto(), 10);
        QCOMPARE(servidor.renunciaPermitida(), true);
        QVERIFY(semJanela.inicia());
        // Port 0 lets the system choose a free port, so a nonzero port shows that listening
        // started.
        QVERIFY(servidor.porta() != 0);

        ClienteTeste j;
        QVERIFY(j.conecta(servidor.porta()));
        ESPERA(j, "OK;");
        const QString texto = leSaida();
        // Each log line must be a millisecond timestamp such as 2000-01-02 03:04:05.678, then a
        // space, then the message, which is captured.
        const QRegularExpression linha(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*)$"),
            QRegularExpression::MultilineOption);
        QStringList mensagens;
        for (auto it = linha.globalMatch(texto); it.hasNext();)
            mensagens << it.next().captured(1);
        // value() returns an empty string past the end, so a short log fails these comparisons
        // instead of crashing.
        QCOMPARE(mensagens.value(0), QStringLiteral("Servidor Ativo. Aguardando jogadores."));
        QVERIFY(mensagens.value(1).startsWith(QStringLiteral("IP desse servidor: ")));
        QCOMPARE(mensagens.value(2), QStringLiteral("Porta: %1").arg(servidor.porta()));
        QVERIFY(mensagens.contains(QStringLiteral("Aceitando conexão")));
        // Equal counts of newlines and stamped lines mean that no unstamped line was written.
        QCOMPARE(texto.count(QLatin1Char('\n')), mensagens.size());
    }
    std::fclose(saida);
}

void tst_SemJanela::programaSemTelaJogaEEncerraNoSinal_data()
{
    QTest::addColumn<QStringList>("opcoes");
    QTest::addColumn<bool>("renuncia");
    QTest::newRow("revoking allowed, level by name")
        << QStringList{"--level", "controlado", "--revoke"} << true;
    QTest::newRow("defaults") << QStringList{} << false;
}

// The program runs where no display exists: a platform that would need one is named, and the
// program must not try to open it.
void tst_SemJanela::programaSemTelaJogaEEncerraNoSinal()
{
    QFETCH(QStringList, opcoes);
    QFETCH(bool, renuncia);
    QProcess servidor;
    // With both display variables removed and xcb forced, any attempt to open a window would fail,
    // so normal play proves none is made.
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove(QStringLiteral("DISPLAY"));
    ambiente.remove(QStringLiteral("WAYLAND_DISPLAY"));
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    servidor.setProcessEnvironment(ambiente);
    QByteArray saida;
    connect(&servidor, &QProcess::readyReadStandardOutput, this,
            [&] { saida += servidor.readAllStandardOutput(); });
    servidor.start(QStringLiteral(VELCA_SERVIDOR_BIN),
                   QStringList{"--headless", "--port", "0"} + opcoes);
    QVERIFY(servidor.waitForStarted());
    const QRegularExpression portaRe(QStringLiteral("Porta: (\\d+)"));
    QTRY_VERIFY_WITH_TIMEOUT(portaRe.match(QString::fromUtf8(saida)).hasMatch(), 20000);
    // The port is parsed from the same accumulated output, which the previous check already
    // matched.
    const quint16 porta = portaRe.match(QString::fromUtf8(saida)).captured(1).toUShort();

    ClienteTeste jogadores[4];
    const char *nomes[4] = {"Ana", "Bia", "Caio", "Duda"};
    for (int i = 0; i < 4; ++i) {
        QVERIFY(jogadores[i].conecta(porta));
        ESPERA(jogadores[i], "OK;");
        // i % 2 + 1 sends 1, 2, 1, 2 for Ana, Bia, Caio and Duda.
        jogadores[i].envia(QByteArray("NM \"") + nomes[i] + "\" " + QByteArray::number(i % 2 + 1) + ";");
        QTRY_VERIFY(jogadores[i].pendente().contains(QByteArray(" 1 \"") + nomes[i] + "\""));
    }
    for (auto &j : jogadores) {
        QTRY_VERIFY(j.pendente().contains("DK "));
        // With --revoke, each client's pending data must end in RE;. Without it, RE; must never
        // appear.
        if (renuncia)
            QTRY_VERIFY(j.pendente().endsWith("RE;"));
        else
            QVERIFY(!j.pendente().contains("RE;"));
    }
    QTRY_VERIFY(saida.contains("4 pessoa(s) conectadas"));

    servidor.terminate(); // SIGTERM
    QVERIFY(servidor.waitForFinished(20000));
    // Output written just before exit may not have raised readyRead yet, so it is collected here
    // before the last-line check.
    saida += servidor.readAllStandardOutput();
    QCOMPARE(servidor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(servidor.exitCode(), 0);
    // A zero exit code and this closing line show that SIGTERM was handled by a clean shutdown
    // rather than by being killed.
    QVERIFY2(saida.trimmed().endsWith("Servidor desligado."), saida.constData());
}

void tst_SemJanela::opcaoInvalidaRecusada_data()
{
    QTest::addColumn<QStringList>("opcoes");
    QTest::addColumn<QByteArray>("mensagem");
    QTest::newRow("unknown level") << QStringList{"--level", "facil"} << QByteArray("facil");
    QTest::newRow("negative grace") << QStringList{"--grace", "-1"} << QByteArray("--grace: -1");
    QTest::newRow("substitute not a number") << QStringList{"--substitute", "x"} << QByteArray("--substitute: x");
}

void tst_SemJanela::opcaoInvalidaRecusada()
{
    QFETCH(QStringList, opcoes);
    QFETCH(QByteArray, mensagem);
    QProcess servidor;
    servidor.start(QStringLiteral(VELCA_SERVIDOR_BIN), QStringList{"--headless", "--port", "0"} + opcoes);
    QVERIFY(servidor.waitForFinished(20000));
    QVERIFY(servidor.exitCode() != 0);
    QVERIFY(servidor.readAllStandardError().contains(mensagem));
}

// --unseated-timeout sets how long a connection may stay without a seat; a bad value is refused.
void tst_SemJanela::prazoSemAssentoPelaOpcao()
{
    QProcess ruim;
    ruim.start(QStringLiteral(VELCA_SERVIDOR_BIN), {"--headless", "--port", "0", "--unseated-timeout", "x"});
    QVERIFY(ruim.waitForFinished(20000));
    QVERIFY(ruim.exitCode() != 0);
    QVERIFY(ruim.readAllStandardError().contains("x"));

    QProcess servidor;
    QByteArray saida;
    connect(&servidor, &QProcess::readyReadStandardOutput, this, [&] { saida += servidor.readAllStandardOutput(); });
    servidor.start(QStringLiteral(VELCA_SERVIDOR_BIN), {"--headless", "--port", "0", "--unseated-timeout", "0.5"});
    QVERIFY(servidor.waitForStarted());
    const QRegularExpression portaRe(QStringLiteral("Porta: (\\d+)"));
    QTRY_VERIFY_WITH_TIMEOUT(portaRe.match(QString::fromUtf8(saida)).hasMatch(), 20000);
    ClienteTeste ocioso;
    QVERIFY(ocioso.conecta(portaRe.match(QString::fromUtf8(saida)).captured(1).toUShort()));
    ESPERA(ocioso, "OK;");
    // A client that gets OK; but never sends NM must be dropped once the 0.5 s fractional limit
    // passes.
    QVERIFY(ocioso.esperaFechar(20000));
    // The expected text is written as UTF-8 bytes because saida holds the raw stdout bytes.
    QTRY_VERIFY(saida.contains("Assento 1: sem assento h\xc3\xa1 0.5 s; conex\xc3\xa3o encerrada."));
    servidor.terminate();
    QVERIFY(servidor.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(tst_SemJanela)
#include "tst_semjanela.moc"
