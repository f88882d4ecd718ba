/*
 * Command-line entry for a single bot: it declares the options, lets ajuda answer before any
 * application object exists, then checks the port, team, delay and seed, returning 2 at the first
 * bad value. It builds the JogadorBot, turns its signals into lines on stderr and into the process
 * exit code, connects and runs the event loop until one of those handlers ends it.
 */
#include "bot/jogadorbot.h"
#include "cli/ajuda.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QCommandLineOption servidor(QStringLiteral("server"), QStringLiteral("Endereço do servidor."), QStringLiteral("endereço"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption porta(QStringLiteral("port"), QStringLiteral("Porta do servidor."), QStringLiteral("porta"), QStringLiteral("12336"));
    const QCommandLineOption nome(QStringLiteral("name"), QStringLiteral("Apelido à mesa."), QStringLiteral("apelido"), QStringLiteral("Robô"));
    const QCommandLineOption dupla(QStringLiteral("team"), QStringLiteral("Dupla preferida: 1 ou 2."), QStringLiteral("dupla"), QStringLiteral("1"));
    const QCommandLineOption atraso(QStringLiteral("delay"), QStringLiteral("Pausa antes de cada jogada, em milissegundos."), QStringLiteral("ms"), QStringLiteral("700"));
    const QCommandLineOption semente(QStringLiteral("seed"), QStringLiteral("Semente dos desempates (padrão: o relógio)."), QStringLiteral("semente"));
    const QCommandLineOption aleatorio(QStringLiteral("random"), QStringLiteral("Joga cartas legais ao acaso, sem estratégia."));
    const QCommandLineOption detalhes(QStringLiteral("verbose"), QStringLiteral("Escreve o placar de cada mão."));
    const ajuda::Programa programa{ QStringLiteral("velcaBot"),
                                    QStringLiteral("Jogador automático do Velca Online: senta-se à mesa e joga como uma pessoa."),
                                    { servidor, porta, nome, dupla, atraso, semente, aleatorio, detalhes } };
    // When atende yields an exit code, the program ends with it before Qt is set up.
    if (const auto saida = ajuda::atende(argc, argv, programa))
        return *saida;

    ajuda::lacoSemGlib();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(programa.nome);
    QCoreApplication::setApplicationVersion(ajuda::versao());
    ajuda::traduzMensagensDoQt();

    QCommandLineParser opcoes;
    ajuda::preparaParser(opcoes, programa);
    opcoes.process(app);

    QTextStream erro(stderr);
    bool ok = false;
    const uint numeroPorta = opcoes.value(porta).toUInt(&ok);
    // toUInt fails on text and negatives; port 0 and anything above 65535 are refused as well.
    if (!ok || numeroPorta == 0 || numeroPorta > 65535) {
        erro << "velcaBot: porta inválida: " << opcoes.value(porta) << Qt::endl;
        return 2;
    }
    const QString textoDupla = opcoes.value(dupla);
    // Only the exact text 1 or 2 passes, so 02 or 3 stop here instead of reaching JogadorBot,
    // which would turn them into team 1.
    if (textoDupla != QLatin1String("1") && textoDupla != QLatin1String("2")) {
        erro << "velcaBot: a dupla deve ser 1 ou 2" << Qt::endl;
        return 2;
    }
    const int ms = opcoes.value(atraso).toInt(&ok);
    // A delay of 0 is valid and makes the bot play at once.
    if (!ok || ms < 0) {
        erro << "velcaBot: atraso inválido: " << opcoes.value(atraso) << Qt::endl;
        return 2;
    }
    // Without --seed the low 32 bits of the clock are used, so two runs break ties differently.
    quint32 numeroSemente = quint32(QDateTime::currentMSecsSinceEpoch());
    if (opcoes.isSet(semente)) {
        numeroSemente = opcoes.value(semente).toUInt(&ok);
        if (!ok) {
            erro << "velcaBot: semente inválida: " << opcoes.value(semente) << Qt::endl;
            return 2;
        }
    }

    JogadorBot bot(opcoes.value(nome), textoDupla.toInt());
    bot.setAtraso(ms);
    bot.setSemente(numeroSemente);
    if (opcoes.isSet(aleatorio))
        bot.setModo(JogadorBot::Modo::Aleatorio);

    int codigoSaida = 0;
    QObject::connect(&bot, &JogadorBot::lotado, &app, [&] {
        erro << "velcaBot " << bot.nome() << ": Servidor lotado." << Qt::endl;
        // Recorded for desconectou, which may end the loop later with this code.
        codigoSaida = 1;
        app.exit(1);
    });
    QObject::connect(&bot, &JogadorBot::falhou, &app, [&](const QString &mensagem) {
        erro << "velcaBot " << bot.nome() << ": " << mensagem << Qt::endl;
        // While still connected, for instance during a reconnection, the failure is only logged
        // and the bot keeps playing.
        if (!bot.conectado()) {
            codigoSaida = 1;
            app.exit(1);
        }
    });
    QObject::connect(&bot, &JogadorBot::desconectou, &app, [&] {
        erro << "velcaBot " << bot.nome() << ": Conexão ao servidor fechada." << Qt::endl;
        // Exits with 0 after a normal close, or 1 when a full server or a failure came first.
        app.exit(codigoSaida);
    });
    // One line when seated, so a script starting several bots can seat them one at a time.
    bool sentado = false;
    QObject::connect(&bot, &JogadorBot::nomesMudaram, &app, [&] {
        // Seat 1 is the bot's own seat, so its name appears there once the server has seated it.
        if (!sentado && bot.nomeDe(1) == bot.nome()) {
            sentado = true;
            erro << "velcaBot " << bot.nome() << ": sentou à mesa." << Qt::endl;
        }
    });
    // Score lines are written only with --verbose.
    if (opcoes.isSet(detalhes)) {
        QObject::connect(&bot, &JogadorBot::maoEncerrada, &app, [&](int p1, int p2) {
            erro << "velcaBot " << bot.nome() << ": mão " << p1 << " - " << p2 << ", jogos " << bot.jogosDupla1()
                 << " - " << bot.jogosDupla2() << Qt::endl;
        });
        QObject::connect(&bot, &JogadorBot::partidaEncerrada, &app, [&](int j1, int j2) {
            erro << "velcaBot " << bot.nome() << ": fim de partida " << j1 << " - " << j2 << Qt::endl;
        });
    }

    // Connecting only starts the attempt; everything else happens inside the event loop.
    bot.conecta(opcoes.value(servidor), quint16(numeroPorta));
    return app.exec();
}
