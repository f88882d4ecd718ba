#include "velca.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QLineEdit>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velcaOnline"));
    QApplication::setApplicationVersion(QStringLiteral("1.65"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Velca Online: a mesa do jogador"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption servidor(QStringLiteral("server"), QStringLiteral("Endereço IPv4 do servidor."),
                                      QStringLiteral("endereco"));
    const QCommandLineOption apelido(QStringLiteral("name"), QStringLiteral("Apelido."), QStringLiteral("apelido"));
    const QCommandLineOption dupla(QStringLiteral("team"), QStringLiteral("Dupla preferida, 1 ou 2."),
                                   QStringLiteral("dupla"));
    const QCommandLineOption porta(QStringLiteral("port"), QStringLiteral("Porta do servidor (12336)."),
                                   QStringLiteral("porta"));
    const QCommandLineOption conecta(QStringLiteral("connect"), QStringLiteral("Conecta ao iniciar."));
    parser.addOptions({servidor, apelido, dupla, porta, conecta});
    parser.process(app);

    velca::TForm1 janela;
    if (parser.isSet(servidor))
        janela.servTxt->setText(parser.value(servidor));
    if (parser.isSet(apelido)) {
        QString nome = parser.value(apelido).left(12);
        nome.remove(QLatin1Char('"'));
        janela.nomeJogadorTxt->setText(nome);
    }
    if (parser.isSet(dupla)) {
        const int i = janela.duplaEsc->findText(parser.value(dupla));
        if (i < 0) {
            fputs("velcaOnline: --team deve ser 1 ou 2\n", stderr);
            return 2;
        }
        janela.duplaEsc->setCurrentIndex(i);
    }
    if (parser.isSet(porta)) {
        bool ok = false;
        const int p = parser.value(porta).toInt(&ok);
        if (!ok || p < 1 || p > 65535) {
            fputs("velcaOnline: --port deve ser um número de 1 a 65535\n", stderr);
            return 2;
        }
        janela.porta = p;
    }
    janela.show();
    if (parser.isSet(conecta))
        janela.ConBtClick();
    return app.exec();
}
