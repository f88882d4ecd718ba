#pragma once

// The rejoin extension of the command language. A player program or bot that speaks it says so
// right after its NM with "EX 1;"; a server that speaks it answers "EX 1;" and from then on may send
// that connection the commands below. A server or player that does not know them never receives
// one: what a client sends before the server has answered is a keyword no table has ever used and
// numbers, so an older server skips it token by token.
//
//   client -> server   EX 1;              announces the extension (after NM)
//   client -> server   VT <ficha>;        takes back the held seat whose rejoin token this is
//   client -> server   SA;                leaving on purpose: free the seat at once (only after EX)
//   server -> client   EX 1;              the server speaks the extension
//   server -> client   TK <ficha>;        the seat's rejoin token, at seating and after each rejoin
//   server -> client   VN;                rejoin refused (unknown token, or the seat is not held)
//   server -> client   RN <seat> "<nome>" ...;  names by relative seat; unlike NM, the match goes on
//   server -> client   ES <fields>;       the state of the table after a rejoin (see Retrato)
//
// A rejoin token is 40 decimal digits (128 bits from the system's secure source); it is compared
// in constant time and never written to a log.

#include "regras/regras.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class TToken;

namespace extensao {

constexpr int versao = 1;
constexpr int digitosFicha = 40;

// Keywords.
inline const QString anuncio = QStringLiteral("EX");
inline const QString ficha = QStringLiteral("TK");
inline const QString volta = QStringLiteral("VT");
inline const QString saida = QStringLiteral("SA");
inline const QString recusa = QStringLiteral("VN");
inline const QString nomes = QStringLiteral("RN");
inline const QString estado = QStringLiteral("ES");

// A fresh rejoin token from QRandomGenerator::system().
QString novaFicha();
// Exactly digitosFicha decimal digits.
bool fichaBemFormada(const QString &texto);
// Equal tokens, in a time that does not depend on where they differ.
bool fichasIguais(const QString &a, const QString &b);

QString textoAnuncio();                       // "EX 1;"
QString textoFicha(const QString &ficha);     // "TK <ficha>;"
QString textoVolta(const QString &ficha);     // "VT <ficha>;"
QString textoSaida();                         // "SA;"
QString textoRecusa();                        // "VN;"

// "RN" with the given pairs (relative seat, name), in order.
QString textoNomes(const QList<std::pair<int, QString>> &pares);
// Reads the pairs of an "RN" after its keyword, up to the end of the command. Pairs whose seat is
// outside 1..4 are dropped. Throws ErroConversao on a seat that is not a number.
QList<std::pair<int, QString>> leNomes(TToken &t);

// The table as one player sees it, every seat relative to that player. A card {0, 0} is no card.
struct Retrato
{
    int vez = 0;                       // whose turn; 0 while nobody may play
    int vazasJogadas = -1;             // -1 before the first hand, 10 once a hand is over
    int pontosDupla1 = 0;              // card points of the hand, own side first
    int pontosDupla2 = 0;
    int jogosDupla1 = 0;               // match totals, own side first
    int jogosDupla2 = 0;
    int valorBase = 1;
    bool lider = false;                // this player asks for the next deal
    bool renunciaPermitida = false;
    int donoTrunfo = 0;                // the dealer, who holds the trump card; 0 before any deal
    regras::Carta trunfo;
    int saida = 0;                     // who led the trick in progress; 0 while the table is empty
    std::array<regras::Carta, 5> mesa {};       // the trick in progress, by seat 1..4
    std::array<regras::Carta, 5> anterior {};   // the last completed trick, by seat 1..4
    QList<regras::Carta> mao;          // the cards still in the player's hand, at most 10

    bool operator==(const Retrato &o) const;
};

// "ES" and its fields: vez vazasJogadas pontos1 pontos2 jogos1 jogos2 valorBase lider renuncia
// donoTrunfo trunfoNaipe trunfoValor saida, four (naipe valor) pairs of the trick in progress by
// seat, four pairs of the last trick by seat, the number of cards in hand and their pairs.
QString textoRetrato(const Retrato &r);
// Reads the fields of an "ES" after its keyword. Throws ErroConversao on a field that is not a
// number; returns nothing (having read the whole command) when a field is out of range.
std::optional<Retrato> leRetrato(TToken &t);

} // namespace extensao
