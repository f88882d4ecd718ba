/*
 * Builds the Portuguese help and version texts and answers -h and -v from the raw argv, before any
 * Qt application exists. pedido scans the arguments and skips the value of any option that takes
 * one; atende turns its answer into text on standard output and exit code 0. textoAjuda lays the
 * options out in two columns from nomesDaOpcao and descricaoDaOpcao, wrapped by quebra.
 * preparaParser gives QCommandLineParser the same list, help and version first, so that later
 * parsing accepts them too. TradutorDoParser, installed once the application exists, puts the
 * parser's own error texts into Portuguese.
 */
#include "ajuda.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QTranslator>

#include <cstdio>

namespace ajuda {

namespace {

// A function-local static: the option is built on first use and the same object serves both the
// help text and the parser.
const QCommandLineOption &opcaoAjuda()
{
    static const QCommandLineOption o({ QStringLiteral("h"), QStringLiteral("help") },
                                      QStringLiteral("Mostra esta ajuda e sai."));
    return o;
}

const QCommandLineOption &opcaoVersao()
{
    static const QCommandLineOption o({ QStringLiteral("v"), QStringLiteral("version") },
                                      QStringLiteral("Mostra a versão do programa e sai."));
    return o;
}

// A one-letter name gets one dash and a longer name gets two, and " <value name>" follows when the
// option takes a value; e.g. the port option gives "--port <porta>".
QString nomesDaOpcao(const QCommandLineOption &o)
{
    QStringList nomes;
    for (const QString &n : o.names())
        nomes << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString texto = nomes.join(QStringLiteral(", "));
    if (!o.valueName().isEmpty())
        texto += QStringLiteral(" <") + o.valueName() + QLatin1Char('>');
    return texto;
}

// The " Padrão:" suffix comes only from declared default values, so the port option, whose default
// is written inside its description, gets none.
QString descricaoDaOpcao(const QCommandLineOption &o)
{
    QString texto = o.description();
    if (!o.defaultValues().isEmpty())
        texto += QStringLiteral(" Padrão: ") + o.defaultValues().join(QStringLiteral(", ")) + QLatin1Char('.');
    return texto;
}

// Breaks text into lines of at most `largura` characters at blanks.
QStringList quebra(const QString &texto, int largura)
{
    QStringList linhas;
    QString linha;
    for (const QString &palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word longer than the width still gets a line of its own and is never split; e.g. width
        // 10 and "aa bbb cccc" give "aa bbb", then "cccc", because 6 + 1 + 4 = 11 > 10.
        if (!linha.isEmpty() && linha.size() + 1 + palavra.size() > largura) {
            linhas << linha;
            linha.clear();
        }
        linha += (linha.isEmpty() ? QString() : QStringLiteral(" ")) + palavra;
    }
    if (!linha.isEmpty())
        linhas << linha;
    return linhas;
}

// Help and version lead the list, so they come first in the help text.
QList<QCommandLineOption> todasAsOpcoes(const Programa &programa)
{
    return QList<QCommandLineOption>{ opcaoAjuda(), opcaoVersao() } + programa.opcoes;
}

// The name is compared without dashes, as pedido strips them; an option with no value name takes
// no value.
bool tomaValor(const QString &nome, const QList<QCommandLineOption> &opcoes)
{
    for (const QCommandLineOption &o : opcoes)
        if (!o.valueName().isEmpty() && o.names().contains(nome))
            return true;
    return false;
}

// QCommandLineParser's own texts, for the messages it still writes: a parse error.
class TradutorDoParser : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // Without this override Qt could treat a translator that loads no file as empty and skip it.
    bool isEmpty() const override { return false; }

    QString translate(const char *contexto, const char *texto, const char *, int) const override
    {
        static const QHash<QByteArray, QString> tabela = {
            { "Unknown option '%1'.", QStringLiteral("Opção desconhecida: '%1'.") },
            { "Unknown options: %1.", QStringLiteral("Opções desconhecidas: %1.") },
            { "Missing value after '%1'.", QStringLiteral("Falta o valor depois de '%1'.") },
            { "Unexpected value after '%1'.", QStringLiteral("Valor inesperado depois de '%1'.") },
            { "Usage: %1", QStringLiteral("Uso: %1") },
            { "Options:", QStringLiteral("Opções:") },
            { "Arguments:", QStringLiteral("Argumentos:") },
            { "Displays help on commandline options.", QStringLiteral("Mostra esta ajuda e sai.") },
            { "Displays help including Qt specific options.",
              QStringLiteral("Mostra a ajuda com as opções do Qt e sai.") },
            { "Displays version information.", QStringLiteral("Mostra a versão do programa e sai.") },
        };
        // An empty string makes Qt keep the source text, as it also does for a text of this
        // context missing from the table.
        if (qstrcmp(contexto, "QCommandLineParser") != 0)
            return {};
        return tabela.value(QByteArray(texto));
    }
};

} // namespace

