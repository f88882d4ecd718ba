/*
 * Checks the extension commands: the texts built for the announcement, the forty-digit fichas,
 * rejoin, leave, refusal, seat names (RN) and the full state (ES), and the readers that turn RN
 * and ES back into values from a TToken. Builders and readers are tested in pairs, so a value
 * written and read back must compare equal. Each reader must leave the tokenizer at the next
 * command, whether it accepts or refuses its own. novaFicha makes fichas, fichaBemFormada checks
 * their shape and fichasIguais compares two.
 */
#include <QtTest>

#include "protocol/extensao.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"

#include <QSet>

using extensao::Retrato;
using regras::Carta;

// Registers Retrato with Qt's meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Retrato)

class tst_Extensao : public QObject
{
    Q_OBJECT
private slots:
    void textos_data();
    void textos();
    void antesDoAnuncioNadaEhComandoAntigo();
    void fichas();
    void fichaBemFormada_data();
    void fichaBemFormada();
    void fichasIguais_data();
    void fichasIguais();
    void nomesIdaEVolta();
    void retratoIdaEVolta_data();
    void retratoIdaEVolta();
    void retratoRecusado_data();
    void retratoRecusado();
    void retratoComNumeroRuim();
};

namespace {

// Forty decimal digits, the shape fichaBemFormada accepts; the rows below change it by one
// character or by length.
const QString umaFicha = QStringLiteral("0123456789012345678901234567890123456789");

Retrato meioDaVaza()
{
    Retrato r;
    r.vez = 3;
    r.vazasJogadas = 4;
    r.pontosDupla1 = 27;
    r.pontosDupla2 = 14;
    r.jogosDupla1 = 2;
    r.jogosDupla2 = 1;
    r.valorBase = 2;
    r.lider = true;
    r.renunciaPermitida = true;
    r.donoTrunfo = 4;
    r.trunfo = {1, 6};
    r.saida = 2;
    // mesa is written as the four pairs for entries 1 to 4, so mesa[2] appears as the second pair,
    // 4 13, in the mid-trick text.
    r.mesa[2] = {4, 13};
    // Only entries 1 to 4 reach the text (3 14 3 2 1 7 3 12), so entry 0 stays an empty Carta.
    r.anterior = {Carta{}, Carta{3, 14}, Carta{3, 2}, Carta{1, 7}, Carta{3, 12}};
    r.mao = {{1, 3}, {2, 12}, {2, 14}, {4, 5}, {1, 14}, {1, 11}};
    return r;
}

} // namespace

void tst_Extensao::textos_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("announcement") << extensao::textoAnuncio() << "EX 1;";
    QTest::newRow("token") << extensao::textoFicha(umaFicha) << "TK " + umaFicha + ";";
    QTest::newRow("rejoin") << extensao::textoVolta(umaFicha) << "VT " + umaFicha + ";";
    QTest::newRow("leave") << extensao::textoSaida() << "SA;";
    QTest::newRow("refused") << extensao::textoRecusa() << "VN;";
    QTest::newRow("names")
        << extensao::textoNomes({{2, QStringLiteral("Bia (bot)")}, {1, QStringLiteral("Ana")}})
        << "RN 2 \"Bia (bot)\" 1 \"Ana\";";
    // Field order: vez, vazasJogadas, both pontos, both jogos, valorBase, lider and
    // renunciaPermitida as 0 or 1, donoTrunfo, trunfo as suit and value, saida, four mesa pairs,
    // four anterior pairs, then the hand's card count and one pair per card. A default Retrato
    // writes vazasJogadas -1 and valorBase 1, 30 numbers in all.
    QTest::newRow("state, before any deal") << extensao::textoRetrato(Retrato{})
        << "ES 0 -1 0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0;";
    QTest::newRow("state, mid-trick") << extensao::textoRetrato(meioDaVaza())
        << "ES 3 4 27 14 2 1 2 1 1 4 1 6 2 0 0 4 13 0 0 0 0 3 14 3 2 1 7 3 12 "
           "6 1 3 2 12 2 14 4 5 1 14 1 11;";
}

void tst_Extensao::textos()
{
    QFETCH(QString, texto);
    QFETCH(QString, esperado);
    QCOMPARE(texto, esperado);
}

