/*
 * Installs the build with cmake --install and DESTDIR into a temporary folder, then inspects the
 * installed tree. initTestCase must run first: it sets m_raiz and m_unidade, which every other
 * test reads through caminho. The program list comes from a comma-separated build definition. The
 * expected icon sizes come from the committed jogador-N.png files. scriptDoServico pulls the
 * /bin/sh line out of the installed systemd unit so it can be run with another program in place of
 * the server. The same install is shared by all tests and lives as long as m_destino.
 */
#include "tests/cli/processo.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString leTexto(const QString &caminho)
{
    QFile f(caminho);
    // An unreadable file gives an empty string, which the callers treat as a failure.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList programas()
{
    return QStringLiteral(VELCA_PROGRAMAS_LISTA).split(QLatin1Char(','));
}

// The sizes drawn by the generator, from the committed icons.
QList<int> tamanhos()
{
    QList<int> t;
    // A file such as jogador-48.png yields 48, and other names are skipped. The list is sorted, so
    // the sizes come out ascending.
    const QRegularExpression nome(QStringLiteral("^jogador-(\\d+)\\.png$"));
    for (const QString &f : QDir(QStringLiteral(VELCA_ICONES)).entryList(QDir::Files)) {
        const auto m = nome.match(f);
        if (m.hasMatch())
            t << m.captured(1).toInt();
    }
    std::sort(t.begin(), t.end());
    return t;
}

QString valorDaChave(const QString &desktop, const QString &chave)
{
    // The key is placed into the pattern unescaped, and the first matching line wins. For a line
    // Comment=Jogo, the result is Jogo. A missing key gives an empty string.
    const QRegularExpression r(QStringLiteral("^") + chave + QStringLiteral("=(.*)$"), QRegularExpression::MultilineOption);
    return r.match(desktop).captured(1);
}

} // namespace

// Installs this build into a temporary folder and checks what a machine would get.
class tst_Instalacao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void programaResponde_data();
    void programaResponde();
    void manual_data();
    void manual();
    void entradasDoMenu();
    void metainfo();
    void icones();
    void servico_data();
    void servico();
    void servicoIniciaOServidor();
    void arquivoDeOpcoes();

private:
    QString caminho(const QString &relativo) const { return m_raiz + QLatin1Char('/') + relativo; }
    QString scriptDoServico(const QString &programa) const;

    // The install lives as long as the test object, so every test sees the same tree.
    QTemporaryDir m_destino;
    // The prefix is added after the DESTDIR path because cmake installs into DESTDIR plus the
    // configured prefix.
    QString m_raiz;      // DESTDIR + prefix
    QString m_unidade;   // the installed service file
};

void tst_Instalacao::initTestCase()
{
    QVERIFY(m_destino.isValid());
    QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
    a.insert(QStringLiteral("DESTDIR"), m_destino.path());
    const SaidaDoProcesso s = rodaProcesso(QStringLiteral(VELCA_CMAKE), { QStringLiteral("--install"), QStringLiteral(VELCA_BUILD) }, a);
    QVERIFY2(s.terminou && s.codigo == 0, qPrintable(s.saida + s.erro));
    // This is the DESTDIR path followed by the prefix. The installed files refer to the prefix
    // path without DESTDIR.
    m_raiz = m_destino.path() + QStringLiteral(VELCA_PREFIXO);
    QVERIFY2(QDir(m_raiz).exists(), qPrintable(m_raiz));
    m_unidade = caminho(QStringLiteral("lib/systemd/system/velcaonline-server.service"));
}

void tst_Instalacao::programaResponde_data()
{
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QString>("opcao");
    for (const QString &p : programas())
        for (const char *opcao : { "--version", "--help" })
            QTest::addRow("%s %s", qPrintable(p), opcao) << p << QString::fromLatin1(opcao);
}

void tst_Instalacao::programaResponde()
{
    QFETCH(QString, programa);
    QFETCH(QString, opcao);
    const QString bin = caminho(QStringLiteral("bin/") + programa);
    QVERIFY2(QFileInfo(bin).isExecutable(), qPrintable(bin));
    const SaidaDoProcesso s = rodaProcesso(bin, { opcao }, ambienteSemTela());
    QVERIFY2(s.terminou, qPrintable(s.erro));
    QCOMPARE(s.codigo, 0);
    if (opcao == QLatin1String("--version"))
        QCOMPARE(s.saida, programa + QStringLiteral(" " VELCA_VERSAO_ESPERADA "\n"));
    else
        QVERIFY(s.saida.startsWith(QStringLiteral("Uso: ") + programa));
}

