/*
 * Tests the client session model against a fake server on loopback: the server side sends protocol
 * commands, and each test checks the session's state, its signals and the exact bytes it writes
 * back. init builds a fresh session with the nickname "Ana" and connects it to a new fake server
 * before each test function, and cleanup deletes both, so no state leaks between tests. The helper
 * distribui sends the fixed deal dk plus any extra commands, waits for the session's OK, then
 * calls marca. A few tests skip the socket and feed bytes straight into recebe, to check framing
 * and the limit on stored plays.
 */
#include "tests/client/servidorfalso.h"

#include "protocol/token.h"
#include "sessao/sessao.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSignalSpy>

#include <sys/socket.h>

using regras::Carta;

// Category handed to every Sessao built here; the ignoreMessage expectations below match warning
// texts logged by those sessions.
Q_LOGGING_CATEGORY(lcTeste, "velca.teste")

namespace {

// Clubs 2 3, diamonds 2 3 4, hearts 2 3, spades 2 3 4; the trump is the 5 of hearts, held by seat 2.
const QByteArray dk = "DK 1 2 1 3 2 2 2 3 2 4 3 2 3 3 4 2 4 3 4 4 2 3 5;";

// Shorthand for a card from suit and value, so expected hands and tricks read as short lists.
Carta c(int naipe, int valor) { return Carta{naipe, valor}; }

} // namespace

// The session's model, fed the server's commands by a fake server on loopback.
class tst_Sessao : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void okRespondeNM_data();
    void okRespondeNM();
    void variosComandosNumaLeitura();
    void nomes();
    void chat_data();
    void chat();
    void distribuicao();
    void dkERe_data();
    void dkERe();
    void distribuicaoComCartaRuim_data();
    void distribuicaoComCartaRuim();
    void exemploDaVaza();
    void decimaVazaPassaAVezEPontua();
    void veredito_data();
    void veredito();
    void vereditoForaDaMao();
    void regraDoNaipe_data();
    void regraDoNaipe();
    void temNaipe();
    void pedidoDeDistribuicao_data();
    void pedidoDeDistribuicao();
    void foraDeFaixa_data();
    void foraDeFaixa();
    void numeroMalformado();
    void semSocketQualquerCorte();
    void jogadasSemDistribuicaoLimitadas();
    void lotado();
    void estouro();
    void fimDaConexao_data();
    void fimDaConexao();

private:
    // Sends dk and depois as one send, so the extra commands follow the deal directly, then waits
    // for the session's acknowledgement.
    void distribui(const QByteArray &depois = {});
    void nadaMaisEnviado();
    // Recreated by init and deleted by cleanup for every test function, including data-driven
    // rows.
    Sessao *s = nullptr;
    ServidorFalso *f = nullptr;
};

void tst_Sessao::init()
{
    s = new Sessao(lcTeste);
    s->setApelido(QStringLiteral("Ana"));
    f = new ServidorFalso;
    QVERIFY(f->conecta(*s));
    // -1 is the trick count before any hand is dealt; pedidoDeDistribuicao_data shows DS is
    // allowed in that state.
    QCOMPARE(s->vazasJogadas(), -1);
}

void tst_Sessao::cleanup()
{
    delete s;
    delete f;
}

// The session sends a word of its own; receiving exactly it shows that nothing went before it.
void tst_Sessao::nadaMaisEnviado()
{
    s->envia(QStringLiteral("ZZ;"));
    QVERIFY(f->espera("ZZ;"));
}

void tst_Sessao::distribui(const QByteArray &depois)
{
    f->envia(dk + depois);
    QVERIFY(f->espera("OK;"));
    QVERIFY(f->marca(*s));
}

void tst_Sessao::okRespondeNM_data()
{
    QTest::addColumn<QString>("apelido");
    QTest::addColumn<int>("dupla");
    QTest::addColumn<QByteArray>("enviado");
    QTest::newRow("a blank inside, team 2") << QStringLiteral("Ana Rosa") << 2 << QByteArray("NM \"Ana Rosa\" 2;");
    QTest::newRow("empty") << QString() << 1 << QByteArray("NM \"\" 1;");
    // A name ending in a backslash goes out with a blank after it, so the backslash cannot escape
    // the closing quote; é goes out as the single byte 0xE9.
    QTest::newRow("trailing backslash") << QString::fromUtf8("Zé\\") << 1 << QByteArray("NM \"Z\xe9\\ \" 1;");
}

