/*
 * Cuts network text to limiteCitacao characters, shows C0, DEL and C1 controls as "?", and adds
 * the full length when cut.
 */
#include "citacao.h"

QString citaEntrada(const QString &texto)
{
    QString s = texto.left(limiteCitacao);
    for (QChar &c : s)
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            c = QLatin1Char('?');
    if (texto.size() > limiteCitacao)
        s += QStringLiteral("… (%1 caracteres)").arg(texto.size());
    return s;
}
