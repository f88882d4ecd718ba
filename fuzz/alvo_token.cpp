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
    // Room for every token up front (each but the last ends at a blank or ";"): under the
    // sanitizer each allocation costs more than tokenizing, so the checks make as few as they can.
    QStringList tokens;
    tokens.reserve(texto.count(QLatin1Char(' ')) + texto.count(QLatin1Char(';')) + 1);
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
    relay.reserve(2 * total + 10 * tokens.size() + 8);
    for (const QString &token : std::as_const(tokens)) {
        relay += QLatin1String("CH 1 ");
        relay += textoCitado(token);
        relay += QLatin1Char(';');
    }
    relay += QLatin1String("SN 1 2;");
    TToken lido;
    lido.SetText(relay);
    auto le = [&lido](QStringView esperado) {
        VERIFICA(lido.HasMore);
        VERIFICA(lido.NextToken() == esperado);
    };
    for (const QString &token : std::as_const(tokens)) {
        le(u"CH");
        le(u"1");
        if (token.endsWith(QLatin1Char('\\')))
            le(QString(token + QLatin1Char(' ')));
        else
            le(token);
    }
    le(u"SN");
    le(u"1");
    le(u"2");
    VERIFICA(!lido.HasMore && lido.EndOfCommand);
    return 0;
}