void tst_Sessao::okRespondeNM()
{
    QFETCH(QString, apelido);
    QFETCH(int, dupla);
    QFETCH(QByteArray, enviado);
    s->setApelido(apelido);
    s->setDupla(dupla);
    // Gives the turn to seat 1, the session's own seat, so the final check shows that handling OK
    // leaves it no longer this player's turn.
    s->ehVezDo(1);
    f->envia("OK;");
    QVERIFY(f->espera(enviado));
    QVERIFY(!s->minhaVez());
}

void tst_Sessao::variosComandosNumaLeitura()
{
    QSignalSpy lider(s, &Sessao::liderMudou);
    // Two commands in one send must both be handled: IN 4 moves the turn, LI makes this session
    // the leader.
    f->envia("IN 4;LI;");
    QVERIFY(lider.wait());
    QCOMPARE(s->vez(), 4);
    QVERIFY(s->lider());
    QVERIFY(!s->minhaVez());
}

void tst_Sessao::nomes()
{
    QSignalSpy colocado(s, &Sessao::nomeColocado);
    QSignalSpy saiu(s, &Sessao::jogadorSaiu);
    QSignalSpy totais(s, &Sessao::totaisMudaram);
    // Nonzero match totals before the names arrive, so the reset caused by the name list is
    // visible.
    s->setJogos(3, 2, 2);
    f->envia("NM 1 \"Ana\" 2 \"Jo\xe3o\" 3 \"Caio\";LI;");
    QVERIFY(f->marca(*s));
    QCOMPARE(colocado.count(), 3);
    QCOMPARE(colocado.at(1).at(1).toString(), QStringLiteral("João"));
    QCOMPARE(s->nome(2), QStringLiteral("João"));
    QVERIFY(s->nome(4).isEmpty());
    // every name list starts a new match
    QCOMPARE(s->jogosDupla1() + s->jogosDupla2(), 0);
    QCOMPARE(s->valorBase(), 1);
    QCOMPARE(totais.count(), 1);
    // The second FC 3 and the FC 4 name seats that are already empty, so jogadorSaiu fires only
    // once.
    f->envia("FC 3;FC 3;FC 4;");
    QVERIFY(f->marca(*s));
    QCOMPARE(saiu.count(), 1);
    QCOMPARE(saiu.at(0).at(0).toInt(), 3);
    QCOMPARE(saiu.at(0).at(1).toString(), QStringLiteral("Caio"));
    QVERIFY(s->nome(3).isEmpty());
    QCOMPARE(s->nome(1), QStringLiteral("Ana"));
}

