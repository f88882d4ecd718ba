#pragma once

#include <QString>

class TToken;

// A number field that is not decimal text. The readers throw it; the dispatcher of each program
// catches it, reports it and drops the rest of that read.
struct ErroConversao
{
    QString token;
    QString mensagem() const;
};

// Decimal text, optionally signed, that fits an int ("03" reads as 3). Anything else, the empty
// token included, throws ErroConversao.
int paraInteiro(QStringView token);

// The next token of the reader as an integer.
int lerInteiro(TToken &t);

// A quoted text for the wire. A token that ends in a backslash would make the receiver read the
// closing quote as escaped and swallow whatever follows, so a blank goes after such a backslash.
QString textoCitado(const QString &texto);
