/*
 * Portuguese texts for the table, built from suit codes, points and team names.
 */
#include "avisos.h"

namespace avisos {

QString nomeDoNaipe(int naipe)
{
    // Codes 1..4 go paus, ouros, copas, espadas, the order of TEPCard's clubs..spades shifted by
    // one.
    switch (naipe) {
    case 1: return QStringLiteral("paus");
    case 2: return QStringLiteral("ouros");
    case 3: return QStringLiteral("copas");
    case 4: return QStringLiteral("espadas");
    default: return {};
    }
}

QString sigaONaipe(int naipe)
{
    return QStringLiteral("Siga o naipe de %1.").arg(nomeDoNaipe(naipe));
}

QString proximaMao(bool lider)
{
    return lider ? QStringLiteral("Clique em Distribuir para a próxima mão.")
                 : QStringLiteral("Aguardando a distribuição da próxima mão.");
}

QString fimDaMao(int pontos1, int pontos2)
{
    // e.g. (74, 46) gives "Fim da mão (74 x 46).".
    return QStringLiteral("Fim da mão (%1 x %2).").arg(pontos1).arg(pontos2);
}

// jogos2 fills %3 and outraDupla %4; e.g. ("Ana/Caio", 4, "Bia/Duda", 2) gives "Fim da partida:
// Ana/Caio 4 x 2 Bia/Duda".
QString fimDaPartida(const QString &nossaDupla, int jogos1, const QString &outraDupla, int jogos2)
{
    // One pass, so that a "%1" inside a nickname stays as typed.
    return QStringLiteral("Fim da partida: %1 %2 x %3 %4")
        .arg(nossaDupla, QString::number(jogos1), QString::number(jogos2), outraDupla);
}

} // namespace avisos
