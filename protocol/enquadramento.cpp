#include "enquadramento.h"

QByteArray Enquadramento::acrescenta(const QByteArray &chegou)
{
    m_pendente += chegou;
    int fim = 0; // just past the last ";" outside quotes
    const char *d = m_pendente.constData();
    const int n = m_pendente.size();
    for (int i = m_examinado; i < n; ++i) {
        const char c = d[i];
        // The held text starts right after a ";", and a quote after ";" is never escaped, so a
        // quote at position 0 of it is judged the same way.
        if (c == '"' && (i == 0 || d[i - 1] != '\\'))
            m_entreAspas = !m_entreAspas;
        else if (c == ';' && !m_entreAspas)
            fim = i + 1;
        // The command being read began at the last terminator, or where the held text begins.
        if (i + 1 - fim > limite)
            m_estourou = true;
    }
    m_examinado = n;
    if (m_entreAspas && !chegou.isEmpty() && chegou.endsWith(';')) {
        fim = n;
        m_entreAspas = false;
    }
    if (fim == 0)
        return {};
    QByteArray inteiros = m_pendente.left(fim);
    m_pendente.remove(0, fim);
    m_examinado -= fim;
    return inteiros;
}

void Enquadramento::limpa()
{
    m_pendente.clear();
    m_examinado = 0;
    m_entreAspas = false;
    m_estourou = false;
}
