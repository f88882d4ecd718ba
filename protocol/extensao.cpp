/*
 * Writes and reads the protocol's extension commands: random session tokens with their format
 * check and comparison, fixed one-line texts, the seat-name list and the game snapshot Retrato.
 * Each writer builds a keyword followed by blank-separated fields and ends with ";". The matching
 * reader takes the same fields, in the same order, from a TToken through lerInteiro and NextToken.
 * leNomes and leRetrato clear EndOfCommand before reading, so they are meant to run right after
 * the keyword has been taken. leRetrato reads every field before judging any, and refuses the
 * snapshot as a whole.
 */
#include "extensao.h"

#include "assentos.h"
#include "inteiro.h"
#include "token.h"

#include <QRandomGenerator>

namespace extensao {

namespace {

QString n(int i) { return QString::number(i); }

// A card is always two integers, suit then value, which is the order leCarta reads them back in.
void escreveCarta(QString &s, const regras::Carta &c)
{
    s += QLatin1Char(' ') + n(c.naipe) + QLatin1Char(' ') + n(c.valor);
}

// Both fields zero marks an empty table slot. Any other card must have a valid suit and a valid
// value.
bool cartaOuNada(const regras::Carta &c)
{
    return (c.naipe == 0 && c.valor == 0) || (regras::naipeValido(c.naipe) && regras::valorValido(c.valor));
}

bool cartaValida(const regras::Carta &c)
{
    return regras::naipeValido(c.naipe) && regras::valorValido(c.valor);
}

regras::Carta leCarta(TToken &t)
{
    regras::Carta c;
    c.naipe = lerInteiro(t);
    c.valor = lerInteiro(t);
    return c;
}

bool entre(int v, int min, int max) { return v >= min && v <= max; }

// What is left of the current command, so that a refused one leaves nothing to be taken for a
// keyword.
void descartaResto(TToken &t)
{
    while (!t.EndOfCommand && t.HasMore)
        t.NextToken();
}

} // namespace

QString novaFicha()
{
    QRandomGenerator *fonte = QRandomGenerator::system();
    QString f;
    // Each 64-bit number is padded with zeros to 20 digits, the width of the largest one, so every
    // token is two fixed halves, 40 digits in all.
    for (int i = 0; i < 2; ++i)
        f += QStringLiteral("%1").arg(fonte->generate64(), 20, 10, QLatin1Char('0'));
    return f;
}

bool fichaBemFormada(const QString &texto)
{
    if (texto.size() != digitosFicha)
        return false;
    for (const QChar c : texto)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool fichasIguais(const QString &a, const QString &b)
{
    // The length of a token is no secret; its digits are.
    if (a.size() != b.size())
        return false;
    char16_t diferenca = 0;
    // Every character is compared, with no early exit, so the time taken does not depend on where
    // the first difference lies.
    for (qsizetype i = 0; i < a.size(); ++i)
        diferenca |= a.at(i).unicode() ^ b.at(i).unicode();
    return diferenca == 0;
}

QString textoAnuncio() { return anuncio + QLatin1Char(' ') + n(versao) + QLatin1Char(';'); }
QString textoFicha(const QString &f) { return ficha + QLatin1Char(' ') + f + QLatin1Char(';'); }
QString textoVolta(const QString &f) { return volta + QLatin1Char(' ') + f + QLatin1Char(';'); }
QString textoSaida() { return saida + QLatin1Char(';'); }
QString textoRecusa() { return recusa + QLatin1Char(';'); }

QString textoNomes(const QList<std::pair<int, QString>> &pares)
{
    QString s = nomes;
    // Each pair is written as a seat, then its name quoted by textoCitado, so blanks or ";" in a
    // name stay inside one token.
    for (const auto &[assento, nome] : pares)
        s += QLatin1Char(' ') + n(assento) + QLatin1Char(' ') + textoCitado(nome);
    return s + QLatin1Char(';');
}

QList<std::pair<int, QString>> leNomes(TToken &t)
{
    QList<std::pair<int, QString>> pares;
    // The loop stops on this flag, so a value left over from an earlier read would end it before
    // the first pair.
    t.EndOfCommand = false;
    while (!t.EndOfCommand && t.HasMore) {
        const int assento = lerInteiro(t);
        if (t.EndOfCommand)
            break;   // a seat without a name
        const QString nome = t.NextToken();
        // A seat outside 1..4 is dropped only after its name has been read, which keeps the
        // following pairs aligned.
        if (assentoValido(assento))
            pares.append({assento, nome});
    }
    return pares;
}

bool Retrato::operator==(const Retrato &o) const
{
    return vez == o.vez && vazasJogadas == o.vazasJogadas && pontosDupla1 == o.pontosDupla1
            && pontosDupla2 == o.pontosDupla2 && jogosDupla1 == o.jogosDupla1
            && jogosDupla2 == o.jogosDupla2 && valorBase == o.valorBase && lider == o.lider
            && renunciaPermitida == o.renunciaPermitida && donoTrunfo == o.donoTrunfo
            && trunfo == o.trunfo && saida == o.saida && mesa == o.mesa && anterior == o.anterior
            && mao == o.mao;
}

QString textoRetrato(const Retrato &r)
{
    QString s = estado;
    // The order here must match leRetrato field for field. The two flags go out as 0 or 1.
    for (const int v : {r.vez, r.vazasJogadas, r.pontosDupla1, r.pontosDupla2, r.jogosDupla1,
                        r.jogosDupla2, r.valorBase, int(r.lider), int(r.renunciaPermitida),
                        r.donoTrunfo})
        s += QLatin1Char(' ') + n(v);
    escreveCarta(s, r.trunfo);
    s += QLatin1Char(' ') + n(r.saida);
    for (int i = 1; i <= 4; ++i)
        escreveCarta(s, r.mesa[i]);
    for (int i = 1; i <= 4; ++i)
        escreveCarta(s, r.anterior[i]);
    // The hand size comes before the cards, so the reader knows how many pairs follow.
    s += QLatin1Char(' ') + n(int(r.mao.size()));
    for (const regras::Carta &c : r.mao)
        escreveCarta(s, c);
    return s + QLatin1Char(';');
}

std::optional<Retrato> leRetrato(TToken &t)
{
    t.EndOfCommand = false;
    Retrato r;
    r.vez = lerInteiro(t);
    r.vazasJogadas = lerInteiro(t);
    r.pontosDupla1 = lerInteiro(t);
    r.pontosDupla2 = lerInteiro(t);
    r.jogosDupla1 = lerInteiro(t);
    r.jogosDupla2 = lerInteiro(t);
    r.valorBase = lerInteiro(t);
    // Read as integers so that values other than 0 and 1 are refused by the range check, instead
    // of silently becoming false.
    const int lider = lerInteiro(t);
    const int renuncia = lerInteiro(t);
    r.lider = lider == 1;
    r.renunciaPermitida = renuncia == 1;
    r.donoTrunfo = lerInteiro(t);
    r.trunfo = leCarta(t);
    r.saida = lerInteiro(t);
    for (int i = 1; i <= 4; ++i)
        r.mesa[i] = leCarta(t);
    for (int i = 1; i <= 4; ++i)
        r.anterior[i] = leCarta(t);
    const int naMao = lerInteiro(t);
    bool ok = entre(naMao, 0, 10);
    for (int i = 0; ok && i < naMao; ++i) {
        r.mao.append(leCarta(t));
        ok = cartaValida(r.mao.last());
    }
    // Reading stopped partway through the hand, so the remaining tokens are thrown away. Otherwise
    // they would be read as a new command.
    if (!ok) {
        descartaResto(t);
        return std::nullopt;
    }

    // With no trump owner, the trump must be the empty card; with an owner, it must be a real
    // card.
    ok = entre(r.vez, 0, 4) && entre(r.vazasJogadas, -1, 10) && entre(r.pontosDupla1, 0, 120)
            && entre(r.pontosDupla2, 0, 120) && entre(r.jogosDupla1, 0, 99)
            && entre(r.jogosDupla2, 0, 99) && entre(r.valorBase, 1, 2) && entre(lider, 0, 1)
            && entre(renuncia, 0, 1) && entre(r.donoTrunfo, 0, 4) && entre(r.saida, 0, 4)
            && (r.donoTrunfo == 0 ? r.trunfo == regras::Carta{} : cartaValida(r.trunfo));
    // For example, saida 2 with one card at mesa[2] passes. saida 0 with any card on the table
    // fails. Four cards on the table always fail.
    int naMesa = 0;
    for (int i = 1; i <= 4; ++i) {
        ok = ok && cartaOuNada(r.mesa[i]) && cartaOuNada(r.anterior[i]);
        naMesa += r.mesa[i].naipe != 0;
    }
    // A trick in progress has a leader, whose card is on the table, and is never complete.
    ok = ok && naMesa < 4 && (r.saida == 0 ? naMesa == 0 : r.mesa[r.saida].naipe != 0);
    if (!ok)
        return std::nullopt;
    return r;
}

} // namespace extensao