void tst_Instalacao::manual_data()
{
    QTest::addColumn<QString>("programa");
    for (const QString &p : programas())
        QTest::newRow(qPrintable(p)) << p;
}

void tst_Instalacao::manual()
{
    QFETCH(QString, programa);
    const QString pagina = caminho(QStringLiteral("share/man/man6/") + programa + QStringLiteral(".6"));
    const QString texto = leTexto(pagina);
    QVERIFY2(!texto.isEmpty(), qPrintable(pagina));
    // The page must open with a .TH line carrying the uppercased program name and section 6.
    QVERIFY(texto.startsWith(QStringLiteral(".TH ") + programa.toUpper() + QStringLiteral(" 6 ")));

    // Every option of the program's help is in its manual page.
    const SaidaDoProcesso ajuda = rodaProcesso(caminho(QStringLiteral("bin/") + programa), { QStringLiteral("--help") }, ambienteSemTela());
    QCOMPARE(ajuda.codigo, 0);
    // This matches help lines that start with two spaces, an optional short form such as "-p, ",
    // and a long option. The capture is the name after --.
    const QRegularExpression opcao(QStringLiteral("^  (?:-\\w, )?--([\\w-]+)"), QRegularExpression::MultilineOption);
    int n = 0;
    for (auto it = opcao.globalMatch(ajuda.saida); it.hasNext(); ++n) {
        const QString nome = it.next().captured(1);
        // In roff, a hyphen is written as \-, so --unseated-timeout must appear in the page as
        // \-\-unseated\-timeout.
        QVERIFY2(texto.contains(QStringLiteral("\\-\\-") + QString(nome).replace(QLatin1Char('-'), QStringLiteral("\\-"))),
                 qPrintable(programa + QStringLiteral(".6 lacks --") + nome));
    }
    // Requiring at least three matches keeps the loop from passing vacuously if the help layout
    // stops matching the pattern.
    QVERIFY(n >= 3);

    // groff reads it without a warning.
    const QString groff = QStandardPaths::findExecutable(QStringLiteral("groff"));
    if (groff.isEmpty())
        QSKIP("groff is not installed (./velca installs groff-base)");
    // -ww turns on all warnings and -z discards the formatted output, so any text on stderr counts
    // as a warning.
    const SaidaDoProcesso g = rodaProcesso(groff, { "-t", "-man", "-ww", "-z", "-K", "utf-8", "-Tutf8", pagina }, ambienteSemTela());
    QVERIFY(g.terminou);
    QCOMPARE(g.codigo, 0);
    QCOMPARE(g.erro, QString());
}

void tst_Instalacao::entradasDoMenu()
{
    const QString validador = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validador.isEmpty(), "desktop-file-validate is missing: ./velca installs desktop-file-utils");
    const QDir pasta(caminho(QStringLiteral("share/applications")));
    const QStringList entradas = pasta.entryList({ QStringLiteral("*.desktop") }, QDir::Files);
    QCOMPARE(entradas.size(), 2);
    QStringList executaveis;
    for (const QString &e : entradas) {
        const QString arquivo = pasta.filePath(e);
        const SaidaDoProcesso v = rodaProcesso(validador, { arquivo }, ambienteSemTela());
        // The validator must accept the file silently, so any hint or warning it prints fails the
        // test.
        QVERIFY2(v.terminou && v.codigo == 0 && v.saida.isEmpty() && v.erro.isEmpty(),
                 qPrintable(e + QStringLiteral(": ") + v.saida + v.erro));
        const QString texto = leTexto(arquivo);
        QVERIFY(valorDaChave(texto, QStringLiteral("Categories")).contains(QStringLiteral("CardGame;")));
        QVERIFY(!valorDaChave(texto, QStringLiteral("Comment")).isEmpty());
        // Only the first word of Exec is kept, so field codes or arguments after it do not affect
        // the executable check.
        const QString exec = valorDaChave(texto, QStringLiteral("Exec")).section(QLatin1Char(' '), 0, 0);
        QVERIFY2(QFileInfo(caminho(QStringLiteral("bin/") + exec)).isExecutable(), qPrintable(exec));
        executaveis << exec;
        // The menu shows its icon in every size.
        const QString icone = valorDaChave(texto, QStringLiteral("Icon"));
        for (int t : tamanhos()) {
            const QString png = caminho(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(t).arg(icone));
            QVERIFY2(QFile::exists(png), qPrintable(png));
        }
        // The desktop file's name is the id that the icon and the metainfo use.
        QCOMPARE(e, icone + QStringLiteral(".desktop"));
    }
    executaveis.sort();
    // The two desktop files must launch two different programs: the client and the server.
    QCOMPARE(executaveis, (QStringList{ "velcaOnline", "velcaOnlineServer" }));
}