void tst_Sessao::chat_data()
{
    QTest::addColumn<QByteArray>("comando");
    QTest::addColumn<int>("assento");
    QTest::addColumn<QString>("texto");
    QTest::newRow("escaped quotes") << QByteArray(R"(CH 2 "oi \"pessoal\"";)") << 2 << R"(oi "pessoal")";
    // Seat 0 is the server: its text keeps the backslashes, while a player's escaped quotes are
    // unescaped as in the row above.
    QTest::newRow("server, text as received") << QByteArray(R"(CH 0 "a \"b\"";)") << 0 << R"(a \"b\")";
    // The semicolon inside the quotes does not end the command, and the leading and trailing
    // blanks survive.
    QTest::newRow("semicolon and blanks") << QByteArray(R"(CH 1 " a; b ";)") << 1 << " a; b ";
}

void tst_Sessao::chat()
{
    QFETCH(QByteArray, comando);
    QSignalSpy linhas(s, &Sessao::chatRecebido);
    f->envia(comando);
    QVERIFY(linhas.wait());
    QTEST(linhas.at(0).at(0).toInt(), "assento");
    QTEST(linhas.at(0).at(1).toString(), "texto");
}

void tst_Sessao::distribuicao()
{
    QSignalSpy recebida(s, &Sessao::maoRecebida);
    f->envia("NM 2 \"Bia\";LI;");
    QVERIFY(f->marca(*s));
    // Leftover points, turn and leadership before the deal; the checks after distribui show the DK
    // resets each of them.
    s->setPontos(40, 3);
    s->ehVezDo(1);
    distribui();
    QCOMPARE(recebida.count(), 1);
    // the two hearts, trump, move to the right end
    const QList<Carta> esperado = {c(1, 2), c(1, 3), c(2, 2), c(2, 3), c(2, 4),
                                   c(4, 2), c(4, 3), c(4, 4), c(3, 2), c(3, 3)};
    // Suits keep the order 1, 2, 4 with trump suit 3 moved last, and values ascend within each
    // suit.
    QCOMPARE(s->cartasNaMao(), esperado);
    // The DK's last three numbers, 2 3 5, are the trump holder, the trump suit and the trump
    // card's value.
    QCOMPARE(s->trunfo(), 3);
    QCOMPARE(s->cartaTrunfo(), c(3, 5));
    QCOMPARE(s->donoTrunfo(), 2);
    QCOMPARE(s->vazasJogadas(), 0);
    QCOMPARE(s->pontosDupla1(), 0);
    QCOMPARE(s->pontosDupla2(), 0);
    QCOMPARE(s->vez(), 0);
    QVERIFY(!s->minhaVez());
    QVERIFY(!s->lider());
    QVERIFY(s->maoEmJogo());
    QVERIFY(s->jogadas().isEmpty());
}

void tst_Sessao::dkERe_data()
{
    QTest::addColumn<QList<QByteArray>>("leituras");
    QTest::addColumn<bool>("permitida");
    QTest::newRow("DK and RE in one read") << QList<QByteArray>{dk + "RE;"} << true;
    QTest::newRow("DK and RE in two reads") << QList<QByteArray>{dk, "RE;"} << true;
    QTest::newRow("DK alone") << QList<QByteArray>{dk} << false;
    // A RE that arrives before the DK belongs to the previous hand; the deal clears it.
    QTest::newRow("RE of the last hand, then DK") << QList<QByteArray>{"RE;", dk} << false;
}

void tst_Sessao::dkERe()
{
    QFETCH(QList<QByteArray>, leituras);
    for (const QByteArray &l : leituras) {
        f->envia(l);
        QVERIFY(f->marca(*s));
    }
    QTEST(s->renunciaPermitida(), "permitida");
    // Whatever the RE's position, the deal is still acknowledged with OK.
    QVERIFY(f->espera("OK;"));
}

// A deal with a bad card keeps the good ones, logs the bad one and is acknowledged all the same:
// the table waits for every player's OK.
void tst_Sessao::distribuicaoComCartaRuim_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QStringList>("registro");
    QTest::addColumn<int>("cartas");
    QTest::addColumn<int>("trunfo");
    QTest::newRow("suit 5") << QByteArray("DK 5 2 1 3 2 2 2 3 2 4 3 2 3 3 4 2 4 3 4 4 2 3 5;")
                            << QStringList{"carta inválida na distribuição: 5 2"} << 9 << 3;
    QTest::newRow("value 9") << QByteArray("DK 1 9 1 3 2 2 2 3 2 4 3 2 3 3 4 2 4 3 4 4 2 3 5;")
                             << QStringList{"carta inválida na distribuição: 1 9"} << 9 << 3;
    QTest::newRow("value 300 and suit -1") << QByteArray("DK 1 300 1 3 2 2 2 3 2 4 3 2 3 3 4 2 -1 3 4 4 2 3 5;")
                                          << QStringList{"carta inválida na distribuição: 1 300", "carta inválida na distribuição: -1 3"} << 8 << 3;
    // The second copy of clubs 2 is dropped, leaving nine cards.
    QTest::newRow("the same card twice") << QByteArray("DK 1 2 1 2 2 2 2 3 2 4 3 2 3 3 4 2 4 3 4 4 2 3 5;")
                                         << QStringList{"carta inválida na distribuição: 1 2"} << 9 << 3;
    // A bad trump holder is only logged: all ten cards and trump suit 3 stay.
    QTest::newRow("trump holder 0") << QByteArray("DK 1 2 1 3 2 2 2 3 2 4 3 2 3 3 4 2 4 3 4 4 0 3 5;")
                                    << QStringList{"dono do trunfo fora de 1..4: 0"} << 10 << 3;
    QTest::newRow("trump suit 0: no trump") << QByteArray("DK 1 2 1 3 2 2 2 3 2 4 3 2 3 3 4 2 4 3 4 4 2 0 5;")
                                            << QStringList{"trunfo inválido: 0 5; mão sem trunfo"} << 10 << 0;
}

