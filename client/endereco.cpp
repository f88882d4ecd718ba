#include "endereco.h"

#include <QHostAddress>
#include <QRegularExpression>

EnderecoServidor interpretaEndereco(const QString &texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return {{}, QStringLiteral("Digite o endereço do servidor.")};
    const auto invalido = [&texto] {
        return EnderecoServidor{{}, QStringLiteral("Endereço de servidor inválido: ") + texto};
    };
    // "address:port" reaches a server on another port (one process may run many tables).
    int porta = 0;
    const int doisPontos = t.lastIndexOf(QLatin1Char(':'));
    if (doisPontos >= 0) {
        if (t.indexOf(QLatin1Char(':')) != doisPontos)
            return invalido();
        bool ok = false;
        porta = t.mid(doisPontos + 1).toInt(&ok);
        if (!ok || porta < 1 || porta > 65535 || t.mid(doisPontos + 1).startsWith(QLatin1Char('+')))
            return invalido();
        t.truncate(doisPontos);
        EnderecoServidor e = interpretaEndereco(t);
        if (!e.erro.isEmpty())
            return invalido();
        e.porta = porta;
        return e;
    }
    // Digits and dots only: an IPv4 address in its four parts (a short form such as 10.0.1 is
    // taken as a typing mistake, not as 10.0.0.1), never a name to look up.
    static const QRegularExpression numerico(QStringLiteral("^[0-9.]+$"));
    if (numerico.match(t).hasMatch()) {
        QHostAddress ip;
        if (t.count(QLatin1Char('.')) != 3 || !ip.setAddress(t))
            return invalido();
        return {ip.toString(), {}};
    }
    // Labels of letters, digits and hyphens, not starting or ending with a hyphen, joined by dots.
    static const QRegularExpression nome(
        QStringLiteral("^(?=.{1,253}$)([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*\\.?$"));
    if (!nome.match(t).hasMatch())
        return invalido();
    return {t, {}};
}