void tst_Instalacao::metainfo()
{
    const QString validador = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    QVERIFY2(!validador.isEmpty(), "appstreamcli is missing: ./velca installs appstream");
    const QDir pasta(caminho(QStringLiteral("share/metainfo")));
    const QStringList arquivos = pasta.entryList({ QStringLiteral("*.metainfo.xml") }, QDir::Files);
    QCOMPARE(arquivos.size(), 1);
    const SaidaDoProcesso v = rodaProcesso(validador, { "validate", "--no-net", pasta.filePath(arquivos.first()) }, ambienteSemTela());
    QVERIFY2(v.terminou && v.codigo == 0, qPrintable(v.saida + v.erro));
    const QString texto = leTexto(pasta.filePath(arquivos.first()));
    // The first <id> element gives the id, which must match the file name, the launchable desktop
    // id and an installed desktop file.
    const QString id = QRegularExpression(QStringLiteral("<id>([^<]+)</id>")).match(texto).captured(1);
    QCOMPARE(arquivos.first(), id + QStringLiteral(".metainfo.xml"));
    QVERIFY(texto.contains(QStringLiteral("<launchable type=\"desktop-id\">") + id + QStringLiteral(".desktop</launchable>")));
    QVERIFY(QFile::exists(caminho(QStringLiteral("share/applications/") + id + QStringLiteral(".desktop"))));
    // The release list must contain the version this build expects, the same one that --version
    // prints.
    QVERIFY(texto.contains(QStringLiteral("<release version=\"" VELCA_VERSAO_ESPERADA "\"")));
    for (const QString &p : programas())
        QVERIFY2(texto.contains(QStringLiteral("<binary>") + p + QStringLiteral("</binary>")), qPrintable(p));
}

void tst_Instalacao::icones()
{
    const QList<int> t = tamanhos();
    for (int esperado : { 16, 22, 24, 32, 48, 64, 128, 256 })
        QVERIFY2(t.contains(esperado), qPrintable(QString::number(esperado)));
    const QDir hicolor(caminho(QStringLiteral("share/icons/hicolor")));
    // Comparing the folder count with the number of committed sizes catches installed sizes that
    // have no source icon.
    QStringList pastas = hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(pastas.size(), t.size());
    for (int tamanho : t) {
        const QDir apps(hicolor.filePath(QStringLiteral("%1x%1/apps").arg(tamanho)));
        const QStringList pngs = apps.entryList({ QStringLiteral("*.png") }, QDir::Files);
        // Each size folder must hold exactly two PNGs, each checked to be a real PNG with the
        // square size its folder names.
        QCOMPARE(pngs.size(), 2);
        for (const QString &png : pngs) {
            QImageReader leitor(apps.filePath(png));
            QCOMPARE(leitor.format(), QByteArray("png"));
            QCOMPARE(leitor.size(), QSize(tamanho, tamanho));
        }
    }
}

