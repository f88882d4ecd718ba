/*
 * Tests the command-line help layer in two ways. First it calls ajuda::pedido, ajuda::textoAjuda
 * and ajuda::textoVersao directly on the sample program built by exemplo(). Then it runs the built
 * player, server and bot binaries, and a bash script, through rodaProcesso with every display
 * variable removed. The direct tests pin down which argument counts as a help or version request
 * and how the help text is laid out. The process tests check exit codes, that success goes to
 * stdout and errors to stderr, and that none of palavrasEmIngles appears anywhere.
 */
#include "cli/ajuda.h"
#include "tests/cli/processo.h"

#include <QHash>
#include <QRegularExpression>
#include <QtTest>

namespace {

using Saida = SaidaDoProcesso;

// Always starts from the display-free environment; extras such as "QT_QPA_PLATFORM=offscreen" put
// back one variable for the runs that open the player window.
Saida roda(const QString &programa, const QStringList &args, const QStringList &extras = {})
{
    return rodaProcesso(programa, args, ambienteSemTela(), extras);
}

// Any of these words in help or error output fails a test; the lower-case "usage:" guards the
// script's message as well as the programs'.
const QStringList palavrasEmIngles = { "Usage", "Options:", "Displays", "Unknown option", "Missing value",
                                       "usage:" };

// Three options, each shaping the pedido rows: port takes a value and has a default, name takes a
// value with no default, and connect takes no value. Connect's description is long enough that it
// must wrap.
ajuda::Programa exemplo()
{
    return { QStringLiteral("prog"), QStringLiteral("Um programa de exemplo."),
             { { QStringLiteral("port"), QStringLiteral("Porta do servidor."), QStringLiteral("porta"),
                 QStringLiteral("12336") },
               { QStringLiteral("name"), QStringLiteral("Apelido."), QStringLiteral("apelido") },
               { QStringLiteral("connect"),
                 QStringLiteral("Uma descrição bem comprida, que não cabe numa linha só do terminal e por "
                                "isso tem de ser quebrada em duas ou mais linhas alinhadas na coluna.") } } };
}

} // namespace

class tst_Ajuda : public QObject
{
    Q_OBJECT

private slots:
    void pedido_data();
    void pedido();
    void textoAjuda();
    void programaSemTela_data();
    void programaSemTela();
    void nomesDosValoresIguais();
    void erroEmPortugues_data();
    void erroEmPortugues();
    void scriptSemComando();
};

// Each row pairs an argument list with the expected Pedido, stored as int so the column type is
// plain. A word consumed as the value of a value-taking option is never a request, whether given
// with two dashes, one dash or after "=". Nothing after "--" counts. The earliest request wins.
void tst_Ajuda::pedido_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("esperado");
    const int nenhum = int(ajuda::Pedido::Nenhum), aj = int(ajuda::Pedido::Ajuda), ver = int(ajuda::Pedido::Versao);
    QTest::newRow("no arguments") << QStringList() << nenhum;
    QTest::newRow("--help") << QStringList{ "--help" } << aj;
    QTest::newRow("-h") << QStringList{ "-h" } << aj;
    QTest::newRow("-?") << QStringList{ "-?" } << aj;
    QTest::newRow("--version") << QStringList{ "--version" } << ver;
    QTest::newRow("-v") << QStringList{ "-v" } << ver;
    QTest::newRow("help after options") << QStringList{ "--port", "1", "--connect", "--help" } << aj;
    QTest::newRow("first request wins") << QStringList{ "--version", "--help" } << ver;
    QTest::newRow("value of --name") << QStringList{ "--name", "--help" } << nenhum;
    QTest::newRow("value of -name") << QStringList{ "-name", "-v" } << nenhum;
    QTest::newRow("value with =") << QStringList{ "--name=--help" } << nenhum;
    QTest::newRow("after --") << QStringList{ "--", "--help" } << nenhum;
    // Connect takes no value, so the word after it is read as an option and the version request is
    // found.
    QTest::newRow("option without value") << QStringList{ "--connect", "--version" } << ver;
}

void tst_Ajuda::pedido()
{
    QFETCH(QStringList, args);
    QFETCH(int, esperado);
    // Only the option list is passed; pedido needs it to know which options consume the next word.
    QCOMPARE(int(ajuda::pedido(args, exemplo().opcoes)), esperado);
}

