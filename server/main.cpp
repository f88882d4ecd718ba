#include "cli/ajuda.h"
#include "server/guarda.h"
#include "server/registro.h"
#include "server/semjanela.h"
#include "server/servidor.h"
#include "server/velcaserver.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace {

struct Opcoes
{
    bool escutar = false;
    bool semJanela = false;
    std::optional<QString> registro;
    ServidorSemJanela::Opcoes servidor;
};

// The options, declared once for the help text and for the parser.
struct Declaracao
{
    const QCommandLineOption escutar{ QStringLiteral("listen"),
                                      QStringLiteral("Começa a escutar de imediato, como \"Iniciar\".") };
    const QCommandLineOption semJanela{ QStringLiteral("headless"),
                                        QStringLiteral("Sem janela: escuta de imediato e escreve o registro na saída padrão.") };
    const QCommandLineOption porta{ QStringLiteral("port"),
                                    QStringLiteral("Porta TCP do modo sem janela (0 escolhe uma livre)."),
                                    QStringLiteral("porta"), QString::number(ServidorVelca::portaPadrao) };
    const QCommandLineOption nivel{ QStringLiteral("level"),
                                    QStringLiteral("Nível de distribuição do modo sem janela: equilibrado, medio, controlado ou liberado."),
                                    QStringLiteral("nível"), QStringLiteral("medio") };
    const QCommandLineOption renuncia{ QStringLiteral("revoke"),
                                       QStringLiteral("Permite a renúncia (modo sem janela).") };
    const QCommandLineOption registro{ QStringLiteral("record"),
                                       QStringLiteral("Acrescenta ao arquivo uma linha JSON por mão terminada."),
                                       QStringLiteral("arquivo") };
    const QCommandLineOption prazo{ QStringLiteral("grace"),
                                    QStringLiteral("Segundos em que o lugar de quem caiu no meio de uma partida fica guardado para a sua volta (0: liberado de imediato)."),
                                    QStringLiteral("segundos"), QString::number(GuardaAssentos::prazoPadrao) };
    const QCommandLineOption substituto{ QStringLiteral("substitute"),
                                         QStringLiteral("Segundos de lugar guardado vazio até um robô jogar por quem caiu (0: nunca)."),
                                         QStringLiteral("segundos"), QStringLiteral("0") };
    const QCommandLineOption semAssento{ QStringLiteral("unseated-timeout"),
                                         QStringLiteral("Segundos que uma conexão pode ficar sem assento antes de ser fechada (0: sem limite; modo sem janela)."),
                                         QStringLiteral("segundos"),
                                         QString::number(ServidorVelca::prazoSemAssentoPadraoMs / 1000) };

    ajuda::Programa programa() const
    {
        return { QStringLiteral("velcaOnlineServer"), QStringLiteral("Servidor de mesa do Velca Online."),
                 { escutar, semJanela, porta, nivel, renuncia, registro, prazo, substituto, semAssento } };
    }
};

// Exits with a message on standard error when an option cannot be used.
Opcoes leOpcoes(const QCoreApplication &app, const Declaracao &d)
{
    ajuda::traduzMensagensDoQt();
    QCommandLineParser parser;
    ajuda::preparaParser(parser, d.programa());
    parser.process(app);
    const QCommandLineOption &escutar = d.escutar, &semJanela = d.semJanela, &porta = d.porta, &nivel = d.nivel,
                             &renuncia = d.renuncia, &registro = d.registro, &prazo = d.prazo,
                             &substituto = d.substituto, &semAssento = d.semAssento;

    Opcoes o;
    o.escutar = parser.isSet(escutar);
    o.semJanela = parser.isSet(semJanela);
    if (parser.isSet(registro))
        o.registro = parser.value(registro);
    bool ok = false;
    const uint p = parser.value(porta).toUInt(&ok);
    if (!ok || p > 65535) {
        std::fprintf(stderr, "Porta inválida: %s\n", qPrintable(parser.value(porta)));
        std::exit(2);
    }
    o.servidor.porta = static_cast<quint16>(p);
    const auto n = ServidorSemJanela::nivelDoNome(parser.value(nivel));
    if (!n) {
        std::fprintf(stderr, "Nível desconhecido: %s (use equilibrado, medio, controlado ou liberado)\n",
                     qPrintable(parser.value(nivel)));
        std::exit(2);
    }
    o.servidor.nivel = *n;
    o.servidor.renuncia = parser.isSet(renuncia);
    for (const auto &[opcao, destino] : {std::pair{&prazo, &o.servidor.prazo},
                                         std::pair{&substituto, &o.servidor.substituto}}) {
        const int segundos = parser.value(*opcao).toInt(&ok);
        if (!ok || segundos < 0 || segundos > 24 * 3600) {
            std::fprintf(stderr, "Segundos inválidos em --%s: %s\n", qPrintable(opcao->names().first()),
                         qPrintable(parser.value(*opcao)));
            std::exit(2);
        }
        *destino = segundos;
    }
    const double segundos = parser.value(semAssento).toDouble(&ok);
    if (!ok || segundos < 0 || segundos > 24 * 3600) {
        std::fprintf(stderr, "Prazo sem assento inválido: %s\n", qPrintable(parser.value(semAssento)));
        std::exit(2);
    }
    o.servidor.prazoSemAssentoMs = int(segundos * 1000);
    return o;
}

// The record of hands, when one was asked for; exits with a message when its file cannot be opened.
void ligaRegistro(RegistroMaos &registro, const Opcoes &opcoes, ServidorVelca &servidor)
{
    if (!opcoes.registro)
        return;
    if (!registro.abre(*opcoes.registro)) {
        std::fprintf(stderr, "%s\n", qPrintable(registro.erro()));
        std::exit(2);
    }
    registro.acompanha(&servidor);
}

int rodaConsole(int argc, char *argv[], const Declaracao &d)
{
    QApplication app(argc, argv);
    const Opcoes opcoes = leOpcoes(app, d);
    ServidorVelca servidor;
    RegistroMaos registro;
    ligaRegistro(registro, opcoes, servidor);
    servidor.guarda()->setPrazo(opcoes.servidor.prazo);
    servidor.guarda()->setSubstituto(opcoes.servidor.substituto);
    velcaServer::TForm1 janela(&servidor);
    janela.show();
    if (opcoes.escutar)
        janela.Inicia1Click();
    return app.exec();
}

int rodaSemJanela(int argc, char *argv[], const Declaracao &d)
{
    QCoreApplication app(argc, argv);
    const Opcoes opcoes = leOpcoes(app, d);
    ServidorVelca servidor;
    RegistroMaos registro;
    ligaRegistro(registro, opcoes, servidor);
    ServidorSemJanela semJanela(&servidor, opcoes.servidor);
    semJanela.capturaSinais();
    if (!semJanela.inicia())
        return 1;
    return app.exec();
}

bool pedeSemJanela(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0 || std::strcmp(argv[i], "-headless") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // Help, version and the headless mode must not need a display, so they are settled before Qt
    // looks at the command line.
    const Declaracao d;
    if (const auto saida = ajuda::atende(argc, argv, d.programa()))
        return *saida;
    if (pedeSemJanela(argc, argv))
        return rodaSemJanela(argc, argv, d);
    return rodaConsole(argc, argv, d);
}