// The shell line of the unit's ExecStart, as systemd hands it to /bin/sh, with the program
// replaced by `programa`.
QString tst_Instalacao::scriptDoServico(const QString &programa) const
{
    QString unidade = leTexto(m_unidade);
    // Joining backslash-continued lines first lets a multi-line ExecStart be matched as a single
    // line.
    unidade.replace(QStringLiteral("\\\n"), QStringLiteral(" "));
    const QString linha = QRegularExpression(QStringLiteral("^ExecStart=(.*)$"), QRegularExpression::MultilineOption)
                              .match(unidade).captured(1);
    // The line must have the form /bin/sh -c '<script>' <name>. The script may contain no single
    // quote, and the trailing word becomes $0.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^/bin/sh -c '([^']*)' \\S+$")).match(linha);
    if (!m.hasMatch())
        return {};
    QString script = m.captured(1);
    // systemd writes a literal $ as $$ in unit files, so the script is restored to what the shell
    // will actually see.
    script.replace(QStringLiteral("$$"), QStringLiteral("$"));
    // The unit names the server by its final path, which is the prefix without DESTDIR, so that is
    // the text replaced.
    const QString bin = QStringLiteral(VELCA_PREFIXO "/bin/velcaOnlineServer");
    if (!script.contains(bin))
        return {};
    return script.replace(bin, programa);
}

void tst_Instalacao::servico_data()
{
    QTest::addColumn<QStringList>("ambiente");
    QTest::addColumn<QStringList>("argumentos");
    // With no variable set, only --headless is passed, and an empty value counts the same as an
    // unset one.
    QTest::newRow("nothing set") << QStringList() << QStringList{ "--headless" };
    QTest::newRow("empty settings") << QStringList{ "PORTA=", "NIVEL=", "RENUNCIA=", "REGISTRO=", "PRAZO=", "SUBSTITUTO=",
                                                      "SEM_ASSENTO=" }
                                    << QStringList{ "--headless" };
    QTest::newRow("port") << QStringList{ "PORTA=4000" } << QStringList{ "--headless", "--port", "4000" };
    QTest::newRow("everything") << QStringList{ "PORTA=4000", "NIVEL=liberado", "RENUNCIA=sim", "REGISTRO=maos.jsonl" }
                                << QStringList{ "--headless", "--port", "4000", "--level", "liberado", "--revoke",
                                                "--record", "maos.jsonl" };
    QTest::newRow("grace and substitute") << QStringList{ "PRAZO=0", "SUBSTITUTO=30" }
                                          << QStringList{ "--headless", "--grace", "0", "--substitute", "30" };
    QTest::newRow("unseated timeout") << QStringList{ "SEM_ASSENTO=10" }
                                      << QStringList{ "--headless", "--unseated-timeout", "10" };
    QTest::newRow("record only") << QStringList{ "REGISTRO=/srv/mesa/maos.jsonl" }
                                 << QStringList{ "--headless", "--record", "/srv/mesa/maos.jsonl" };
    // RENUNCIA adds --revoke for "sim" and nothing for "nao".
    QTest::newRow("revoke refused") << QStringList{ "RENUNCIA=nao" } << QStringList{ "--headless" };
    // A blank inside a value must not split it, so the script has to quote its expansions.
    QTest::newRow("value with a blank stays one argument")
        << QStringList{ "NIVEL=muito alto" } << QStringList{ "--headless", "--level", "muito alto" };
}

