/*
 * Declares the player's command-line options and applies them to the connection panel.
 * declaraOpcoes must run before the parser does. aplicaOpcoes then checks and sets team and port
 * before it fills server and nickname, and conectaPedido tells the caller whether to connect.
 */
#include "linhacomando.h"

#include "velca.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QLineEdit>

namespace {

const QString servidor = QStringLiteral("server");
const QString apelido = QStringLiteral("name");
const QString dupla = QStringLiteral("team");
const QString porta = QStringLiteral("port");
const QString conecta = QStringLiteral("connect");

} // namespace

ajuda::Programa programaDoJogador()
{
    // Options with a third element take a value named by it; --connect is a plain flag.
    return { QStringLiteral("velcaOnline"),
             QStringLiteral("Velca Online: a mesa do jogador. Sem opções, abre com o painel de conexão vazio."),
             {
                 { servidor, QStringLiteral("Endereço IPv4 ou nome do servidor."), QStringLiteral("endereço") },
                 { apelido, QStringLiteral("Apelido à mesa (até 12 caracteres, sem aspas)."), QStringLiteral("apelido") },
                 { dupla, QStringLiteral("Dupla preferida: 1 ou 2."), QStringLiteral("dupla") },
                 { porta, QStringLiteral("Porta do servidor. Padrão: 12336."), QStringLiteral("porta") },
                 { conecta, QStringLiteral("Conecta ao iniciar.") },
             } };
}

void declaraOpcoes(QCommandLineParser &parser)
{
    ajuda::preparaParser(parser, programaDoJogador());
}

QString aplicaOpcoes(const QCommandLineParser &parser, velca::TForm1 &janela)
{
    // The team is matched against the combo's own item texts, so only those labels pass.
    if (parser.isSet(dupla)) {
        const int i = janela.duplaEsc->findText(parser.value(dupla));
        if (i < 0)
            return QStringLiteral("--team deve ser 1 ou 2");
        janela.duplaEsc->setCurrentIndex(i);
    }
    // A bad port returns after the team is already set but before server and nickname are touched.
    if (parser.isSet(porta)) {
        bool ok = false;
        const int p = parser.value(porta).toInt(&ok);
        // e.g. "0", "70000" and "abc" are all refused.
        if (!ok || p < 1 || p > 65535)
            return QStringLiteral("--port deve ser um número de 1 a 65535");
        janela.porta = p;
    }
    // The server text goes in as given; nothing here checks it.
    if (parser.isSet(servidor))
        janela.servTxt->setText(parser.value(servidor));
    if (parser.isSet(apelido)) {
        // The same limits as typing into the box: no double quote, at most 12 characters.
        QString nome = parser.value(apelido);
        nome.remove(QLatin1Char('"'));
        janela.nomeJogadorTxt->setText(nome.left(janela.nomeJogadorTxt->maxLength()));
    }
    // An empty string tells the caller that every option applied.
    return {};
}

bool conectaPedido(const QCommandLineParser &parser)
{
    return parser.isSet(conecta);
}
