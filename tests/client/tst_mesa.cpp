/*
 * Tests the client main window TForm1, its Sessao and its trick table with no server involved.
 * Each test gets a fresh window from init. Plays go in as "seat suit value;" tokens through
 * Sessao::alguemJogou, or the scoring and verdict methods are called directly. The tests then
 * check the session counters and the labels, status text, chat and history the window shows. Seat
 * 1 is the local player Ana, and team 1 is seats 1 and 3 (Ana/Caio). Any message box aborts the
 * run, so a test that opens a dialog fails at once.
 */
#include "client/anterior.h"
#include "client/mesa.h"
#include "client/velca.h"

#include "cardcontrol/epicard.h"
#include "sessao/sessao.h"
#include "protocol/token.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using velca::TForm1;

// The trick table and the scoring, driven the way the dispatcher drives them.
class tst_Mesa : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void exemploDaVaza();
    void forcaGravadaEmRealVal();
    void decimaVazaMarcaVezEPontua();
    void pontuacao_data();
    void pontuacao();
    void fimDePartidaMostraTotais();
    void empatesSeguidos();
    void veredito_data();
    void veredito();
    void jogadasDepoisDoVeredito();
    void fimDaMaoParaOVencedor_data();
    void fimDaMaoParaOVencedor();
    void liderDepoisDoFim();
    void vereditoFicaAteADistribuicao();
    void botaoAnteriorNaSegundaVaza();
    void janelaAnterior();
    void janelaAnteriorSemVaza();

private:
    void joga(int assento, int naipe, int valor);
    void vaza(int saida, std::initializer_list<std::pair<int, int>> cartas);
    QStringList linhas(QPlainTextEdit *memo) const;
    // Owned by the test: created in init and deleted in cleanup, so no state carries from one test
    // to the next.
    TForm1 *j = nullptr;
};