void tst_Ajuda::textoAjuda()
{
    const QString t = ajuda::textoAjuda(exemplo());
    // The text must open with the usage line, then the program's description, a blank line and the
    // "Opções:" heading, in that order.
    QVERIFY2(t.startsWith("Uso: prog [opções]\nUm programa de exemplo.\n\nOpções:\n"), qPrintable(t));
    // The pattern " +" lets any amount of padding sit between the option and its description, so
    // these checks do not fix the column.
    QVERIFY(t.contains(QRegularExpression("\n  -h, --help +Mostra esta ajuda e sai.\n")));
    QVERIFY(t.contains(QRegularExpression("\n  -v, --version +Mostra a versão do programa e sai.\n")));
    // An option with a default gets " Padrão: <default>." after its description, with the value
    // given in exemplo().
    QVERIFY(t.contains(QRegularExpression("\n  --port <porta> +Porta do servidor. Padrão: 12336.\n")));
    QVERIFY(t.contains(QRegularExpression("\n  --name <apelido> +Apelido.\n")));
    // Descriptions start in one column and long ones wrap into it.
    const QStringList linhas = t.split('\n');
    // Stays -1 until the first option line sets it; every later option line must start its
    // description at that same column.
    int coluna = -1;
    int continuacoes = 0;
    for (const QString &l : linhas) {
        // Every line, wrapped or not, must fit in 79 characters.
        QVERIFY2(l.size() <= 79, qPrintable(l));
        // Matches a line that starts with two spaces and a dash, lazily skips to the first run of
        // two or more spaces, and captures the first non-blank after it. The single space inside
        // "-h, --help" does not qualify, so the capture is the start of the description.
        const QRegularExpressionMatch m = QRegularExpression("^  -.*?  +(\\S)").match(l);
        if (m.hasMatch()) {
            if (coluna < 0)
                coluna = int(m.capturedStart(1));
            QCOMPARE(int(m.capturedStart(1)), coluna);
        } else if (coluna > 0 && l.startsWith(QString(coluna, ' ')) && l.size() > coluna) {
            ++continuacoes;
            QVERIFY(l.at(coluna) != ' ');
        }
    }
    // Both must hold, or the loop above proved nothing: one option line was found, and connect's
    // description produced at least one wrapped line.
    QVERIFY(coluna > 0);
    QVERIFY(continuacoes >= 1);
    QVERIFY(t.contains("bem comprida"));
    QVERIFY(t.contains("linhas alinhadas na coluna."));
    for (const QString &w : palavrasEmIngles)
        QVERIFY2(!t.contains(w), qPrintable(w));
    // The version text is the program name, one space, the expected version and a newline.
    QCOMPARE(ajuda::textoVersao(exemplo()), QStringLiteral("prog " VELCA_VERSAO_ESPERADA "\n"));
}

// Builds twelve rows: each of the three binaries with each of --help, -h, --version and -v. The
// name column is what the program must print as its own name.
void tst_Ajuda::programaSemTela_data()
{
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("opcao");
    const struct { const char *bin, *nome; } programas[] = {
        { VELCA_JOGADOR_BIN, "velcaOnline" },
        { VELCA_SERVIDOR_BIN, "velcaOnlineServer" },
        { VELCA_BOT_BIN, "velcaBot" },
    };
    for (const auto &p : programas)
        for (const char *opcao : { "--help", "-h", "--version", "-v" })
            QTest::addRow("%s %s", p.nome, opcao) << QString::fromUtf8(p.bin) << QString::fromUtf8(p.nome)
                                                  << QString::fromUtf8(opcao);
}

void tst_Ajuda::programaSemTela()
{
    QFETCH(QString, programa);
    QFETCH(QString, nome);
    QFETCH(QString, opcao);
    const Saida s = roda(programa, { opcao });
    // terminou is false on a crash or on the two-minute timeout, so stderr is shown to explain the
    // failure.
    QVERIFY2(s.terminou, qPrintable(s.erro));
    QCOMPARE(s.codigo, 0);
    // Even a warning printed on the way out fails the row, because stderr must stay empty.
    QCOMPARE(s.erro, QString());
    // Of the four options, only "--version" and "-v" contain a 'v', so this picks the version
    // rows.
    if (opcao.contains('v')) {
        QCOMPARE(s.saida, nome + QStringLiteral(" " VELCA_VERSAO_ESPERADA "\n"));
        return;
    }
    QVERIFY2(s.saida.startsWith(QStringLiteral("Uso: ") + nome + QStringLiteral(" [opções]\n")), qPrintable(s.saida));
    QVERIFY(s.saida.contains(QStringLiteral("\nOpções:\n")));
    QVERIFY(s.saida.contains(QStringLiteral("--help")));
    QVERIFY(s.saida.contains(QStringLiteral("--version")));
    for (const QString &w : palavrasEmIngles)
        QVERIFY2(!s.saida.contains(w), qPrintable(w));
}

