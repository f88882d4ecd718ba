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
    for (int fim = Pos; fim <= len; ++fim) {
        const QChar c = Text.at(fim - 1);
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

    const int len = Text.size();
    QString token;
    // A character at position 1 has nothing before it, so it never counts as escaped.
    auto escapado = [this](int pos) { return pos > 1 && Text.at(pos - 2) == QLatin1Char('\\'); };

    while (Pos <= len) {
        const QChar c = Text.at(Pos - 1);
        if (c == QLatin1Char(' ') || c == QLatin1Char(';')) {
            if (c == QLatin1Char(';'))
                EndOfCommand = true;
            HasMore = len > Pos;
            ++Pos;
            return token;
        }
        if (c == QLatin1Char('"') && !escapado(Pos)) {
            ++Pos;
            while (Pos <= len) {
                const QChar q = Text.at(Pos - 1);
                if (q == QLatin1Char('"') && !escapado(Pos))
                    break;
                token.append(q);
                ++Pos;
            }
            if (Pos > len)
                break;
            ++Pos; // the closing quote
            continue;
        }
        token.append(c);
        ++Pos;
    }

    // The text ran out before a terminator.
    HasMore = false;
    Pos = len + 1;
    return token;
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