void tst_Sessao::distribuicaoComCartaRuim()
{
    QFETCH(QByteArray, texto);
    QFETCH(QStringList, registro);
    QFETCH(int, cartas);
    QFETCH(int, trunfo);
    for (const QString &linha : registro)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(linha)));
    QSignalSpy recebida(s, &Sessao::maoRecebida);
    f->envia(texto);
    QVERIFY(f->espera("OK;"));
    QCOMPARE(recebida.count(), 1);
    QCOMPARE(s->cartasNaMao().size(), cartas);
    // Whatever was dropped, every card left in the hand has a valid suit and value.
    for (const Carta &k : s->cartasNaMao())
        QVERIFY(regras::naipeValido(k.naipe) && regras::valorValido(k.valor));
    QCOMPARE(s->trunfo(), trunfo);
    QVERIFY(s->maoEmJogo());
}

// King of spades led by seat 2, 7 of spades, 2 of hearts (trump), ace of clubs: seat 4 wins 25.
void tst_Sessao::exemploDaVaza()
{
    distribui();
    QSignalSpy fechada(s, &Sessao::vazaFechada);
    QSignalSpy vez(s, &Sessao::vezMudou);
    f->envia("SN 2 4 13;SN 3 4 7;SN 4 3 2;");
    // After three plays the turn is seat 1's: saida is the seat that led, naMesa counts cards
    // down, and vezMudou fired once per play.
    QVERIFY(f->marca(*s));
    QCOMPARE(s->saida(), 2);
    QCOMPARE(s->naMesa(), 3);
    QVERIFY(s->minhaVez());
    QCOMPARE(vez.count(), 3);
    f->envia("SN 1 1 14;");
    QVERIFY(fechada.wait());
    QCOMPARE(fechada.at(0).at(0).toInt(), 4);
    // 25 is the ace's 11 plus the king's 4, with the 7 and the 2 together worth 10; seat 4's team
    // is team 2.
    QCOMPARE(s->pontosDupla2(), 25);
    QCOMPARE(s->pontosDupla1(), 0);
    QCOMPARE(s->naMesa(), 0);
    QCOMPARE(s->saida(), 0);
    QCOMPARE(s->vazasJogadas(), 1);
    QCOMPARE(s->vez(), 4);
    QVERIFY(!s->minhaVez());
    QCOMPARE(s->jogadas().size(), 4);
    // the first card of the next trick saves this one as the previous trick
    QCOMPARE(s->rodadaAnterior()[4], Carta{});
    f->envia("SN 4 2 7;");
    QVERIFY(f->marca(*s));
    // Index 0 is unused; slots 1 to 4 hold the card each seat played in the closed trick.
    const std::array<Carta, 5> anterior = {Carta{}, c(1, 14), c(4, 13), c(4, 7), c(3, 2)};
    QCOMPARE(s->rodadaAnterior(), anterior);
    QCOMPARE(s->naMesa(), 1);
    QCOMPARE(s->saida(), 4);
}

// After the tenth trick the winner's turn is marked first, then the hand is over: nobody has the
// turn when it is scored.
void tst_Sessao::decimaVazaPassaAVezEPontua()
{
    distribui();
    s->setVazasJogadas(9);
    // 70 plus the trick's ace and king (11 + 4) gives the 85 seen in the hand's result.
    s->setPontos(70, 25);
    QStringList ordem;
    connect(s, &Sessao::vezMudou, this, [&](int a) { ordem << QStringLiteral("vez %1").arg(a); });
    connect(s, &Sessao::maoEncerrada, this, [&](int p1, int p2) { ordem << QStringLiteral("mao %1 %2").arg(p1).arg(p2); });
    connect(s, &Sessao::totaisMudaram, this, [&](int j1, int j2) { ordem << QStringLiteral("totais %1 %2").arg(j1).arg(j2); });
    // seat 3 wins with the ace of the led suit: 11 + 4 to the own side
    f->envia("SN 1 2 2;SN 2 2 3;SN 3 2 14;SN 4 2 13;");
    QVERIFY(f->marca(*s));
    // mid(3) skips the turn changes of the first three plays; 85 to 25 adds one game to team 1.
    QCOMPARE(ordem.mid(3), (QStringList{QStringLiteral("vez 3"), QStringLiteral("vez 0"),
                                         QStringLiteral("mao 85 25"), QStringLiteral("totais 1 0")}));
    QVERIFY(!s->minhaVez());
    QCOMPARE(s->vazasJogadas(), 10);
    QCOMPARE(s->jogosDupla1(), 1);
    QVERIFY(!s->maoEmJogo());
    QVERIFY(s->podeDistribuir());
}

