// Built twice: velcaOnlineServer, with the console window, and velcaOnlineServerHeadless
// (VELCA_SEM_JANELA), which links neither QtGui nor QtWidgets and to which
// "velcaOnlineServer --headless" hands over.

#include "cli/ajuda.h"
#include "server/guarda.h"
#include "server/registro.h"
#include "server/semjanela.h"
#include "server/servidor.h"
#if defined(VELCA_SEM_JANELA) && defined(Q_OS_LINUX)
#include "server/despachoepoll.h"
#endif
#ifndef VELCA_SEM_JANELA
#include "server/velcaserver.h"

#include <QApplication>
#endif
#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

struct Opcoes
{
    bool escutar = false;
    bool semJanela = false;
    int mesas = 1;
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
    const QCommandLineOption mesas{ QStringLiteral("tables"),
                                    QStringLiteral("Modo sem janela: quantas mesas independentes, nas portas seguidas a partir de --port."),
                                    QStringLiteral("n"), QStringLiteral("1") };

    ajuda::Programa programa() const
    {
#ifdef VELCA_SEM_JANELA
        return { QStringLiteral("velcaOnlineServerHeadless"),
                 QStringLiteral("Servidor de mesa do Velca Online, sem janela (o que velcaOnlineServer --headless executa)."),
#else
        return { QStringLiteral("velcaOnlineServer"), QStringLiteral("Servidor de mesa do Velca Online."),
#endif
                 { escutar, semJanela, porta, nivel, renuncia, registro, prazo, substituto, semAssento, mesas } };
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
                             &substituto = d.substituto, &semAssento = d.semAssento,
                             &mesas = d.mesas;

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
    o.mesas = parser.value(mesas).toInt(&ok);
    if (!ok || o.mesas < 1 || o.mesas > 60000 || (p != 0 && p + uint(o.mesas) - 1 > 65535)) {
        std::fprintf(stderr, "Número de mesas inválido: %s\n", qPrintable(parser.value(mesas)));
        std::exit(2);
    }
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

#ifndef VELCA_SEM_JANELA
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
#endif

int rodaSemJanela(int argc, char *argv[], const Declaracao &d)
{
#if defined(VELCA_SEM_JANELA) && defined(Q_OS_LINUX)
    // Before the application object, so that the main thread runs on it.
    QCoreApplication::setEventDispatcher(new DespachoEpoll);
#endif
    QCoreApplication app(argc, argv);
    const Opcoes opcoes = leOpcoes(app, d);
    const long limite = ServidorSemJanela::ampliaLimiteArquivos();

    // Each table is a whole server of its own, on its own port; one record takes every table's hands.
    RegistroMaos registro;
    std::vector<std::unique_ptr<ServidorVelca>> servidores;
    std::vector<std::unique_ptr<ServidorSemJanela>> mesas;
    for (int i = 0; i < opcoes.mesas; ++i) {
        ServidorSemJanela::Opcoes o = opcoes.servidor;
        if (opcoes.mesas > 1) {
            o.prefixo = QStringLiteral("Mesa %1: ").arg(i + 1);
            if (o.porta != 0)
                o.porta = quint16(o.porta + i);
        }
        servidores.push_back(std::make_unique<ServidorVelca>());
        if (i == 0)
            ligaRegistro(registro, opcoes, *servidores.back());
        else if (opcoes.registro)
            registro.acompanha(servidores.back().get());
        mesas.push_back(std::make_unique<ServidorSemJanela>(servidores.back().get(), o));
    }
    if (limite > 0)
        mesas.front()->escreve(QStringLiteral("Limite de arquivos abertos: %1").arg(limite));
    mesas.front()->capturaSinais();
    for (const auto &m : mesas)
        if (!m->inicia())
            return 1;
    const int codigo = app.exec();
    for (const auto &s : servidores)
        s->para();
    return codigo;
}

#ifndef VELCA_SEM_JANELA
// Replaces this process with the program beside it that has no window libraries, so a server on a
// machine without a desktop does not carry them. Returns only when that program cannot be run.
void entregaAoSemJanela(char *argv[])
{
#ifdef Q_OS_UNIX
    char caminho[4096];
    const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    if (n <= 0)
        return;
    std::string programa(caminho, size_t(n));
    programa = programa.substr(0, programa.rfind('/') + 1) + "velcaOnlineServerHeadless";
    ::execv(programa.c_str(), argv);
#else
    (void)argv;
#endif
}

bool pedeSemJanela(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0 || std::strcmp(argv[i], "-headless") == 0)
            return true;
    return false;
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    // Help, version and the headless mode must not need a display, so they are settled before Qt
    // looks at the command line.
    const Declaracao d;
    if (const auto saida = ajuda::atende(argc, argv, d.programa()))
        return *saida;
#ifdef VELCA_SEM_JANELA
    ajuda::lacoSemGlib();
    return rodaSemJanela(argc, argv, d);
#else
    if (pedeSemJanela(argc, argv)) {
        entregaAoSemJanela(argv);
        return rodaSemJanela(argc, argv, d);
    }
    return rodaConsole(argc, argv, d);
#endif
}