// A server that knows only the old commands reads whatever a client sends before the server has
// announced the extension one token at a time, each taken for a keyword: none may be one it knows.
void tst_Extensao::antesDoAnuncioNadaEhComandoAntigo()
{
    // The keywords an old server reads; every token of the announcement and of a rejoin must miss
    // this set.
    const QSet<QString> doServidor = {"NM", "OK", "SN", "CH", "DS", "RE", "AR"};
    TToken t;
    t.SetText(extensao::textoAnuncio() + extensao::textoVolta(extensao::novaFicha()));
    int tokens = 0;
    while (t.HasMore) {
        const QString token = t.NextToken();
        QVERIFY2(!doServidor.contains(token), qPrintable(token));
        ++tokens;
    }
    // EX, 1, VT and the ficha: the ficha comes out as one token, with no blank or ';' in it.
    QCOMPARE(tokens, 4);
}

void tst_Extensao::fichas()
{
    QSet<QString> vistas;
    // 64 draws must all be well formed and all differ from one another.
    for (int i = 0; i < 64; ++i) {
        const QString f = extensao::novaFicha();
        QVERIFY2(extensao::fichaBemFormada(f), qPrintable(f));
        vistas.insert(f);
    }
    QCOMPARE(vistas.size(), 64);
}

void tst_Extensao::fichaBemFormada_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("boa");
    QTest::newRow("forty digits") << umaFicha << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("one short") << umaFicha.left(39) << false;
    QTest::newRow("one long") << umaFicha + "0" << false;
    QTest::newRow("a letter") << QString(umaFicha).replace(7, 1, "a") << false;
    // 39 digits behind a sign keep the length at 40, so only the sign is at fault; the blank row
    // below does the same.
    QTest::newRow("a sign") << "-" + umaFicha.left(39) << false;
    QTest::newRow("a blank") << QString(umaFicha).replace(39, 1, " ") << false;
}

void tst_Extensao::fichaBemFormada()
{
    QFETCH(QString, texto);
    QFETCH(bool, boa);
    QCOMPARE(extensao::fichaBemFormada(texto), boa);
}

void tst_Extensao::fichasIguais_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("iguais");
    QTest::newRow("same") << umaFicha << QString(umaFicha) << true;
    QTest::newRow("first digit") << umaFicha << QString(umaFicha).replace(0, 1, "9") << false;
    QTest::newRow("last digit") << umaFicha << QString(umaFicha).replace(39, 1, "0") << false;
    QTest::newRow("prefix") << umaFicha << umaFicha.left(20) << false;
    QTest::newRow("empty against token") << QString() << umaFicha << false;
    QTest::newRow("both empty") << QString() << QString() << true;
}

void tst_Extensao::fichasIguais()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, iguais);
    QCOMPARE(extensao::fichasIguais(a, b), iguais);
    // Each row is checked both ways round, so the result does not depend on argument order, even
    // for a prefix against the whole ficha.
    QCOMPARE(extensao::fichasIguais(b, a), iguais);
}

void tst_Extensao::nomesIdaEVolta()
{
    const QList<std::pair<int, QString>> pares = {
        {1, QStringLiteral("Ana Rosa")}, {2, QStringLiteral("Bia (bot)")}, {4, QString()}};
    TToken t;
    // A second RN with seat 7 and then LI follow, so the test also sees where leNomes stops.
    t.SetText(extensao::textoNomes(pares) + QStringLiteral("RN 7 \"Zé\" 3 \"Caio\";LI;"));
    QCOMPARE(t.NextToken(), extensao::nomes);
    // leNomes returns the pairs in the order written and stops at the end of the command, leaving
    // the second RN as the next token.
    QCOMPARE(extensao::leNomes(t), pares);
    QCOMPARE(t.NextToken(), extensao::nomes);
    // A seat out of range is dropped, the rest kept.
    const QList<std::pair<int, QString>> soCaio = {{3, QStringLiteral("Caio")}};
    QCOMPARE(extensao::leNomes(t), soCaio);
    QCOMPARE(t.NextToken(), QStringLiteral("LI"));
}