void tst_Sessao::veredito_data()
{
    QTest::addColumn<QByteArray>("rr");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    // RR carries accuser, accused and verdict; a correct accusation gives all 120 to the accuser's
    // team, a wrong one to the accused's team.
    QTest::newRow("I accuse an opponent, correctly") << QByteArray("RR 1 2 1;") << 120 << 0;
    QTest::newRow("partner accuses an opponent, incorrectly") << QByteArray("RR 3 4 0;") << 0 << 120;
    QTest::newRow("an opponent accuses me, correctly") << QByteArray("RR 2 1 1;") << 0 << 120;
    QTest::newRow("an opponent accuses my partner, incorrectly") << QByteArray("RR 4 3 0;") << 120 << 0;
}

void tst_Sessao::veredito()
{
    QFETCH(QByteArray, rr);
    QFETCH(int, p1);
    QFETCH(int, p2);
    // One trick of clubs is played before the verdict, so the verdict arrives mid-hand.
    distribui("SN 2 1 5;SN 3 1 6;SN 4 1 7;SN 1 1 2;");
    QSignalSpy julgada(s, &Sessao::renunciaJulgada);
    QSignalSpy encerrada(s, &Sessao::maoEncerrada);
    QSignalSpy partida(s, &Sessao::partidaEncerrada);
    f->envia(rr);
    QVERIFY(encerrada.wait());
    QCOMPARE(julgada.count(), 1);
    QCOMPARE(encerrada.at(0).at(0).toInt(), p1);
    QCOMPARE(encerrada.at(0).at(1).toInt(), p2);
    // 120 to 0 with valorBase 1 is worth 4 game points: the match ends and both totals restart
    QCOMPARE(partida.count(), 1);
    // The first argument is team 1's game points: 4 when team 1 took the 120, else 0.
    QCOMPARE(partida.at(0).at(0).toInt(), p1 ? 4 : 0);
    QCOMPARE(s->jogosDupla1() + s->jogosDupla2(), 0);
    // The verdict sets the trick count to 10 although only one trick was played.
    QCOMPARE(s->vazasJogadas(), 10);
    // the hand is over: nobody has the turn
    QCOMPARE(s->vez(), 0);
    // plays that still arrive are placed and resolved, but the hand is not scored again and
    // nobody gets the turn from them
    QSignalSpy vez(s, &Sessao::vezMudou);
    f->envia("SN 2 4 14;SN 3 4 2;SN 4 4 3;SN 1 4 4;");
    QVERIFY(f->marca(*s));
    // The extra trick still counts, pushing the trick count past ten.
    QCOMPARE(s->vazasJogadas(), 11);
    QCOMPARE(encerrada.count(), 1);
    QCOMPARE(vez.count(), 0);
    QVERIFY(!s->minhaVez());
}

void tst_Sessao::vereditoForaDaMao()
{
    QSignalSpy encerrada(s, &Sessao::maoEncerrada);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("veredito de renúncia fora")));
    f->envia("RR 2 1 1;");
    QVERIFY(f->marca(*s));
    QCOMPARE(encerrada.count(), 0);
    distribui();
    f->envia("RR 2 1 1;");
    QVERIFY(encerrada.wait());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("veredito de renúncia fora")));
    f->envia("RR 2 1 1;");
    QVERIFY(f->marca(*s));
    QCOMPARE(encerrada.count(), 1);
    // Team 2's total is back to 0 because the 120 to 0 verdict ended the match and reset the
    // totals.
    QCOMPARE(s->jogosDupla2(), 0);
}

