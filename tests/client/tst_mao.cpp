/*
 * Drives a real player window against a scripted fake server, checking which clicked cards become
 * plays and which pointer moves raise a card. Every test gets a fresh window and server from init,
 * deals the same ten-card hand through distribui, sends the table state and waits for the window
 * to take it in before clicking. Plays are checked by what the fake server receives. Refusals are
 * checked by a marker message reaching the server with nothing sent before it, plus the status
 * text.
 */
#include "servidorfalso.h"

#include "client/velca.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/deck.h"
#include "client/mesa.h"
#include "cardcontrol/epicard.h"

#include <QMessageBox>

using velca::TForm1;

// The hand: the follow-suit rule and the play sent for a clicked card, and the raised card.
class tst_Mao : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clique_data();
    void clique();
    void segundoCliqueNaoJoga();
    void levanta_data();
    void levanta();
    void umaCartaLevantadaDeCadaVez();

private:
    void distribui(bool renuncia);
    void nadaMaisEnviado();
    TForm1 *j = nullptr;
    ServidorFalso *s = nullptr;
};

void tst_Mao::init()
{
    j = new TForm1;
    // Any message box here is unexpected. This replaces the modal dialog so a test cannot block on
    // it, and logs the box's text instead.
    j->caixa = [](TForm1::Caixa, const QString &texto, TForm1::Botoes) {
        qWarning("unexpected box: %s", qPrintable(texto));
        return int(QMessageBox::Ok);
    };
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    s = new ServidorFalso;
    QVERIFY(s->conecta(*j));
}

void tst_Mao::cleanup()
{
    // cleanup runs after every data row, so each row starts from an undealt, freshly connected
    // window.
    delete j;
    delete s;
}

void tst_Mao::nadaMaisEnviado()
{
    // Sends a marker the client would not send by itself and waits for the fake server to see it.
    // The refusal rows rely on it arriving next, to show that the click queued no play.
    j->sessao->envia(QStringLiteral("ZZ;"));
    QVERIFY(s->espera("ZZ;"));
}

// Clubs 2 3, diamonds 2 3 4, spades 2..6, no hearts; spades are trump and already at the right end.
void tst_Mao::distribui(bool renuncia)
{
    // By the comment's suits, suit 1 is clubs, 2 diamonds and 4 spades. So positions 1–2 are
    // clubs, 3–5 diamonds and 6–10 spades. "RE;" is added only for rows that allow revoking.
    s->envia(QByteArray("DK 1 2 1 3 2 2 2 3 2 4 4 2 4 3 4 4 4 5 4 6 2 4 7;") + (renuncia ? "RE;" : ""));
    // The window's reply to the deal must arrive before any table message is sent.
    QVERIFY(s->espera("OK;"));
    QVERIFY(s->marca(*j));
}

void tst_Mao::clique_data()
{
    QTest::addColumn<QByteArray>("mesa");
    QTest::addColumn<bool>("renuncia");
    QTest::addColumn<QList<int>>("jogadas");   // positions already played (hidden)
    QTest::addColumn<int>("posicao");
    QTest::addColumn<QByteArray>("enviado");   // empty: nothing may be sent
    QTest::addColumn<bool>("vezDepois");
    QTest::addColumn<QString>("status");
    // Positions follow the deal order: position 1 sends "SN 1 2" (clubs 2) and position 10 sends
    // "SN 4 6" (spades 6).
    QTest::newRow("leading: any card") << QByteArray("IN 1;") << false << QList<int>{} << 1 << QByteArray("SN 1 2;") << false << QStringLiteral("Aguarde sua vez de jogar.");
    QTest::newRow("leading a trump") << QByteArray("IN 1;") << false << QList<int>{} << 10 << QByteArray("SN 4 6;") << false << QStringLiteral("Aguarde sua vez de jogar.");
    QTest::newRow("following suit") << QByteArray("IN 4;SN 4 2 5;") << false << QList<int>{} << 4 << QByteArray("SN 2 3;") << false << QStringLiteral("Aguarde sua vez de jogar.");
    QTest::newRow("out of the led suit: neither trump nor higher")
        << QByteArray("IN 4;SN 4 3 14;") << false << QList<int>{} << 1 << QByteArray("SN 1 2;") << false << QStringLiteral("Aguarde sua vez de jogar.");
    // A diamond was led and the hand still holds three, so clubs 2 is refused. Nothing is sent,
    // the turn is kept and the status names the suit.
    QTest::newRow("off-suit holding the led suit, revoking forbidden")
        << QByteArray("IN 4;SN 4 2 5;") << false << QList<int>{} << 1 << QByteArray() << true << QStringLiteral("Siga o naipe de ouros.");
    QTest::newRow("off-suit holding the led suit, revoking allowed")
        << QByteArray("IN 4;SN 4 2 5;") << true << QList<int>{} << 1 << QByteArray("SN 1 2;RE;") << false << QStringLiteral("Aguarde sua vez de jogar.");
    // Seat 3 led clubs and the player still holds clubs, yet plays spades 3 (position 7). With
    // revoking allowed, the play is followed by "RE;".
    QTest::newRow("trump holding the led suit, revoking allowed")
        << QByteArray("IN 3;SN 3 1 5;SN 4 1 6;") << true << QList<int>{} << 7 << QByteArray("SN 4 3;RE;") << false << QStringLiteral("Aguarde sua vez de jogar.");
    QTest::newRow("following suit while revoking is allowed sends no RE")
        << QByteArray("IN 4;SN 4 2 5;") << true << QList<int>{} << 3 << QByteArray("SN 2 2;") << false << QStringLiteral("Aguarde sua vez de jogar.");
    // With all three diamonds marked as played, the hand has none of the led suit, so clubs 2 is
    // legal again.
    QTest::newRow("played cards of the led suit do not count as held")
        << QByteArray("IN 4;SN 4 2 5;") << false << QList<int>{3, 4, 5} << 1 << QByteArray("SN 1 2;") << false << QStringLiteral("Aguarde sua vez de jogar.");
    QTest::newRow("not the player's turn, legal card")
        << QByteArray("IN 2;") << false << QList<int>{} << 1 << QByteArray() << false << QStringLiteral("Aguarde sua vez de jogar.");
}

