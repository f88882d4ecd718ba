#include "inteiro.h"

#include "citacao.h"
#include "token.h"

QString ErroConversao::mensagem() const
{
    return QStringLiteral("'%1' não é um número válido").arg(citaEntrada(token));
}

int paraInteiro(const QString &token)
{
    bool ok = false;
    int i = 0;
    const int n = token.size();
    if (n > 0 && (token.at(0) == QLatin1Char('+') || token.at(0) == QLatin1Char('-')))
        i = 1;
    ok = i < n;
    for (int k = i; ok && k < n; ++k)
        ok = token.at(k) >= QLatin1Char('0') && token.at(k) <= QLatin1Char('9');
    int valor = 0;
    if (ok)
        valor = token.toInt(&ok, 10);
    if (!ok)
        throw ErroConversao{token};
    return valor;
}

int lerInteiro(TToken &t)
{
    return paraInteiro(t.NextToken());
}

QString textoCitado(const QString &texto)
{
    QString s;
    s.reserve(texto.size() + 3);
    s += QLatin1Char('"');
    s += texto;
    if (texto.endsWith(QLatin1Char('\\')))
        s += QLatin1Char(' ');
    s += QLatin1Char('"');
    return s;
}