void tst_Instalacao::servico()
{
    QFETCH(QStringList, ambiente);
    QFETCH(QStringList, argumentos);
    // printf '%s\n' stands in for the server and prints each argument it gets on its own line. Its
    // output then spells out the argument list the unit would pass.
    const QString script = scriptDoServico(QStringLiteral("printf '%s\\n'"));
    QVERIFY2(!script.isEmpty(), qPrintable(leTexto(m_unidade)));
    QProcessEnvironment a = ambienteSemTela();
    // All seven settings are cleared from the inherited environment, so only the row's own
    // variables reach the script.
    for (const char *v : { "PORTA", "NIVEL", "RENUNCIA", "REGISTRO", "PRAZO", "SUBSTITUTO", "SEM_ASSENTO" })
        a.remove(QString::fromLatin1(v));
    for (const QString &e : ambiente)
        a.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    const SaidaDoProcesso s = rodaProcesso(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script, QStringLiteral("teste") }, a);
    QVERIFY2(s.terminou && s.codigo == 0, qPrintable(s.erro));
    QCOMPARE(s.saida, argumentos.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void tst_Instalacao::servicoIniciaOServidor()
{
    // The unit's command line starts the installed server without a display; port 0 picks a free port.
    const QString script = scriptDoServico(caminho(QStringLiteral("bin/velcaOnlineServer")));
    QVERIFY(!script.isEmpty());
    QProcessEnvironment a = ambienteSemTela();
    a.insert(QStringLiteral("PORTA"), QStringLiteral("0"));
    a.insert(QStringLiteral("NIVEL"), QStringLiteral("controlado"));
    a.insert(QStringLiteral("RENUNCIA"), QStringLiteral("sim"));
    const QString registro = m_destino.filePath(QStringLiteral("maos.jsonl"));
    a.insert(QStringLiteral("REGISTRO"), registro);
    a.insert(QStringLiteral("PRAZO"), QStringLiteral("60"));
    a.insert(QStringLiteral("SUBSTITUTO"), QStringLiteral("30"));
    a.insert(QStringLiteral("SEM_ASSENTO"), QStringLiteral("20"));
    QProcess servidor;
    servidor.setProcessEnvironment(a);
    QString saida;
    connect(&servidor, &QProcess::readyReadStandardOutput, this,
            [&] { saida += QString::fromUtf8(servidor.readAllStandardOutput()); });
    servidor.start(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script, QStringLiteral("teste") });
    QVERIFY(servidor.waitForStarted());
    // The pattern rejects "Porta: 0", so the printed port must be the one the system actually
    // chose.
    QTRY_VERIFY2_WITH_TIMEOUT(QRegularExpression(QStringLiteral("Porta: [1-9]\\d*")).match(saida).hasMatch(),
                              qPrintable(saida + servidor.readAllStandardError()), 30000);
    // The record file must already exist once the port is printed, so the REGISTRO setting reached
    // the server at startup.
    QVERIFY(QFile::exists(registro));
    // SIGTERM goes to the process started here, /bin/sh, and the test requires a normal exit with
    // code 0.
    servidor.terminate();
    QVERIFY(servidor.waitForFinished(30000));
    QCOMPARE(servidor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(servidor.exitCode(), 0);
}

void tst_Instalacao::arquivoDeOpcoes()
{
    const QString unidade = leTexto(m_unidade);
    QVERIFY(unidade.contains(QStringLiteral("DynamicUser=yes")));
    // The leading newline keeps DynamicUser=yes from counting as a User= line.
    QVERIFY(!unidade.contains(QStringLiteral("\nUser=")));
    // The unit reads the settings file from where it was installed.
    const QString caminhoOpcoes = QRegularExpression(QStringLiteral("^EnvironmentFile=-(.*)$"), QRegularExpression::MultilineOption)
                                      .match(unidade).captured(1);
    QVERIFY(!caminhoOpcoes.isEmpty());
    const QString opcoes = leTexto(m_destino.path() + caminhoOpcoes);
    QVERIFY2(!opcoes.isEmpty(), qPrintable(caminhoOpcoes));
    // Every setting the file offers is read by the unit, and every setting the unit reads is in the file.
    QStringList doArquivo, daUnidade;
    for (auto it = QRegularExpression(QStringLiteral("^#?([A-Z_]+)="), QRegularExpression::MultilineOption).globalMatch(opcoes); it.hasNext();)
        doArquivo << it.next().captured(1);
    // The unit refers to each setting as $${NAME}. A name may appear more than once, hence the
    // duplicates are removed before comparing.
    for (auto it = QRegularExpression(QStringLiteral("\\$\\$\\{([A-Z_]+)")).globalMatch(unidade); it.hasNext();)
        daUnidade << it.next().captured(1);
    doArquivo.sort();
    daUnidade.sort();
    daUnidade.removeDuplicates();
    QVERIFY(!doArquivo.isEmpty());
    QCOMPARE(doArquivo, daUnidade);
    // Every setting is commented out: the installed file changes nothing until someone edits it.
    QVERIFY(!QRegularExpression(QStringLiteral("^[A-Z_]+="), QRegularExpression::MultilineOption).match(opcoes).hasMatch());

    const QString analisador = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analisador.isEmpty())
        QSKIP("systemd-analyze is not installed");
    const SaidaDoProcesso v = rodaProcesso(analisador, { QStringLiteral("verify"), QStringLiteral("--man=no"), m_unidade }, ambienteSemTela());
    QVERIFY2(v.terminou && v.codigo == 0, qPrintable(v.saida + v.erro));
}

QTEST_GUILESS_MAIN(tst_Instalacao)
#include "tst_instalacao.moc"