void tst_Extensao::retratoIdaEVolta_data()
{
    QTest::addColumn<Retrato>("r");
    QTest::newRow("before any deal") << Retrato{};
    QTest::newRow("mid-trick") << meioDaVaza();

    Retrato inicio;
    inicio.vazasJogadas = 0;
    inicio.donoTrunfo = 1;
    inicio.trunfo = {3, 7};
    inicio.vez = 2;
    // A full hand of suit 3, one card for each value in regras::ordemValores, before any trick is
    // played.
    for (int v : regras::ordemValores)
        inicio.mao.append({3, v});
    QTest::newRow("first lead, full hand") << inicio;

    Retrato fim = meioDaVaza();
    fim.vez = 0;
    fim.vazasJogadas = 10;
    // These two add up to 120; a pontosDupla1 of 121 is among the refused rows below.
    fim.pontosDupla1 = 61;
    fim.pontosDupla2 = 59;
    fim.saida = 0;
    // With saida 0 and an empty table the state lies between hands, and the cleared hand writes a
    // card count of 0.
    fim.mesa = {};
    fim.mao.clear();
    QTest::newRow("hand over") << fim;
}

void tst_Extensao::retratoIdaEVolta()
{
    QFETCH(Retrato, r);
    TToken t;
    // LI follows so the test sees the reader stop exactly at the end of ES.
    t.SetText(extensao::textoRetrato(r) + QStringLiteral("LI;"));
    QCOMPARE(t.NextToken(), extensao::estado);
    const std::optional<Retrato> lido = extensao::leRetrato(t);
    QVERIFY(lido);
    QVERIFY(*lido == r);
    QCOMPARE(t.NextToken(), QStringLiteral("LI"));
}

// A state that cannot be true is refused whole, and the command after it is still read.
void tst_Extensao::retratoRecusado_data()
{
    QTest::addColumn<QString>("texto");
    const QString base = extensao::textoRetrato(meioDaVaza());
    // troca rebuilds the text with one space-separated field replaced; index 0 is "ES", so in this
    // 42-number state field 1 is vez, 13 saida, 16 the suit of mesa entry 2, 30 the hand count and
    // 32 the first hand card's value.
    auto troca = [&base](int campo, const QString &valor) {
        QStringList partes = base.chopped(1).split(QLatin1Char(' '));
        partes[campo] = valor;
        return partes.join(QLatin1Char(' ')) + QLatin1Char(';');
    };
    QTest::newRow("turn seat 5") << troca(1, "5");
    QTest::newRow("tricks 11") << troca(2, "11");
    QTest::newRow("card points 121") << troca(3, "121");
    QTest::newRow("valorBase 3") << troca(7, "3");
    QTest::newRow("leader flag 2") << troca(8, "2");
    QTest::newRow("trump value 9") << troca(12, "9");
    // saida points at seat 1, whose mesa entry is empty, so the state contradicts itself.
    QTest::newRow("leader seat with no card") << troca(13, "1");
    QTest::newRow("table suit 5") << troca(16, "5");
    // With a count of 11 only six pairs follow, yet the state must still be refused and LI still
    // found after it.
    QTest::newRow("hand of 11 cards") << troca(30, "11");
    QTest::newRow("hand card value 8") << troca(32, "8");
    QTest::newRow("negative hand count") << troca(30, "-1");
}

void tst_Extensao::retratoRecusado()
{
    QFETCH(QString, texto);
    TToken t;
    t.SetText(texto + QStringLiteral("LI;"));
    QCOMPARE(t.NextToken(), extensao::estado);
    // A refused state gives an empty optional rather than an exception, and the rest of the ES
    // command has been consumed.
    QVERIFY(!extensao::leRetrato(t));
    QCOMPARE(t.NextToken(), QStringLiteral("LI"));
}

void tst_Extensao::retratoComNumeroRuim()
{
    TToken t;
    t.SetText(QStringLiteral("ES 1 x;"));
    t.NextToken();
    // A token that is not a number fails differently from an impossible state: it throws
    // ErroConversao instead of returning an empty optional.
    QVERIFY_THROWS_EXCEPTION(ErroConversao, extensao::leRetrato(t));
}

QTEST_GUILESS_MAIN(tst_Extensao)
#include "tst_extensao.moc"
