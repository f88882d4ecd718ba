/*
 * Turns decimal wire tokens into ints, throwing ErroConversao on anything else, and quotes text
 * for the wire. lerInteiro takes TToken's view path when the token is plain, so building a string
 * is only needed for quoted tokens.
 */
#include "inteiro.h"

#include "citacao.h"
#include "token.h"

#include <limits>

QString ErroConversao::mensagem() const
{
    return QStringLiteral("'%1' não é um número válido").arg(citaEntrada(token));
}

int paraInteiro(QStringView token)
{
    const int n = token.size();
    int i = 0;
    bool negativo = false;
    if (n > 0 && (token.at(0) == QLatin1Char('+') || token.at(0) == QLatin1Char('-'))) {
        negativo = token.at(0) == QLatin1Char('-');
        i = 1;
    }
    // ok starts false for an empty token or a lone sign, so "" and "-" both throw.
    bool ok = i < n;
    // The magnitude, which stops at the first digit that takes it past any int.
    qint64 valor = 0;
    for (int k = i; ok && k < n; ++k) {
        const char16_t c = token.at(k).unicode();
        ok = c >= u'0' && c <= u'9';
        valor = valor * 10 + (c - u'0');
        // Allowing one past INT_MAX lets "-2147483648" through; "2147483648" passes this loop but
        // fails the next check unless negative. The loop stops as soon as the limit is passed, so
        // valor stays small enough never to overflow.
        ok = ok && valor <= qint64(std::numeric_limits<int>::max()) + 1;
    }
    ok = ok && (negativo || valor <= std::numeric_limits<int>::max());
    if (!ok)
        throw ErroConversao{token.toString()};
    return int(negativo ? -valor : valor);
}

int lerInteiro(TToken &t)
{
    QStringView simples;
    if (t.NextPlain(simples))
        return paraInteiro(simples);
    return paraInteiro(t.NextToken());
}

QString textoCitado(const QString &texto)
{
    QString s;
    // Two quotes plus the possible blank.
    s.reserve(texto.size() + 3);
    s += QLatin1Char('"');
    s += texto;
    if (texto.endsWith(QLatin1Char('\\')))
        s += QLatin1Char(' ');
    s += QLatin1Char('"');
    return s;
}
