#pragma once

#include <QByteArray>

// Per-connection framing. TCP may split a command between two reads, or join several; this keeps
// the unfinished tail of a read (whatever follows the last ";" outside a quoted stretch, judged by
// the tokenizer's own quote rules) and puts it in front of the next read, so the dispatcher sees
// whole commands.
//
// One exception keeps a peer from wedging its own connection: a read that ends with ";" while a
// quoted stretch is open is handed over whole, and the next read starts afresh. Every sender ends
// each send with ";", so such a read is a whole send whose quotes do not pair up: a chat text
// ending in a backslash (`CH "abc\";`), whose closing quote counts as escaped, or a nickname with
// a stray quote. Read whole, it means what it always meant to a receiver that takes each read by
// itself, and the commands after it are read normally. Carrying the open quote on would swallow
// every later command of the connection. The price: a command that TCP cuts right after a ";"
// inside its quoted text is read as two broken commands.
//
// Every command is bounded, whether it arrives in one read or in several: once one grows beyond
// limite bytes, estourou() turns true and the owner of the connection cuts it off.
class Enquadramento
{
public:
    static constexpr int limite = 64 * 1024;

    // Adds what has arrived; returns the complete commands, possibly none.
    QByteArray acrescenta(const QByteArray &chegou);

    // True once a command has grown beyond the bound; stays true until limpa().
    bool estourou() const { return m_estourou; }
    const QByteArray &pendente() const { return m_pendente; }
    void limpa();

private:
    QByteArray m_pendente;
    int m_examinado = 0;   // bytes of m_pendente already scanned
    bool m_entreAspas = false;
    bool m_estourou = false;
};