void tst_Mesa::init()
{
    j = new TForm1;
    // Replaces the dialog hook so that an unexpected message box kills the run through qFatal; the
    // return value only satisfies the signature.
    j->caixa = [](TForm1::Caixa, const QString &texto, TForm1::Botoes) {
        qFatal("unexpected box: %s", qPrintable(texto));
        return 0;
    };
    // Index 0 is left empty so the seat numbers 1 to 4 index the list directly.
    j->sessao->setNomes({QString(), QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio"), QStringLiteral("Duda")});
    j->sessao->setVazasJogadas(0);
    // Suit 3 is trump, which is why the suit-3 two wins the trick in exemploDaVaza.
    j->sessao->setTrunfo(3);
    // as after a deal: a hand is in play
    j->sessao->setMaoEmJogo(true);
}

void tst_Mesa::cleanup()
{
    delete j;
    j = nullptr;
}

void tst_Mesa::joga(int assento, int naipe, int valor)
{
    TToken t;
    // The trailing ';' ends the token, in the same form the dispatcher receives it.
    t.SetText(QStringLiteral("%1 %2 %3;").arg(assento).arg(naipe).arg(valor));
    j->sessao->alguemJogou(t);
}

// Plays a trick from saida in play order, one (suit, value) per seat.
void tst_Mesa::vaza(int saida, std::initializer_list<std::pair<int, int>> cartas)
{
    int s = saida;
    for (const auto &[naipe, valor] : cartas) {
        joga(s, naipe, valor);
        // Wraps seat 4 back to 1: a lead from seat 3 gives the order 3, 4, 1, 2.
        s = s % 4 + 1;
    }
}

QStringList tst_Mesa::linhas(QPlainTextEdit *memo) const
{
    // SkipEmptyParts keeps a trailing newline from adding an empty last entry.
    return memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Seat 2 leads the king of suit 4, seat 3 follows with the 7, seat 4 trumps with the 2 of suit 3
// and seat 1 throws an off-suit ace; the trump wins, so team 2 (seats 2 and 4) takes 4 + 10 + 0 +
// 11 = 25. A yellow label marks the seat due to play next.
void tst_Mesa::exemploDaVaza()
{
    joga(2, 4, 13);
    QCOMPARE(j->sessao->saida(), 2);
    QCOMPARE(j->sessao->naMesa(), 1);
    QCOMPARE(j->jog3->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    joga(3, 4, 7);
    QCOMPARE(j->jog4->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    QVERIFY(!j->sessao->minhaVez());
    joga(4, 3, 2);
    QVERIFY(j->sessao->minhaVez());
    QCOMPARE(j->textoStatus(), QStringLiteral("Sua vez de jogar."));
    joga(1, 1, 14);

    // Table cards are indexed by seat, from 1 to 4.
    TEPCard *const *c = j->mesa->cartas.data();
    QVERIFY(c[4]->Hold());
    QVERIFY(!c[1]->Hold() && !c[2]->Hold() && !c[3]->Hold());
    // RealVal holds the points after the trick is resolved.
    QCOMPARE(c[2]->RealVal(), 4);
    // The 7 is worth 10, the ace 11, the king 4 and the trump 2 nothing, which adds up to the 25
    // checked below.
    QCOMPARE(c[3]->RealVal(), 10);
    QCOMPARE(c[4]->RealVal(), 0);
    QCOMPARE(c[1]->RealVal(), 11);
    QCOMPARE(j->sessao->pontosDupla2(), 25);
    QCOMPARE(j->sessao->pontosDupla1(), 0);
    QCOMPARE(j->sessao->naMesa(), 0);
    // A lead of 0 means that no trick is open.
    QCOMPARE(j->sessao->saida(), 0);
    QCOMPARE(j->sessao->vazasJogadas(), 1);
    QVERIFY(!j->sessao->minhaVez());
    QCOMPARE(j->jog4->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    QCOMPARE(j->jog1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // The resolved trick stays on the table, the winner on top.
    for (int s = 1; s <= 4; ++s)
        QVERIFY(!c[s]->isHidden());
    // Being the last child puts seat 4's card on top of the stacking order.
    QCOMPARE(j->areaCliente()->children().indexOf(c[4]), j->areaCliente()->children().size() - 1);
    QVERIFY(j->renunciaPanel->isHidden());
}

// Before the trick is resolved, RealVal holds strength instead of points: the trump 2 (22) beats
// the led 7 (14), which beats the led king (13), while the off-suit card scores 0.
void tst_Mesa::forcaGravadaEmRealVal()
{
    joga(2, 4, 13);
    joga(3, 4, 7);
    joga(4, 3, 2);
    // the fourth card by hand, so the trick is not resolved yet
    TEPCard *c1 = j->mesa->cartas[1];
    // Setting the card by hand instead of through joga keeps alguemJogou from resolving the trick.
    c1->setSuit(TEPCard::clubs);
    c1->setValue(14);
    j->mesa->calculaForca();
    QCOMPARE(j->mesa->cartas[2]->RealVal(), 13);
    QCOMPARE(j->mesa->cartas[3]->RealVal(), 14);
    QCOMPARE(j->mesa->cartas[4]->RealVal(), 22);
    QCOMPARE(c1->RealVal(), 0);
    QVERIFY(j->mesa->ehTrunfo(j->mesa->cartas[4]));
    QVERIFY(!j->mesa->ehTrunfo(c1));
    // ehTrunfo reads the session's current trump on every call, so changing the trump flips the
    // result for the same card.
    j->sessao->setTrunfo(7);
    QVERIFY(!j->mesa->ehTrunfo(j->mesa->cartas[4]));
}

// With nine tricks already played, this is the tenth trick. Seat 3 wins with the ace of the led
// suit, for 0 + 0 + 11 + 4 = 15, which takes team 1 from 70 to 85.
void tst_Mesa::decimaVazaMarcaVezEPontua()
{
    j->sessao->setVazasJogadas(9);
    j->sessao->setPontos(70, 25);
    j->sessao->setRenunciaPermitida(true);
    // seat 3 wins with the ace of the led suit: 11 + 0 + 0 + 4 points to the own side
    QSignalSpy vez(j->sessao, &Sessao::vezMudou);
    vaza(1, {{2, 2}, {2, 3}, {2, 14}, {2, 13}});
    QCOMPARE(j->sessao->pontosDupla1(), 85);
    QCOMPARE(j->sessao->vazasJogadas(), 10);
    // the winner is marked first, then the hand is over and nobody has the turn
    QCOMPARE(vez.size(), 5);
    QCOMPARE(vez.at(3).at(0).toInt(), 3);
    QCOMPARE(vez.at(4).at(0).toInt(), 0);
    QCOMPARE(j->jog3->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QCOMPARE(j->textoStatus(),
             QStringLiteral("Fim da mão (85 x 25). Aguardando a distribuição da próxima mão."));
    QCOMPARE(j->pontos1->text(), QStringLiteral("85"));
    QCOMPARE(j->pontos2->text(), QStringLiteral("25"));
    QCOMPARE(linhas(j->historico), QStringList{QStringLiteral("85 - 25")});
    // 85 is not above 90, so at base 1 the winner gets one game point.
    QCOMPARE(j->pontos1Tot->text(), QStringLiteral("1"));
    // The accusation panel only appears because setRenunciaPermitida(true) was called.
    QVERIFY(!j->renunciaPanel->isHidden());
}

void tst_Mesa::pontuacao_data()
{
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("jogos1");
    QTest::addColumn<int>("jogos2");
    QTest::addColumn<int>("baseDepois");
    // The winning team gets the base, plus 1 above 90 points: 61 and 90 give 1, 91 gives 2, and 91
    // at base 2 gives 3. A tie scores nothing and sets the base to 2, which does not grow on a
    // second tie; any win resets it to 1.
    QTest::newRow("61") << 61 << 59 << 1 << 1 << 0 << 1;
    QTest::newRow("90") << 90 << 30 << 1 << 1 << 0 << 1;
    QTest::newRow("91") << 91 << 29 << 1 << 2 << 0 << 1;
    QTest::newRow("119 for the opponents") << 1 << 119 << 1 << 0 << 2 << 1;
    QTest::newRow("61 after a tie") << 61 << 59 << 2 << 2 << 0 << 1;
    QTest::newRow("91 after a tie") << 29 << 91 << 2 << 0 << 3 << 1;
    QTest::newRow("tie") << 60 << 60 << 1 << 0 << 0 << 2;
    QTest::newRow("tie after a tie stays 2") << 60 << 60 << 2 << 0 << 0 << 2;
}

void tst_Mesa::pontuacao()
{
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(int, base);
    j->sessao->setPontos(p1, p2);
    j->sessao->setJogos(0, 0, base);
    // Ending the hand after only three tricks still leaves the trick count at 10, as checked at
    // the end.
    j->sessao->setVazasJogadas(3);
    j->sessao->encerraMao();
    QTEST(j->sessao->jogosDupla1(), "jogos1");
    QTEST(j->sessao->jogosDupla2(), "jogos2");
    QTEST(j->sessao->valorBase(), "baseDepois");
    QCOMPARE(j->pontos1Tot->text(), QString::number(j->sessao->jogosDupla1()));
    QCOMPARE(j->pontos2Tot->text(), QString::number(j->sessao->jogosDupla2()));
    QCOMPARE(j->pontos1->text(), QString::number(p1));
    QCOMPARE(j->pontos2->text(), QString::number(p2));
    // Each ended hand adds exactly one "p1 - p2" line to the history.
    QCOMPARE(linhas(j->historico), QStringList{QStringLiteral("%1 - %2").arg(p1).arg(p2)});
    QCOMPARE(j->sessao->vazasJogadas(), 10);
}

void tst_Mesa::fimDePartidaMostraTotais()
{
    // Team 1 at 3 games wins 70-50 for one more, reaching 4, which ends the match: the labels show
    // 4 x 3 and the counters go back to 0.
    j->sessao->setJogos(3, 3, 1);
    j->sessao->setPontos(70, 50);
    j->sessao->encerraMao();
    QCOMPARE(linhas(j->chatBox).last(), QStringLiteral("- Fim da partida: Ana/Caio 4 x 3 Bia/Duda -"));
    QCOMPARE(j->textoStatus(),
             QStringLiteral("Fim da partida: Ana/Caio 4 x 3 Bia/Duda. Aguardando a distribuição da próxima mão."));
    QCOMPARE(j->pontos1Tot->text(), QStringLiteral("4"));
    QCOMPARE(j->pontos2Tot->text(), QStringLiteral("3"));
    QCOMPARE(j->sessao->jogosDupla1(), 0);
    QCOMPARE(j->sessao->jogosDupla2(), 0);
    QCOMPARE(j->sessao->valorBase(), 1);

    // 120 to 0 gives base 1 plus 3, so team 2 goes from 0 straight to 4 and the match ends again.
    j->sessao->setPontos(0, 120);
    j->sessao->encerraMao();
    QCOMPARE(linhas(j->chatBox).last(), QStringLiteral("- Fim da partida: Ana/Caio 0 x 4 Bia/Duda -"));
    QCOMPARE(j->pontos1Tot->text(), QStringLiteral("0"));
    QCOMPARE(j->pontos2Tot->text(), QStringLiteral("4"));
    QCOMPARE(j->sessao->jogosDupla2(), 0);
}

void tst_Mesa::empatesSeguidos()
{
    // A tie after a tie keeps the base at 2.
    for (int i = 0; i < 2; ++i) {
        j->sessao->setPontos(60, 60);
        j->sessao->encerraMao();
        QCOMPARE(j->sessao->valorBase(), 2);
    }
    // no match ended: nothing announced in the chat
    QVERIFY(!j->chatBox->toPlainText().contains(QStringLiteral("Fim da partida")));
    // 100 points at base 2 score 2 + 1 = 3, and the base drops back to 1; the two ties still count
    // as history lines.
    j->sessao->setPontos(100, 20);
    j->sessao->encerraMao();
    QCOMPARE(j->sessao->jogosDupla1(), 3);
    QCOMPARE(j->sessao->valorBase(), 1);
    QCOMPARE(linhas(j->historico).size(), 3);
}

void tst_Mesa::veredito_data()
{
    // rr is "accuser accused result": with result 1 the accuser's team gets 120, with 0 the
    // accused's team does, whatever the earlier 30 to 14.
    QTest::addColumn<QString>("rr");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::newRow("I accuse an opponent, correctly")
        << "1 2 1" << "Ana acusou renúncia de Bia CORRETAMENTE" << 120 << 0;
    QTest::newRow("partner accuses an opponent, incorrectly")
        << "3 4 0" << "Caio acusou renúncia de Duda INCORRETAMENTE" << 0 << 120;
    QTest::newRow("an opponent accuses me, correctly")
        << "2 1 1" << "Bia acusou renúncia de Ana CORRETAMENTE" << 0 << 120;
    QTest::newRow("an opponent accuses my partner, incorrectly")
        << "4 3 0" << "Duda acusou renúncia de Caio INCORRETAMENTE" << 120 << 0;
}

void tst_Mesa::veredito()
{
    QFETCH(QString, rr);
    QFETCH(QString, texto);
    QFETCH(int, p1);
    QFETCH(int, p2);
    j->sessao->setPontos(30, 14);
    j->sessao->setVazasJogadas(4);
    TToken t;
    t.SetText(rr + QLatin1Char(';'));
    j->sessao->respostaRenuncia(t);
    QCOMPARE(j->sessao->pontosDupla1(), p1);
    QCOMPARE(j->sessao->pontosDupla2(), p2);
    QCOMPARE(j->textoStatus(), texto);
    const QStringList chat = linhas(j->chatBox);
    // The verdict is the next-to-last chat line, and the match-end notice comes right after it.
    QCOMPARE(chat.value(chat.size() - 2), QStringLiteral("- ") + texto + QStringLiteral(" -"));
    QCOMPARE(chat.last(), QStringLiteral("- Fim da partida: Ana/Caio %1 x %2 Bia/Duda -").arg(p1 ? 4 : 0).arg(p2 ? 4 : 0));
    // 120 to 0 with valorBase 1 gives 4 game points, which ends the match.
    QCOMPARE(j->pontos1Tot->text(), QString::number(p1 ? 4 : 0));
    QCOMPARE(j->pontos2Tot->text(), QString::number(p2 ? 4 : 0));
    QCOMPARE(j->sessao->jogosDupla1() + j->sessao->jogosDupla2(), 0);
    // A verdict ends the hand early, so the trick count jumps from 4 to 10.
    QCOMPARE(j->sessao->vazasJogadas(), 10);
}

// Plays that arrive after a verdict are still counted: seat 2's ace takes the 11th trick and the
// session total becomes 131. The labels and history stay at the verdict's 120.
void tst_Mesa::jogadasDepoisDoVeredito()
{
    j->sessao->setVazasJogadas(6);
    TToken t;
    t.SetText(QStringLiteral("2 1 1;"));
    j->sessao->respostaRenuncia(t);
    QCOMPARE(j->sessao->vazasJogadas(), 10);
    vaza(2, {{4, 14}, {4, 2}, {4, 3}, {4, 4}});
    QCOMPARE(j->sessao->vazasJogadas(), 11);
    QCOMPARE(j->sessao->pontosDupla2(), 120 + 11);
    QCOMPARE(linhas(j->historico).size(), 1);
    QCOMPARE(j->pontos2->text(), QStringLiteral("120"));
    // the hand is over: those plays give nobody the turn, and the verdict stays in the status
    QCOMPARE(j->sessao->vez(), 0);
    QVERIFY(!j->sessao->minhaVez());
    QCOMPARE(j->textoStatus(), QStringLiteral("Bia acusou renúncia de Ana CORRETAMENTE"));
}

// The winner of the tenth trick is the player: no "Sua vez de jogar." over an empty hand, but
// what comes next; the leader is told to deal.
void tst_Mesa::fimDaMaoParaOVencedor_data()
{
    QTest::addColumn<bool>("lider");
    QTest::addColumn<QString>("status");
    QTest::newRow("leader") << true << "Fim da mão (46 x 74). Clique em Distribuir para a próxima mão.";
    QTest::newRow("not the leader") << false << "Fim da mão (46 x 74). Aguardando a distribuição da próxima mão.";
}

// Seat 1 wins the tenth trick with the ace (the other cards are worth 0). Starting team 1 at 46 -
// 11 makes its final total 46.
void tst_Mesa::fimDaMaoParaOVencedor()
{
    QFETCH(bool, lider);
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    j->sessao->souLider(lider);
    j->sessao->setVazasJogadas(9);
    j->sessao->setPontos(46 - 11, 74);
    vaza(2, {{1, 5}, {1, 6}, {1, 4}, {1, 14}});
    QCOMPARE(j->sessao->vazasJogadas(), 10);
    QVERIFY(!j->sessao->minhaVez());
    QTEST(j->textoStatus(), "status");
    QCOMPARE(j->windowTitle(), QStringLiteral("Quilar's Velca Online 1.65"));
    QCOMPARE(j->jog1->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    // the winner's card keeps its frame on the table
    QVERIFY(j->mesa->cartas[1]->Hold());
}

// The leadership may come after the end of the hand: the status follows it.
void tst_Mesa::liderDepoisDoFim()
{
    j->sessao->setPontos(70, 50);
    j->sessao->encerraMao();
    QCOMPARE(j->textoStatus(), QStringLiteral("Fim da mão (70 x 50). Aguardando a distribuição da próxima mão."));
    j->sessao->souLider(true);
    QCOMPARE(j->textoStatus(), QStringLiteral("Fim da mão (70 x 50). Clique em Distribuir para a próxima mão."));
}

// A verdict stays in the status through the end of the hand, a later turn change and a new
// leader, until the next deal.
void tst_Mesa::vereditoFicaAteADistribuicao()
{
    // A turn change before the verdict, to show that the verdict text replaces the turn status.
    j->sessao->ehVezDo(1);
    TToken t;
    t.SetText(QStringLiteral("3 4 1;"));
    j->sessao->respostaRenuncia(t);
    const QString veredito = QStringLiteral("Caio acusou renúncia de Duda CORRETAMENTE");
    QCOMPARE(j->textoStatus(), veredito);
    QVERIFY(j->chatBox->toPlainText().endsWith(QStringLiteral("- ") + veredito
                                               + QStringLiteral(" -\n- Fim da partida: Ana/Caio 4 x 0 Bia/Duda -")));
    j->sessao->souLider(true);
    j->sessao->ehVezDo(1);
    QCOMPARE(j->textoStatus(), veredito);
    // A raw deal message, fed in as if it came from the server; only this clears the verdict from
    // the status.
    j->sessao->recebe("DK 1 2 1 3 2 2 2 3 2 4 4 2 4 3 4 4 4 5 4 6 2 4 7;");
    QCOMPARE(j->sessao->vazasJogadas(), 0);
    QCOMPARE(j->textoStatus(), QStringLiteral("Aguarde sua vez de jogar."));
    j->sessao->ehVezDo(1);
    QCOMPARE(j->textoStatus(), QStringLiteral("Sua vez de jogar."));
}

// Seat 4 wins the first trick with the 5 of the led suit and leads the next one. The
// previous-trick button only turns on once that new trick has its first card.
void tst_Mesa::botaoAnteriorNaSegundaVaza()
{
    vaza(1, {{1, 2}, {1, 3}, {1, 4}, {1, 5}});
    QVERIFY(!j->antBt->isEnabled());
    joga(4, 2, 7);
    QVERIFY(j->antBt->isEnabled());
    for (int s = 1; s <= 4; ++s) {
        // The previous trick, stored by seat, is (1, s + 1) for seats 1 to 4.
        QCOMPARE(j->sessao->rodadaAnterior()[s], (regras::Carta{1, s + 1}));
    }
    // the first card of the new trick cleared the old one
    QVERIFY(j->mesa->cartas[1]->isHidden());
    QVERIFY(!j->mesa->cartas[1]->Hold() && !j->mesa->cartas[4]->Hold());
    QVERIFY(!j->mesa->cartas[4]->isHidden());
}

void tst_Mesa::janelaAnterior()
{
    // Seat 2 trumps with the ace of suit 3 and wins, so seat 2 leads the second trick.
    vaza(1, {{1, 2}, {3, 14}, {1, 4}, {4, 13}});
    joga(2, 2, 7);
    anterior::TForm3 *f = j->Form3;
    const QPoint lugares[5] = {{}, {106, 117}, {44, 67}, {106, 42}, {163, 67}};
    // The window is opened three times to check that reopening it reuses the same four cards
    // instead of adding more.
    for (int vez = 0; vez < 3; ++vez) {
        f->show();
        QVERIFY(f->mesa());
        QCOMPARE(f->findChildren<TEPCard *>().size(), 4);
        for (int s = 1; s <= 4; ++s) {
            TEPCard *c = f->mesa()->cartas[s];
            QCOMPARE(c->pos(), lugares[s]);
            QCOMPARE(c->size(), QSize(71, 96));
            QVERIFY(!c->isHidden());
            QVERIFY(!c->Hold());
            // Suit() counts from 0 while the stored suit counts from 1.
            QCOMPARE(int(c->Suit()) + 1, j->sessao->rodadaAnterior()[s].naipe);
            QCOMPARE(int(c->Value()), j->sessao->rodadaAnterior()[s].valor);
        }
        QCOMPARE(f->children().indexOf(f->mesa()->cartas[4]), f->children().size() - 1);
        f->Button1Click();
        QVERIFY(f->isHidden());
    }
    // Suit 3 shows as hearts, the trump ace that seat 2 played.
    QCOMPARE(f->mesa()->cartas[2]->Suit(), TEPCard::hearts);
    QCOMPARE(int(f->mesa()->cartas[2]->Value()), 14);
}

void tst_Mesa::janelaAnteriorSemVaza()
{
    vaza(1, {{1, 2}, {3, 14}, {1, 4}, {4, 13}});
    joga(2, 2, 7);
    j->Form3->show();
    j->Form3->hide();
    // A negative trick count makes the previous-trick window hide every card, even though
    // rodadaAnterior still holds the last trick; the close button stays visible.
    j->sessao->setVazasJogadas(-1);   // reconnected: no trick of this hand yet
    j->Form3->show();
    for (int s = 1; s <= 4; ++s)
        QVERIFY(j->Form3->mesa()->cartas[s]->isHidden());
    QVERIFY(!j->Form3->Button1->isHidden());
    j->Form3->hide();
}

QTEST_MAIN(tst_Mesa)
#include "tst_mesa.moc"