void tst_Sessao::regraDoNaipe_data()
{
    QTest::addColumn<QByteArray>("mesa");
    QTest::addColumn<bool>("renuncia");
    QTest::addColumn<QList<int>>("jogadas");   // positions already played
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QByteArray>("enviado");   // empty: refused, nothing sent
    // grouped hand: C2 C3 D2 D3 D4 S2 S3 S4 H2 H3
    QTest::newRow("leading: any card") << QByteArray() << false << QList<int>{} << 1 << QByteArray("SN 1 2;");
    // Seat 4 leads the 5 of diamonds; position 4 is the diamond 3, so it goes out as suit 2 value
    // 3.
    QTest::newRow("following suit") << QByteArray("SN 4 2 5;") << false << QList<int>{} << 4 << QByteArray("SN 2 3;");
    // Spades are led; marking positions 6 to 8 as played leaves no spade, so the club at position
    // 1 may go.
    QTest::newRow("holding none of the led suit: any card")
        << QByteArray("SN 4 4 5;") << false << QList<int>{6, 7, 8} << 1 << QByteArray("SN 1 2;");
    QTest::newRow("off-suit holding the led suit, revoking forbidden")
        << QByteArray("SN 4 2 5;") << false << QList<int>{} << 1 << QByteArray();
    // With RE received, the off-suit card is sent followed by RE.
    QTest::newRow("off-suit holding the led suit, revoking allowed")
        << QByteArray("SN 4 2 5;") << true << QList<int>{} << 1 << QByteArray("SN 1 2;RE;");
    QTest::newRow("played cards of the led suit do not count as held")
        << QByteArray("SN 4 2 5;") << false << QList<int>{3, 4, 5} << 1 << QByteArray("SN 1 2;");
    QTest::newRow("a position already played") << QByteArray() << false << QList<int>{2} << 2 << QByteArray();
    QTest::newRow("position 0") << QByteArray() << false << QList<int>{} << 0 << QByteArray();
    QTest::newRow("position 11") << QByteArray() << false << QList<int>{} << 11 << QByteArray();
}

void tst_Sessao::regraDoNaipe()
{
    QFETCH(QByteArray, mesa);
    QFETCH(bool, renuncia);
    QFETCH(QList<int>, jogadas);
    QFETCH(int, posicao);
    QFETCH(QByteArray, enviado);
    // RE goes right after the deal and before the table card, as in the dkERe rows that allow
    // renouncing.
    distribui(renuncia ? "RE;" + mesa : mesa);
    Sessao::Mao mao = s->mao();
    // Positions index the grouped hand directly; a card marked as played here counts as no longer
    // held.
    for (int p : jogadas)
        mao[p].naMao = false;
    s->setMao(mao);
    const int antes = s->cartasNaMao().size();
    // jogaCarta returns true exactly when a card is sent.
    QCOMPARE(s->jogaCarta(posicao), !enviado.isEmpty());
    if (enviado.isEmpty()) {
        // A refused play must send nothing; the marker word arriving first proves it.
        nadaMaisEnviado();
        QCOMPARE(s->cartasNaMao().size(), antes);
    } else {
        QVERIFY(f->espera(enviado));
        QVERIFY(!s->mao()[posicao].naMao);
        QCOMPARE(s->cartasNaMao().size(), antes - 1);
    }
}

void tst_Sessao::temNaipe()
{
    distribui();
    QVERIFY(s->temNaipe(2));
    QVERIFY(s->temNaipe(3));
    Sessao::Mao mao = s->mao();
    // Positions 3 to 5 are the three diamonds; without them suit 2 is no longer held, and suit 0
    // never is.
    for (int p = 3; p <= 5; ++p)
        mao[p].naMao = false;
    s->setMao(mao);
    QVERIFY(!s->temNaipe(2));
    QVERIFY(!s->temNaipe(0));
}

void tst_Sessao::pedidoDeDistribuicao_data()
{
    QTest::addColumn<int>("vazas");
    QTest::addColumn<bool>("envia");
    QTest::newRow("connected, no hand yet") << -1 << true;
    QTest::newRow("hand just dealt") << 0 << false;
    QTest::newRow("hand under way") << 9 << false;
    QTest::newRow("hand over") << 10 << true;
    QTest::newRow("hand over, plays after a verdict") << 11 << true;
}

void tst_Sessao::pedidoDeDistribuicao()
{
    QFETCH(int, vazas);
    QFETCH(bool, envia);
    // DS goes out only when no hand is under way: before the first deal or once ten or more tricks
    // are counted.
    s->setVazasJogadas(vazas);
    QCOMPARE(s->pedeDistribuicao(), envia);
    if (envia)
        QVERIFY(f->espera("DS;"));
    else
        nadaMaisEnviado();
}