void tst_Mao::clique()
{
    QFETCH(QByteArray, mesa);
    QFETCH(bool, renuncia);
    QFETCH(QList<int>, jogadas);
    QFETCH(int, posicao);
    QFETCH(QByteArray, enviado);
    QFETCH(bool, vezDepois);
    distribui(renuncia);
    s->envia(mesa);
    QVERIFY(s->marca(*j));
    Sessao::Mao mao = j->sessao->mao();
    // Marks positions as gone directly in the session rather than by playing them, so only the
    // suit check is exercised.
    for (int p : jogadas)
        mao[p].naMao = false;
    j->sessao->setMao(mao);
    TEPCard *carta = j->mao->cartas[posicao];
    QTest::mouseClick(carta, Qt::LeftButton, {}, QPoint(10, 40));
    if (enviado.isEmpty()) {
        nadaMaisEnviado();
        // A refused card stays in the hand, while a sent one is hidden at once.
        QVERIFY(!carta->isHidden());
    } else {
        QVERIFY(s->espera(enviado));
        QVERIFY(carta->isHidden());
    }
    QCOMPARE(j->sessao->minhaVez(), vezDepois);
    // a refused card says why
    QTEST(j->textoStatus(), "status");
    // the table shows the play only when the server relays it
    QCOMPARE(j->mesa->cartas[1]->isHidden(), true);
}

void tst_Mao::segundoCliqueNaoJoga()
{
    distribui(false);
    s->envia("IN 1;");
    QVERIFY(s->marca(*j));
    QTest::mouseClick(j->mao->cartas[2], Qt::LeftButton, {}, QPoint(10, 40));
    QVERIFY(s->espera("SN 1 3;"));
    // The first play ended the turn, so this click on another legal card sends nothing and the
    // status keeps asking to wait.
    QTest::mouseClick(j->mao->cartas[3], Qt::LeftButton, {}, QPoint(10, 40));
    nadaMaisEnviado();
    QCOMPARE(j->textoStatus(), QStringLiteral("Aguarde sua vez de jogar."));
}

void tst_Mao::levanta_data()
{
    QTest::addColumn<bool>("vez");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("levantada");
    QTest::newRow("pointer high on the card") << true << 10 << true;
    QTest::newRow("just above the bottom 5 px") << true << 90 << true;
    // Card 4 is 96 px tall in effect here: a pointer at y 91 or lower on it is inside the bottom 5
    // px and does not raise it.
    QTest::newRow("in the bottom 5 px") << true << 91 << false;
    QTest::newRow("not the player's turn") << false << 10 << false;
}

void tst_Mao::levanta()
{
    QFETCH(bool, vez);
    QFETCH(int, y);
    QFETCH(bool, levantada);
    distribui(false);
    s->envia(vez ? "IN 1;" : "IN 3;");
    QVERIFY(s->marca(*j));
    TEPCard *c = j->mao->cartas[4];
    QCOMPARE(c->pos(), QPoint(34 + 80, 307));
    QTest::mouseMove(c, QPoint(5, y));
    // A raised card sits 5 px higher, at 302. Otherwise it stays at 307.
    QTRY_COMPARE(c->y(), levantada ? 302 : 307);
    QCOMPARE(j->cartaLevantada == c, levantada);
    // Raising moves the card only vertically, so x stays at 114.
    QCOMPARE(c->x(), 114);
}

void tst_Mao::umaCartaLevantadaDeCadaVez()
{
    distribui(false);
    s->envia("IN 1;");
    QVERIFY(s->marca(*j));
    TEPCard *a = j->mao->cartas[2];
    TEPCard *b = j->mao->cartas[7];
    j->levantarCarta(a, {}, 5, 10);
    j->levantarCarta(a, {}, 5, 20);   // the same card again does not rise further
    QCOMPARE(a->y(), 302);
    // Raising another card, even with Shift held, drops the first back to 307, so one card at most
    // is raised at a time.
    j->levantarCarta(b, Qt::ShiftModifier, 5, 10);
    QCOMPARE(a->y(), 307);
    QCOMPARE(b->y(), 302);
    QCOMPARE(j->cartaLevantada, b);
    // playing the raised card leaves it raised (and hidden) until another card is raised
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 40));
    QVERIFY(s->espera("SN 4 3;"));
    // b is position 7, spades 3, which is why "SN 4 3;" is expected.
    QCOMPARE(j->cartaLevantada, b);
}

QTEST_MAIN(tst_Mao)
#include "tst_mao.moc"