// Runs --help on all three binaries and collects every long option together with its value name.
// An option shared by several programs must name its value identically in each of them.
void tst_Ajuda::nomesDosValoresIguais()
{
    // An option that several programs share names its value the same way in all of them.
    QHash<QString, QString> valorDe;
    QHash<QString, int> vezes;
    for (const char *bin : { VELCA_JOGADOR_BIN, VELCA_SERVIDOR_BIN, VELCA_BOT_BIN }) {
        const Saida s = roda(QString::fromUtf8(bin), { "--help" });
        QCOMPARE(s.codigo, 0);
        // MultilineOption makes ^ match at each line. The pattern takes an optional short form,
        // captures the long name, and captures the <value> if there is one. An option without a
        // value yields an empty capture, so a mismatch between taking a value in one program and
        // none in another also fails.
        const QRegularExpression opcao("^  (?:-\\w, )?(--[\\w-]+)(?: <([^>]+)>)?", QRegularExpression::MultilineOption);
        auto it = opcao.globalMatch(s.saida);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const QString nome = m.captured(1), valor = m.captured(2);
            // The first program to list an option sets its value name; every later program is
            // compared against it.
            if (valorDe.contains(nome))
                QVERIFY2(valorDe.value(nome) == valor,
                         qPrintable(nome + ": <" + valorDe.value(nome) + "> and <" + valor + ">"));
            valorDe.insert(nome, valor);
            ++vezes[nome];
        }
    }
    // port and help must appear in all three programs, and server in exactly two of them.
    QCOMPARE(vezes.value("--port"), 3);
    QCOMPARE(vezes.value("--help"), 3);
    QCOMPARE(vezes.value("--server"), 2);
    QCOMPARE(valorDe.value("--port"), QStringLiteral("porta"));
    QCOMPARE(valorDe.value("--server"), QStringLiteral("endereço"));
}

// Each row gives a program, its arguments, extra environment entries and a fragment the error must
// contain. An unknown option is quoted without its dashes, while a missing value quotes the option
// with them. The server row passes --headless ahead of the bad option, and the player rows add an
// offscreen platform.
void tst_Ajuda::erroEmPortugues_data()
{
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("ambiente");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("bot, unknown option") << QString(VELCA_BOT_BIN) << QStringList{ "--nada" } << QStringList()
                                         << "Opção desconhecida: 'nada'.";
    QTest::newRow("bot, missing value") << QString(VELCA_BOT_BIN) << QStringList{ "--port" } << QStringList()
                                        << "Falta o valor depois de '--port'.";
    QTest::newRow("headless server, unknown option")
        << QString(VELCA_SERVIDOR_BIN) << QStringList{ "--headless", "--nada" } << QStringList()
        << "Opção desconhecida: 'nada'.";
    QTest::newRow("player, unknown option") << QString(VELCA_JOGADOR_BIN) << QStringList{ "--nada" }
                                            << QStringList{ "QT_QPA_PLATFORM=offscreen" }
                                            << "Opção desconhecida: 'nada'.";
    // Connect takes no value, so a value attached with "=" is rejected.
    QTest::newRow("player, unexpected value")
        << QString(VELCA_JOGADOR_BIN) << QStringList{ "--connect=sim" } << QStringList{ "QT_QPA_PLATFORM=offscreen" }
        << "Valor inesperado depois de '--connect'.";
}

// A bad argument must end the process normally with a nonzero code, put the message on stderr and
// leave stdout empty.
void tst_Ajuda::erroEmPortugues()
{
    QFETCH(QString, programa);
    QFETCH(QStringList, args);
    QFETCH(QStringList, ambiente);
    QFETCH(QString, mensagem);
    const Saida s = roda(programa, args, ambiente);
    QVERIFY(s.terminou);
    QVERIFY(s.codigo != 0);
    QVERIFY2(s.erro.contains(mensagem), qPrintable(s.erro));
    QCOMPARE(s.saida, QString());
}

// Run with no command, the script must exit with code 2 and print its usage on stderr. That usage
// lists each of its four commands on a line indented by two spaces, in Portuguese.
void tst_Ajuda::scriptSemComando()
{
    const Saida sem = roda(QStringLiteral("bash"), { QStringLiteral(VELCA_SCRIPT) });
    QVERIFY(sem.terminou);
    QCOMPARE(sem.codigo, 2);
    QVERIFY2(sem.erro.startsWith(QStringLiteral("uso: ./velca COMANDO")), qPrintable(sem.erro));
    for (const char *comando : { "\n  play ", "\n  test ", "\n  build ", "\n  package " })
        QVERIFY2(sem.erro.contains(QString::fromUtf8(comando)), comando);
    QVERIFY(sem.erro.contains(QStringLiteral("compila")));
    QVERIFY(!sem.erro.contains(QStringLiteral("usage")));

    const Saida ajudaPedida = roda(QStringLiteral("bash"), { QStringLiteral(VELCA_SCRIPT), QStringLiteral("--help") });
    QCOMPARE(ajudaPedida.codigo, 0);
    // --help must print the very same text, but to stdout and with exit code 0.
    QCOMPARE(ajudaPedida.saida, sem.erro);

    // An unknown command exits with 2 and names the command on one line, followed by the usage.
    const Saida desconhecido = roda(QStringLiteral("bash"), { QStringLiteral(VELCA_SCRIPT), QStringLiteral("jogar") });
    QCOMPARE(desconhecido.codigo, 2);
    QVERIFY(desconhecido.erro.startsWith(QStringLiteral("velca: comando desconhecido: jogar\nuso: ./velca")));
}

// Only text functions and child processes are tested here, so no GUI application object is needed.
QTEST_GUILESS_MAIN(tst_Ajuda)
#include "tst_ajuda.moc"