void tst_Sessao::foraDeFaixa_data()
{
    // Rows come from linhasForaDeFaixa; each supplies the texto column read below.
    linhasForaDeFaixa();
}

// The bad command is read whole, logged and dropped; the model does not move, and the next
// command is handled.
void tst_Sessao::foraDeFaixa()
{
    QFETCH(QByteArray, texto);
    distribui("NM 1 \"Ana\" 2 \"Bia\";");
    s->setVazasJogadas(3);
    QSignalSpy chat(s, &Sessao::chatRecebido);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignorado")));
    // LI after the bad command lets the wait below prove the bad one was consumed whole and the
    // next one handled.
    f->envia(texto + "LI;");
    QTRY_VERIFY(s->lider());
    QCOMPARE(s->naMesa(), 0);
    QCOMPARE(s->vazasJogadas(), 3);
    QCOMPARE(s->vez(), 0);
    QCOMPARE(s->nome(1), QStringLiteral("Ana"));
    QCOMPARE(s->nome(2), QStringLiteral("Bia"));
    QCOMPARE(s->cartasNaMao().size(), 10);
    QCOMPARE(s->pontosDupla1() + s->pontosDupla2(), 0);
    QVERIFY(s->maoEmJogo());
    QCOMPARE(chat.count(), 0);
    nadaMaisEnviado();
}

void tst_Sessao::numeroMalformado()
{
    QSignalSpy erro(s, &Sessao::erroConversao);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("'x' não é um número válido")));
    f->envia("IN 2;IN x;LI;");
    QVERIFY(erro.wait());
    QCOMPARE(s->vez(), 2);
    // When the error is signalled the LI that followed is not applied, yet the connection stays
    // open and a fresh LI is handled with no second error.
    QVERIFY(!s->lider());
    QVERIFY(s->conectado());
    f->envia("LI;");
    QTRY_VERIFY(s->lider());
    QCOMPARE(erro.count(), 1);
}

// The bytes of a whole hand fed without a socket, cut at every place: the model comes out the same.
// (No quoted text here holds a ";": a read that ends inside a quote is the framing's own matter.)
void tst_Sessao::semSocketQualquerCorte()
{
    // Covers names, leadership, the deal, a RE, one full trick, a chat with escaped quotes and the
    // first card of the next trick.
    const QByteArray fluxo = "OK;NM 1 \"Ana\" 2 \"Bia\" 3 \"Caio\" 4 \"Duda\";LI;" + dk
        + "RE;IN 2;SN 2 4 13;SN 3 4 7;SN 4 3 2;SN 1 1 14;CH 3 \"a \\\"b\\\"\";SN 4 2 7;";
    // Text summary of the hand, turn, table, trick and score state, compared as one string so any
    // difference shows whole.
    auto resumo = [](const Sessao &x) {
        QStringList r;
        for (const Carta &k : x.cartasNaMao())
            r << QStringLiteral("%1/%2").arg(k.naipe).arg(k.valor);
        r << QString::number(x.vez()) << QString::number(x.naMesa()) << QString::number(x.saida())
          << QString::number(x.vazasJogadas()) << QString::number(x.pontosDupla2()) << x.nome(4)
          << QString::number(x.renunciaPermitida()) << QString::number(x.trunfo());
        return r.join(QLatin1Char(' '));
    };
    Sessao inteira(lcTeste);
    inteira.recebe(fluxo);
    // The trick gives team 2 its 25, and SN 4 2 7 leaves one card on the table.
    QCOMPARE(inteira.pontosDupla2(), 25);
    QCOMPARE(inteira.naMesa(), 1);
    const QString esperado = resumo(inteira);
    // Every cut from 1 to size-1 splits the stream into two recebe calls.
    for (int corte = 1; corte < fluxo.size(); ++corte) {
        Sessao x(lcTeste);
        x.recebe(fluxo.left(corte));
        x.recebe(fluxo.mid(corte));
        QCOMPARE(resumo(x), esperado);
    }
}

