#include "server/servidor.h"
#include "server/velcaserver.h"

#include <QApplication>
#include <QCommandLineParser>

namespace {

struct Opcoes
{
    bool escutar = false;
};

Opcoes leOpcoes(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Servidor de mesa do Velca Online."));
    parser.addHelpOption();
    const QCommandLineOption escutar(QStringLiteral("listen"),
                                     QStringLiteral("Começa a escutar de imediato, como \"Iniciar\"."));
    parser.addOption(escutar);
    parser.process(app);
    Opcoes o;
    o.escutar = parser.isSet(escutar);
    return o;
}

int rodaConsole(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const Opcoes opcoes = leOpcoes(app);
    ServidorVelca servidor;
    velcaServer::TForm1 janela(&servidor);
    janela.show();
    if (opcoes.escutar)
        janela.Inicia1Click();
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    return rodaConsole(argc, argv);
}
