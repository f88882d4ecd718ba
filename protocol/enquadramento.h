#pragma once

#include <QByteArray>

// Per-connection framing. TCP may split a command between two reads, or join several; this keeps
// the unfinished tail of a read (whatever follows the last ";" outside a quoted stretch, judged by
// the tokenizer's own quote rules) and puts it in front of the next read, so the dispatcher only
// ever sees whole commands. The tail is bounded: a peer that sends more than limite bytes without
// closing a command is cut off by the owner of the connection.
class Enquadramento
{
public:
    static constexpr int limite = 64 * 1024;

    // Adds what has arrived; returns the complete commands, possibly none.
    QByteArray acrescenta(const QByteArray &chegou);

    // True once the held tail has grown beyond the bound.
    bool estourou() const { return m_pendente.size() > limite; }
    const QByteArray &pendente() const { return m_pendente; }
    void limpa();

private:
    QByteArray m_pendente;
    int m_examinado = 0;   // bytes of m_pendente already scanned
    bool m_entreAspas = false;
};
