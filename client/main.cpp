#include "lembranca.h"
#include "linhacomando.h"
#include "lugarjanela.h"
#include "velca.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSettings>

#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char *argv[])
{
    // Help and version need no display: they are answered before the application exists.
    if (const auto saida = ajuda::atende(argc, argv, programaDoJogador()))
        return *saida;

    // Qt's X11 platform takes "-name"/"--name" for itself: keep the nickname option away from it
    // and give it back to the parser after the application has taken its own options.
    QStringList apelido;
    std::vector<char *> argumentos;
    for (int i = 0; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--name") == 0 || std::strcmp(argv[i], "-name") == 0) && i + 1 < argc) {
            apelido << QStringLiteral("--name") << QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (std::strncmp(argv[i], "--name=", 7) == 0 || std::strncmp(argv[i], "-name=", 6) == 0) {
            apelido << QString::fromLocal8Bit(argv[i]);
            continue;
        }
        argumentos.push_back(argv[i]);
    }
    int n = int(argumentos.size());
    argumentos.push_back(nullptr);

    QApplication app(n, argumentos.data());
    QApplication::setApplicationName(QStringLiteral("velcaOnline"));
    QApplication::setApplicationVersion(ajuda::versao());
    ajuda::traduzMensagensDoQt();

    QCommandLineParser parser;
    declaraOpcoes(parser);
    parser.process(QApplication::arguments() + apelido);

    // Declared before the window, which uses it until it closes.
    QSettings ajustes(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("VelcaOnline"),
                      QStringLiteral("velcaOnline"));
    velca::TForm1 janela;
    lembraConexao(janela, ajustes);
    const QString erro = aplicaOpcoes(parser, janela);
    if (!erro.isEmpty()) {
        fprintf(stderr, "velcaOnline: %s\n", qPrintable(erro));
        return 2;
    }
    // A second window on this machine opens beside the first, not over it.
    const LugarJanela lugar;
    lugar.posiciona(janela);
    janela.show();
    if (conectaPedido(parser))
        janela.ConBtClick();
    return app.exec();
}