QString versao()
{
    return QStringLiteral(VELCA_VERSAO);
}

QString textoVersao(const Programa &programa)
{
    return programa.nome + QLatin1Char(' ') + versao() + QLatin1Char('\n');
}

QString textoAjuda(const Programa &programa)
{
    // The description column is the widest "  names  " across all options, capped at 30; e.g. "-v,
    // --version" has 13 characters and needs column 2 + 13 + 2 = 17.
    constexpr int largura = 79;
    const QList<QCommandLineOption> opcoes = todasAsOpcoes(programa);
    int coluna = 0;
    for (const QCommandLineOption &o : opcoes)
        coluna = qMax(coluna, 2 + int(nomesDaOpcao(o).size()) + 2);
    coluna = qMin(coluna, 30);

    QString texto = QStringLiteral("Uso: ") + programa.nome + QStringLiteral(" [opções]\n");
    for (const QString &l : quebra(programa.descricao, largura))
        texto += l + QLatin1Char('\n');
    texto += QStringLiteral("\nOpções:\n");
    for (const QCommandLineOption &o : opcoes) {
        const QString nomes = QStringLiteral("  ") + nomesDaOpcao(o);
        const QStringList linhas = quebra(descricaoDaOpcao(o), largura - coluna);
        QString primeira = nomes;
        // Names too wide for the column, more than 28 characters with the indent, take a line of
        // their own and the description starts under them.
        if (nomes.size() + 2 > coluna) {
            texto += nomes + QLatin1Char('\n');
            primeira.clear();
        }
        for (int i = 0; i < linhas.size(); ++i) {
            const QString inicio = i == 0 ? primeira : QString();
            texto += inicio.leftJustified(coluna) + linhas.at(i) + QLatin1Char('\n');
        }
        // An option with an empty description still prints its names.
        if (linhas.isEmpty() && !primeira.isEmpty())
            texto += primeira + QLatin1Char('\n');
    }
    return texto;
}

Pedido pedido(const QStringList &argumentos, const QList<QCommandLineOption> &opcoes)
{
    // The first request wins, so "-v -h" prints the version.
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString &a = argumentos.at(i);
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-h") || a == QLatin1String("--help") || a == QLatin1String("-?"))
            return Pedido::Ajuda;
        if (a == QLatin1String("-v") || a == QLatin1String("--version"))
            return Pedido::Versao;
        // "--port 12336" or "-port 12336": the next argument is a value, whatever it looks like.
        if (a.startsWith(QLatin1Char('-')) && !a.contains(QLatin1Char('='))) {
            // Both "--port" and "-port" give "port" for the lookup.
            QString nome = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
            // Skips the value, so "--name --help" names a player rather than asking for help.
            if (tomaValor(nome, opcoes))
                ++i;
        }
    }
    return Pedido::Nenhum;
}

std::optional<int> atende(int argc, char *argv[], const Programa &programa)
{
    QStringList argumentos;
    // argv[0] is left out; the bytes are decoded with the local 8-bit encoding, since no
    // application object exists yet.
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    QString texto;
    switch (pedido(argumentos, programa.opcoes)) {
    case Pedido::Nenhum:
        return std::nullopt;
    case Pedido::Ajuda:
        texto = textoAjuda(programa);
        break;
    case Pedido::Versao:
        texto = textoVersao(programa);
        break;
    }
    // Written in UTF-8 with stdio rather than through Qt, so no application is needed; the flush
    // puts the text out before the process ends with the returned code.
    const QByteArray bytes = texto.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    return 0;
}

void preparaParser(QCommandLineParser &parser, const Programa &programa)
{
    parser.setApplicationDescription(programa.descricao);
    parser.addOptions(todasAsOpcoes(programa));
}

void lacoSemGlib()
{
    // Any value the user set, even "0", is left as it is.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

void traduzMensagensDoQt()
{
    // The translator is a child of the application instance and is deleted with it.
    QCoreApplication::installTranslator(new TradutorDoParser(QCoreApplication::instance()));
}

} // namespace ajuda
