#pragma once

#include <QString>
#include <QStringList>

// Reads the command language: blank- and ";"-separated tokens, with double-quoted stretches that
// may hold blanks and semicolons. A quote preceded by a backslash is an ordinary character, and
// backslashes are always kept in the token: taking them out is the receiver's business.
// Positions are 1-based, as the readers and their tests count them.
class TToken
{
public:
    TToken() = default;

    void SetText(const QString &text);
    QString NextToken();
    // The next token when it holds no quote and a blank or ";" ends it, as a view into Text, read
    // as NextToken would; otherwise false, and nothing moves.
    bool NextPlain(QStringView &token);
    // Moves past the next token exactly as NextToken would, without building it: for a token
    // whose text is not wanted, such as a chat line that is dropped.
    void SkipToken();

    QString Text;
    int Pos = 0;
    bool EndOfCommand = false;
    bool HasMore = false;

private:
    // Walks the next token; appends its characters to token unless it is null.
    void avanca(QString *token);
};

// Every token of a text, in order, as TToken hands them out one by one: blanks and ";" end a
// token, so "a;" gives "a" and "" gives one empty token.
QStringList tokensDe(const QString &texto);
