/*
 * Splits a command into tokens by moving a 1-based Pos through Text; SetText must come first.
 * NextPlain is a fast path that returns a view of a quote-free token; anything else goes to
 * avanca, which handles quoted stretches and either builds the token or skips it. EndOfCommand is
 * set by a ";" terminator and stays set until the next SetText. HasMore turns false when the
 * terminator is the last character or the text runs out.
 */
#include "token.h"

void TToken::SetText(const QString &text)
{
    Text = text;
    Pos = 1;
    EndOfCommand = false;
    HasMore = true;
}

bool TToken::NextPlain(QStringView &token)
{
    const int len = Text.size();
    // Example: "a;" from Pos 1 gives the view "a", sets EndOfCommand, sets HasMore to false
    // because 2 > 2 fails, and leaves Pos at 3.
    for (int fim = Pos; fim <= len; ++fim) {
        const QChar c = Text.at(fim - 1);
        // A quote before the terminator, or text that ends with no terminator, falls through to
        // avanca with Pos untouched.
        if (c == QLatin1Char('"'))
            return false;
        if (c == QLatin1Char(' ') || c == QLatin1Char(';')) {
            if (c == QLatin1Char(';'))
                EndOfCommand = true;
            HasMore = len > fim;
            token = QStringView(Text).mid(Pos - 1, fim - Pos);
            Pos = fim + 1;
            return true;
        }
    }
    return false;
}

QString TToken::NextToken()
{
    QStringView simples;
    if (NextPlain(simples))
        return simples.toString();
    QString token;
    avanca(&token);
    return token;
}

void TToken::SkipToken()
{
    avanca(nullptr);
}

void TToken::avanca(QString *token)
{
    const int len = Text.size();
    const QChar *d = Text.constData();
    // A character at position 1 has nothing before it, so it never counts as escaped.
    auto escapado = [d](int pos) { return pos > 1 && d[pos - 2] == QLatin1Char('\\'); };
    // Characters are taken a stretch at a time, from position de up to (not including) ate.
    auto guarda = [token, d](int de, int ate) {
        if (token && ate > de)
            token->append(d + de - 1, ate - de);
    };

    while (Pos <= len) {
        int fim = Pos;
        QChar c;
        while (fim <= len) {
            c = d[fim - 1];
            // An escaped quote stays an ordinary character of the unquoted stretch.
            if (c == QLatin1Char(' ') || c == QLatin1Char(';') || (c == QLatin1Char('"') && !escapado(fim)))
                break;
            ++fim;
        }
        guarda(Pos, fim);
        Pos = fim;
        if (Pos > len)
            break;
        // Inside quotes, blanks and semicolons are kept and the quotes themselves are dropped: "a
        // b"c; gives a bc.
        if (c == QLatin1Char('"')) {
            ++Pos;
            fim = Pos;
            while (fim <= len && !(d[fim - 1] == QLatin1Char('"') && !escapado(fim)))
                ++fim;
            guarda(Pos, fim);
            Pos = fim;
            if (Pos > len)
                break;
            ++Pos; // the closing quote
            continue;
        }
        if (c == QLatin1Char(';'))
            EndOfCommand = true;
        HasMore = len > Pos;
        ++Pos;
        return;
    }

    // The text ran out before a terminator.
    HasMore = false;
    // A last token with no terminator still counts as read, and no further token follows.
    Pos = len + 1;
}

QStringList tokensDe(const QString &texto)
{
    QStringList lista;
    TToken t;
    t.SetText(texto);
    while (t.HasMore)
        lista << t.NextToken();
    return lista;
}
