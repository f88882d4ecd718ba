#include "bot/jogadorbot.h"
#include "server/guarda.h"
#include "server/servidor.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// How the velcaBot program ends: a table that closes outside a match is an ordinary end (status
// 0); a drop in the middle of a match it cannot come back from is a failure (status 1) with a line
// that says why. The program runs as a process against a real server in this test, with three
// bots of this process at the table.
class tst_SaidaBot : public QObject
{
    Q_OBJECT

private slots:
    void fimDaMesa_data();
    void fimDaMesa();
};

void tst_SaidaBot::fimDaMesa_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<bool>("comPartida");
    QTest::addColumn<int>("codigo");
    QTest::addColumn<QString>("linha");
    QTest::newRow("server stops before any deal")
        << "para" << false << 0 << "velcaBot Eva: Conexão ao servidor fechada.";
    QTest::newRow("server stops mid-match")
        << "para" << true << 1 << "velcaBot Eva: Não foi possível voltar à mesa: o servidor recusou a conexão.";
    QTest::newRow("seat freed mid-match")
        << "expulsa" << true << 1 << "velcaBot Eva: Não foi possível voltar à mesa: o lugar não está mais guardado.";
}

void tst_SaidaBot::fimDaMesa()
{
    QFETCH(QString, como);
    QFETCH(bool, comPartida);
    QFETCH(int, codigo);
    QFETCH(QString, linha);

    ServidorVelca servidor;
    servidor.setSemente(11);
    QVERIFY(servidor.inicia(0, QHostAddress::LocalHost));

    QProcess eva;
    eva.setProcessChannelMode(QProcess::SeparateChannels);
    QSignalSpy terminou(&eva, &QProcess::finished);
    eva.start(QStringLiteral(VELCA_BOT_BIN),
              {QStringLiteral("--port"), QString::number(servidor.porta()), QStringLiteral("--name"),
               QStringLiteral("Eva"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("--seed"),
               QStringLiteral("1")});
    QVERIFY(eva.waitForStarted());
    QByteArray erros;
    connect(&eva, &QProcess::readyReadStandardError, this, [&] { erros += eva.readAllStandardError(); });
    QVERIFY2(QTest::qWaitFor([&] { return servidor.conectados() == 1; }, 20000), erros.constData());
    int assento = 0;
    for (int i = 1; i <= 4; ++i)
        if (servidor.ocupado(i))
            assento = i;
    QVERIFY2(assento, erros.constData());

    std::array<std::unique_ptr<JogadorBot>, 3> outros;
    if (comPartida) {
        const char *nomes[3] = {"Bia", "Caio", "Duda"};
        for (int i = 0; i < 3; ++i) {
            outros[i] = std::make_unique<JogadorBot>(QString::fromLatin1(nomes[i]), i % 2 + 1);
            outros[i]->setAtraso(20);
            outros[i]->setReconecta(false);
            outros[i]->conecta(QStringLiteral("127.0.0.1"), servidor.porta());
            QTRY_COMPARE_WITH_TIMEOUT(servidor.conectados(), i + 2, 20000);
        }
        // Into the second trick of the first hand.
        QTRY_VERIFY_WITH_TIMEOUT(servidor.arbitro().emJogo() && servidor.arbitro().vazasJogadas() >= 1, 20000);
    }

    if (como == QLatin1String("para"))
        servidor.para();
    else
        servidor.expulsa(assento);

    QVERIFY(terminou.wait(30000));
    QCOMPARE(eva.exitStatus(), QProcess::NormalExit);
    erros += eva.readAllStandardError();
    const QStringList linhas = QString::fromUtf8(erros).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!linhas.isEmpty() && linhas.contains(linha), qPrintable(linhas.join(QLatin1Char('|'))));
    QCOMPARE(eva.exitCode(), codigo);
    QCOMPARE(linhas.contains(QStringLiteral("velcaBot Eva: sentou à mesa.")), true);
}

QTEST_GUILESS_MAIN(tst_SaidaBot)
#include "tst_saidabot.moc"
