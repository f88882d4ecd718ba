#include "endereco.h"

#include <QHostAddress>
#include <QRegularExpression>

EnderecoServidor interpretaEndereco(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {{}, QStringLiteral("Digite o endereço do servidor.")};
    const auto invalido = [&texto] {
        return EnderecoServidor{{}, QStringLiteral("Endereço de servidor inválido: ") + texto};
    };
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