// A server that relays plays for ever without dealing cannot grow the session's list of plays:
// a hand keeps forty, and the excess is logged once, not once per play.
void tst_Sessao::jogadasSemDistribuicaoLimitadas()
{
    Sessao x(lcTeste);
    QByteArray fluxo;
    for (int i = 0; i < 1000; ++i)
        fluxo += "SN " + QByteArray::number(i % 4 + 1) + " 1 " + QByteArray::number(i % 10 + 1) + ";";
    const QRegularExpression excesso(QStringLiteral("mais de 40 jogadas numa mão"));
    QTest::ignoreMessage(QtWarningMsg, excesso);
    // The ignored message absorbs the first match; any further matching warning fails the test.
    QTest::failOnWarning(excesso);   // a second line would fail the test
    x.recebe(fluxo);
    // A second batch checks that the limit and the single warning hold across calls too.
    x.recebe(fluxo);
    QCOMPARE(x.jogadas().size(), Sessao::limiteJogadas);
}

void tst_Sessao::lotado()
{
    QSignalSpy lotado(s, &Sessao::lotado);
    QSignalSpy fechou(s, &Sessao::desconectou);
    // The OK sent after FL must not be answered with NM.
    f->envia("FL;OK;");
    QVERIFY(lotado.wait());
    QCOMPARE(fechou.count(), 1);
    QVERIFY(!s->conectado());
    // the OK after FL belongs to a closed connection: no NM
    QTest::qWait(50);
    QVERIFY(f->recebido.isEmpty());
}

void tst_Sessao::estouro()
{
    QSignalSpy estourou(s, &Sessao::estourou);
    QSignalSpy chat(s, &Sessao::chatRecebido);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("comando sem fim")));
    f->envia("CH 0 \"ok\";");
    // A run of bytes with no ";" longer than the framing's limit must close the session after the
    // earlier CH is delivered.
    f->envia(QByteArray(Enquadramento::limite + 100, 'a'));
    QVERIFY(estourou.wait());
    QVERIFY(!s->conectado());
    QCOMPARE(chat.count(), 1);
}

void tst_Sessao::fimDaConexao_data()
{
    QTest::addColumn<bool>("reinicio");
    QTest::addColumn<QByteArray>("ultimo");
    QTest::newRow("the server closes") << false << QByteArray();
    QTest::newRow("the server closes right after a command") << false << QByteArray("CH 2 \"tchau\";");
    QTest::newRow("the server resets the connection") << true << QByteArray();
}

// A close by the server is an ordinary disconnection; a reset (TCP RST) is a lost connection. A
// command sent just before the close is read before the close is.
void tst_Sessao::fimDaConexao()
{
    QFETCH(bool, reinicio);
    QFETCH(QByteArray, ultimo);
    QSignalSpy fechou(s, &Sessao::desconectou);
    QSignalSpy falhou(s, &Sessao::falhou);
    f->envia("NM 1 \"Ana\";");
    QVERIFY(f->marca(*s));
    QStringList ordem;
    // Destroying this object at the end of the test disconnects both lambdas, so later signals
    // cannot reach their reference to the local ordem.
    QObject contexto;   // the two connections end with this test
    connect(s, &Sessao::chatRecebido, &contexto, [&ordem](int, const QString &texto) { ordem << texto; });
    connect(s, &Sessao::desconectou, &contexto, [&ordem] { ordem << QStringLiteral("fim"); });
    if (!ultimo.isEmpty())
        f->envia(ultimo);
    if (reinicio) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("conexão perdida")));
        // A zero linger time makes the close send a reset instead of the orderly end.
        const linger zero{1, 0};
        // setsockopt must succeed (0), or the abort would not produce a reset.
        QCOMPARE(::setsockopt(int(f->par->socketDescriptor()), SOL_SOCKET, SO_LINGER, &zero, sizeof zero), 0);
        f->par->abort();
    } else {
        f->par->disconnectFromHost();
    }
    QVERIFY(fechou.wait());
    QCOMPARE(fechou.count(), 1);
    QCOMPARE(ordem, ultimo.isEmpty() ? QStringList{"fim"} : QStringList({"tchau", "fim"}));
    QCOMPARE(falhou.count(), reinicio ? 1 : 0);
    if (reinicio)
        QCOMPARE(falhou.at(0).at(0).value<QAbstractSocket::SocketError>(), QAbstractSocket::NetworkError);
    QVERIFY(!s->conectado());
    // the model stays as it was
    QCOMPARE(s->nome(1), QStringLiteral("Ana"));
}

// Builds a main with a non-GUI application object, enough for sockets and the event loop.
QTEST_GUILESS_MAIN(tst_Sessao)
#include "tst_sessao.moc"
