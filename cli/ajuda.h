#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// The command line of the programs, in Portuguese. The help and version texts are written here
// rather than by QCommandLineParser, and `--help` and `--version` are answered before any
// application object exists: a program that needs a display can still print them anywhere.
namespace ajuda {

struct Programa
{
    QString nome;        // the executable's name, "velcaOnline"
    QString descricao;   // one sentence under the usage line
    QList<QCommandLineOption> opcoes;
};

QString versao();                                // "1.65"
QString textoVersao(const Programa &programa);   // "velcaOnline 1.65\n"
QString textoAjuda(const Programa &programa);

enum class Pedido { Nenhum, Ajuda, Versao };

// What the arguments (without the program name) ask for. A value of an option that takes one
// is never read as a request ("--name --help" names a player "--help"); "--" ends the options.
Pedido pedido(const QStringList &argumentos, const QList<QCommandLineOption> &opcoes);

// Prints the help or the version on standard output and returns the exit code when the command
// line asks for one of them; nothing otherwise. Needs no QCoreApplication.
std::optional<int> atende(int argc, char *argv[], const Programa &programa);

// Adds the program's options to the parser, with -h and -v so that it knows them too.
void preparaParser(QCommandLineParser &parser, const Programa &programa);

// For a program without a window (the bot, the headless server): Qt's own event loop rather than
// the GLib one. It waits on the same descriptors with less work per wake-up, and touches less of
// GLib. Call before the application object exists; QT_NO_GLIB set by the user still decides.
void lacoSemGlib();

// From here on, the parser's own error messages ("Unknown option ...") come out in Portuguese.
// Call once the application object exists.
void traduzMensagensDoQt();

} // namespace ajuda
