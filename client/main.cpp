#include "linhacomando.h"
#include "velca.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velcaOnline"));
    QApplication::setApplicationVersion(QStringLiteral("1.65"));

    QCommandLineParser parser;
    declaraOpcoes(parser);
    parser.process(app);

    velca::TForm1 janela;
    const QString erro = aplicaOpcoes(parser, janela);
    if (!erro.isEmpty()) {
        fprintf(stderr, "velcaOnline: %s\n", qPrintable(erro));
        return 2;
    }
    janela.show();
    if (conectaPedido(parser))
        janela.ConBtClick();
    return app.exec();
}
