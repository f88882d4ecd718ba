// The tokenizer on any text, and quoting for the wire: whatever token a peer's text yields, written
// back between quotes it reads as that one token, and the command behind it stays a command.
#include "protocol/cp1252.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"
#include "verifica.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString texto = deWire(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    TToken t;
    t.SetText(texto);
    VERIFICA(t.HasMore && t.Pos == 1 && !t.EndOfCommand);
    QStringList tokens;
    int total = 0;
    while (t.HasMore) {
        const int antes = t.Pos;
        const QString token = t.NextToken();
        VERIFICA(t.Pos <= texto.size() + 1 && (t.Pos > antes || !t.HasMore));
        VERIFICA(token.size() <= t.Pos - antes);
        total += token.size();
        tokens << token;
    }
    VERIFICA(total <= texto.size());
    // Used up: only empty tokens from now on.
    const bool fim = t.EndOfCommand;
    VERIFICA(t.NextToken().isEmpty() && !t.HasMore && t.EndOfCommand == fim);

    // Every token relayed in one text, each as a chat line, then a play: each reads back as that
    // one token, and no quoted text runs into the command after it.
    QString relay;
    QStringList esperado;
    for (const QString &token : std::as_const(tokens)) {
        relay += QStringLiteral("CH 1 ") + textoCitado(token) + QLatin1Char(';');
        esperado << QStringLiteral("CH") << QStringLiteral("1")
                 << (token.endsWith(QLatin1Char('\\')) ? token + QLatin1Char(' ') : token);
    }
    relay += QStringLiteral("SN 1 2;");
    esperado << QStringLiteral("SN") << QStringLiteral("1") << QStringLiteral("2");
    TToken lido;
    lido.SetText(relay);
    for (const QString &e : std::as_const(esperado)) {
        VERIFICA(lido.HasMore);
        VERIFICA(lido.NextToken() == e);
    }
    VERIFICA(!lido.HasMore && lido.EndOfCommand);
    return 0;
}
