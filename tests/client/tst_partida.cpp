/*
 * Runs the real ServidorVelca on localhost with four TForm1 windows in one process. The slots
 * share state and depend on running in the declared order: sentam seats the players and waits for
 * the first deal, maosCompletas plays three hands, then come the revoke accusation and the player
 * leaving. Plays are mouse clicks on hand cards, and after each one the test waits until every
 * window has seen it. Each closed trick and hand is checked against the test's own count of
 * points, games and base value. The server seed and m_sorte are fixed, so the deals and card
 * choices repeat from run to run.
 */
#include "client/deck.h"
#include "client/mesa.h"
#include "client/velca.h"
#include "cardcontrol/epicard.h"
#include "protocol/assentos.h"
#include "server/servidor.h"
#include "sessao/sessao.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>

#include <array>
#include <memory>

using velca::TForm1;

namespace {

// The test's own count, kept apart from the program's rules: rank within a suit and card points.
int rank(int valor)
{
    // Order of strength within a suit, weakest first; the index is the rank, and a value not in
    // the table gives -1.
    static const int ordem[] = {2, 3, 4, 5, 6, 12, 11, 13, 7, 14};
    for (int i = 0; i < 10; ++i)
        if (ordem[i] == valor)
            return i;
    return -1;
}

int pontos(int valor)
{
    // The points of the four suits add up to 4 x 30 = 120, the total checked at the end of every
    // hand.
    switch (valor) {
    case 14: return 11;
    case 7: return 10;
    case 13: return 4;
    case 11: return 3;
    case 12: return 2;
    default: return 0;
    }
}

struct Jogada
{
    int jogador;   // index of the window
    // From 1 to 4: Suit() + 1.
    int naipe;
    int valor;
};

} // namespace

// The real table server and four player windows in one process: whole hands played by clicking
// hand cards, checked against the test's own count; a hand ended by a revoke accusation; a player
// leaving mid-hand.
class tst_Partida : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sentam();
    void maosCompletas();
    void acusacaoDeRenuncia();
    void saidaNoMeioDaMao();

private:
    TForm1 *daVez() const;
    int assentoDe(int jogador) const { return m_assento[jogador]; }
    // Seats 1 and 3 give 1 (team A), seats 2 and 4 give 0 (team B).
    int equipe(int jogador) const { return assentoDe(jogador) % 2; }   // 1: seats 1 and 3
    // Converts an absolute seat into the seat number it has in the window of player de, as the
    // name checks in sentam confirm.
    int relativo(int de, int para) const { return numeroRelat(assentoDe(de), assentoDe(para)); }
    int jogadasVistas(int jogador) const;
    void esperaDistribuicao();
    void distribui();
    void joga(TEPCard *carta);
    TEPCard *escolhe(int jogador, bool renunciar);
    void fechaVazaConferida(const std::array<Jogada, 4> &vaza, int &quem);
    void jogaMaoInteira();
    void confereFimDeMao(int pontosA, int pontosB);

    std::unique_ptr<ServidorVelca> m_servidor;
    std::array<std::unique_ptr<TForm1>, 4> m_janelas;
    std::array<int, 4> m_assento{};
    QStringList m_nomes = {QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio"),
                           QStringLiteral("Duda")};
    // A fixed seed makes every random card choice repeat on each run.
    QRandomGenerator m_sorte{20261215};
    // Reset by esperaDistribuicao and compared with what each window has seen.
    int m_jogadas = 0;   // plays of the current hand
    // The test's own copy of the match games and base, carried from hand to hand across the test
    // slots.
    int m_jogosA = 0, m_jogosB = 0, m_base = 1;
    int m_maos = 0;
    // Text of every message box the windows asked for; it must be empty at the end.
    QList<QString> m_caixas;
};

void tst_Partida::initTestCase()
{
    // The off-screen platform cannot raise windows; ehMinhaVez asks it to on every turn.
    static QtMessageHandler anterior = nullptr;
    // The handler is static so the capture-free lambda can reach the previous handler; only that
    // one platform warning is dropped.
    anterior = qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &ctx, const QString &msg) {
        if (!msg.startsWith(QLatin1String("This plugin does not support")))
            anterior(tipo, ctx, msg);
    });
    // Port 0 lets the system choose a free port, which porta() reads back for the clients.
    m_servidor = std::make_unique<ServidorVelca>();
    m_servidor->setSemente(7);
    QVERIFY(m_servidor->inicia(0, QHostAddress::LocalHost));
    for (int i = 0; i < 4; ++i) {
        auto &j = m_janelas[i];
        j = std::make_unique<TForm1>();
        // Records each box and answers Ok, so confirmation prompts go ahead without blocking.
        j->caixa = [this](TForm1::Caixa, const QString &texto, TForm1::Botoes) {
            m_caixas.append(texto);
            return int(QMessageBox::Ok);
        };
        j->servTxt->setText(QStringLiteral("127.0.0.1"));
        j->porta = m_servidor->porta();
        j->nomeJogadorTxt->setText(m_nomes[i]);
        // Index i % 2 puts Ana and Caio in one team and Bia and Duda in the other.
        j->duplaEsc->setCurrentIndex(i % 2);
        j->show();
        QVERIFY(QTest::qWaitForWindowExposed(j.get()));
    }
}

void tst_Partida::cleanupTestCase()
{
    // The windows are destroyed before the server, so they disconnect while it is still running.
    for (auto &j : m_janelas)
        j.reset();
    m_servidor.reset();
    QVERIFY(m_caixas.isEmpty());
}

// Returns null when no window or more than one window has the turn; callers retry until exactly
// one has it.
TForm1 *tst_Partida::daVez() const
{
    TForm1 *vez = nullptr;
    for (const auto &j : m_janelas) {
        if (j->sessao->minhaVez()) {
            if (vez)
                return nullptr;   // two at once would be a fault
            vez = j.get();
        }
    }
    return vez;
}

int tst_Partida::jogadasVistas(int jogador) const
{
    const TForm1 &j = *m_janelas[jogador];
    // Plays seen = 4 per closed trick plus the cards on the table: in trick 3 with two cards down,
    // 2 x 4 + 2 = 10. The cap of 10 keeps plays that arrive after a verdict from raising the
    // count.
    return qMin(j.sessao->vazasJogadas(), 10) * 4 + j.sessao->naMesa();
}

void tst_Partida::sentam()
{
    for (int i = 0; i < 4; ++i) {
        m_janelas[i]->ConBtClick();
        // Each connect must be confirmed by the server before the next one starts, so the joining
        // order is fixed.
        QTRY_COMPARE(m_servidor->conectados(), i + 1);
        QTRY_COMPARE(m_janelas[i]->sessao->nome(1), m_nomes[i]);
    }
    for (int i = 0; i < 4; ++i) {
        for (int a = 1; a <= 4; ++a)
            if (m_servidor->nome(a) == m_nomes[i])
                m_assento[i] = a;
        QVERIFY(m_assento[i] != 0);
    }
    // Teams 1, 2, 1, 2 in joining order: seats 3, 2, 1, 4.
    QCOMPARE(m_assento, (std::array<int, 4>{3, 2, 1, 4}));
    for (int i = 0; i < 4; ++i) {
        TForm1 &j = *m_janelas[i];
        QLabel *rotulos[5] = {nullptr, j.jog1, j.jog2, j.jog3, j.jog4};
        for (int k = 0; k < 4; ++k) {
            QTRY_COMPARE(j.sessao->nome(relativo(i, k)), m_nomes[k]);
            QCOMPARE(rotulos[relativo(i, k)]->text(), m_nomes[k]);
        }
        // Team 1 in every window is the local seat and the one across from it.
        QCOMPARE(j.dupla1Nome->text(), j.jog1->text() + QLatin1Char('/') + j.jog3->text());
    }
    // The fourth player seated starts the first deal.
    esperaDistribuicao();
}

// Waits until every window has a new hand face up and exactly one has the turn, then checks that
// all of them agree on the trump and show 10 cards.
void tst_Partida::esperaDistribuicao()
{
    for (auto &j : m_janelas) {
        QTRY_COMPARE(j->sessao->vazasJogadas(), 0);
        QTRY_COMPARE(j->mao->cartas[1]->Face(), TEPCard::Up);
    }
    QTRY_VERIFY(daVez() != nullptr);
    m_jogadas = 0;
    // everybody sees the same trump card
    for (auto &j : m_janelas) {
        QCOMPARE(j->trunfoCard->Suit(), m_janelas[0]->trunfoCard->Suit());
        QCOMPARE(j->trunfoCard->Value(), m_janelas[0]->trunfoCard->Value());
        QCOMPARE(j->sessao->trunfo(), int(m_janelas[0]->trunfoCard->Suit()) + 1);
        int naMao = 0;
        for (int p = 1; p <= 10; ++p)
            naMao += j->mao->cartas[p]->isHidden() ? 0 : 1;
        QCOMPARE(naMao, 10);
    }
}

// The leader is the window whose deal button is enabled; if several were enabled, the last one
// found would be used.
void tst_Partida::distribui()
{
    TForm1 *lider = nullptr;
    for (auto &j : m_janelas) {
        QTRY_COMPARE(j->sessao->vazasJogadas(), 10);
        if (j->distBt->isEnabled())
            lider = j.get();
    }
    QVERIFY(lider);
    QTest::mouseClick(lider->distBt, Qt::LeftButton);
    esperaDistribuicao();
}

// A legal card, picked at random; with renunciar, an off-suit card while holding the led suit.
TEPCard *tst_Partida::escolhe(int jogador, bool renunciar)
{
    TForm1 &j = *m_janelas[jogador];
    QList<TEPCard *> seguem, outras;
    // The led suit counts from 0 like Suit(); with the table empty it is -1, so every card goes to
    // outras.
    const int saida = j.sessao->naMesa() ? int(j.mesa->cartas[j.sessao->saida()]->Suit()) : -1;
    for (int p = 1; p <= 10; ++p) {
        TEPCard *c = j.mao->cartas[p];
        if (c->isHidden())
            continue;
        (int(c->Suit()) == saida ? seguem : outras).append(c);
    }
    // A revoke needs both an off-suit card and the led suit in hand; otherwise there is no such
    // play and the result is null.
    if (renunciar)
        return seguem.isEmpty() || outras.isEmpty() ? nullptr : outras[m_sorte.bounded(int(outras.size()))];
    const QList<TEPCard *> &legais = seguem.isEmpty() ? outras : seguem;
    return legais[m_sorte.bounded(int(legais.size()))];
}

void tst_Partida::joga(TEPCard *carta)
{
    // Clicks inside the card at (8, 40) instead of at its centre.
    QTest::mouseClick(carta, Qt::LeftButton, {}, QPoint(8, 40));
    QVERIFY(carta->isHidden());
    ++m_jogadas;
    for (int i = 0; i < 4; ++i)
        QTRY_COMPARE(jogadasVistas(i), m_jogadas);
}

// Checks the trick just closed in every window against the test's own count; quem receives the
// window index of the winner.
void tst_Partida::fechaVazaConferida(const std::array<Jogada, 4> &vaza, int &quem)
{
    // Strength is 100 + rank for a trump, the rank for the led suit and -1 for anything else. For
    // example, a trump 2 (100) beats the led 7 (8); because of the strict comparison, the earlier
    // card keeps the lead on a tie.
    const int trunfo = int(m_janelas[0]->trunfoCard->Suit()) + 1;
    int vencedor = 0;
    auto forca = [&](const Jogada &x) {
        if (x.naipe == trunfo)
            return 100 + rank(x.valor);
        return x.naipe == vaza[0].naipe ? rank(x.valor) : -1;
    };
    for (int k = 1; k < 4; ++k)
        if (forca(vaza[k]) > forca(vaza[vencedor]))
            vencedor = k;
    quem = vaza[vencedor].jogador;
    for (int i = 0; i < 4; ++i) {
        TForm1 &j = *m_janelas[i];
        for (int s = 1; s <= 4; ++s)
            QCOMPARE(j.mesa->cartas[s]->Hold(), s == relativo(i, quem));
        // after the tenth trick the hand is over and nobody has the turn
        QCOMPARE(j.sessao->minhaVez(), j.sessao->maoEmJogo() && i == quem);
    }
}

void tst_Partida::jogaMaoInteira()
{
    int pontosA = 0, pontosB = 0;
    for (int v = 0; v < 10; ++v) {
        std::array<Jogada, 4> vaza{};
        for (int k = 0; k < 4; ++k) {
            TForm1 *j = nullptr;
            QTRY_VERIFY((j = daVez()) != nullptr);
            int jogador = 0;
            while (m_janelas[jogador].get() != j)
                ++jogador;
            // play goes round the absolute seats
            if (k > 0)
                QCOMPARE(assentoDe(jogador), assentoDe(vaza[k - 1].jogador) % 4 + 1);
            TEPCard *c = escolhe(jogador, false);
            vaza[k] = {jogador, int(c->Suit()) + 1, c->Value()};
            joga(c);
            if (QTest::currentTestFailed())
                return;
        }
        int vencedor = -1;
        fechaVazaConferida(vaza, vencedor);
        if (QTest::currentTestFailed())
            return;
        int soma = 0;
        for (const Jogada &x : vaza)
            soma += pontos(x.valor);
        (equipe(vencedor) == 1 ? pontosA : pontosB) += soma;
        for (int i = 0; i < 4; ++i) {
            const TForm1 &j = *m_janelas[i];
            // Every window lists its own team first, so team A's points appear as pontosDupla1
            // only in team A's windows.
            QCOMPARE(j.sessao->pontosDupla1(), equipe(i) == 1 ? pontosA : pontosB);
            QCOMPARE(j.sessao->pontosDupla2(), equipe(i) == 1 ? pontosB : pontosA);
        }
    }
    QCOMPARE(pontosA + pontosB, 120);
    confereFimDeMao(pontosA, pontosB);
}

void tst_Partida::confereFimDeMao(int pontosA, int pontosB)
{
    // The scoring rule repeated independently: +3 for all 120 points, +1 above 90, a tie sets the
    // base to 2, and any win scores base + bonus and resets the base to 1. For example, 95 to 25
    // at base 1 gives 2.
    int bonus = 0;
    if (pontosA == 120 || pontosB == 120)
        bonus = 3;
    else if (pontosA > 90 || pontosB > 90)
        bonus = 1;
    if (pontosA == pontosB) {
        m_base = 2;
    } else {
        (pontosA > pontosB ? m_jogosA : m_jogosB) += m_base + bonus;
        m_base = 1;
    }
    // The labels show the totals from before the reset, such as 4 x 3, while the session counters
    // go back to 0 when the match ends.
    const int mostraA = m_jogosA, mostraB = m_jogosB;
    if (m_jogosA >= 4 || m_jogosB >= 4)
        m_jogosA = m_jogosB = 0;
    ++m_maos;
    qInfo("hand %d: %d - %d, match %d - %d", m_maos, pontosA, pontosB, mostraA, mostraB);
    for (int i = 0; i < 4; ++i) {
        const TForm1 &j = *m_janelas[i];
        const bool a = equipe(i) == 1;
        QCOMPARE(j.sessao->vazasJogadas(), 10);
        QCOMPARE(j.pontos1->text(), QString::number(a ? pontosA : pontosB));
        QCOMPARE(j.pontos2->text(), QString::number(a ? pontosB : pontosA));
        QCOMPARE(j.pontos1Tot->text(), QString::number(a ? mostraA : mostraB));
        QCOMPARE(j.pontos2Tot->text(), QString::number(a ? mostraB : mostraA));
        QCOMPARE(j.sessao->jogosDupla1(), a ? m_jogosA : m_jogosB);
        QCOMPARE(j.sessao->jogosDupla2(), a ? m_jogosB : m_jogosA);
        QCOMPARE(j.sessao->valorBase(), m_base);
        // Split without skipping empty parts, so the count equals the number of hands only if
        // there is no trailing newline.
        const QStringList historico = j.historico->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(historico.size(), m_maos);
        QCOMPARE(historico.last(), a ? QStringLiteral("%1 - %2").arg(pontosA).arg(pontosB)
                                     : QStringLiteral("%1 - %2").arg(pontosB).arg(pontosA));
    }
}

void tst_Partida::maosCompletas()
{
    // The first hand was dealt at the end of sentam; the later ones need a click on the deal
    // button.
    for (int mao = 0; mao < 3; ++mao) {
        if (mao > 0)
            distribui();
        jogaMaoInteira();
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_Partida::acusacaoDeRenuncia()
{
    m_servidor->setRenunciaPermitida(true);
    distribui();
    for (auto &j : m_janelas)
        QTRY_VERIFY(j->sessao->renunciaPermitida());
    // Play until someone who holds the led suit can play another one, and make that play.
    int renunciante = -1;
    // The 40-play limit stops the loop after a full hand with no chance to revoke.
    while (renunciante < 0 && m_jogadas < 40) {
        TForm1 *j = nullptr;
        QTRY_VERIFY((j = daVez()) != nullptr);
        int jogador = 0;
        while (m_janelas[jogador].get() != j)
            ++jogador;
        TEPCard *c = escolhe(jogador, true);
        if (c)
            renunciante = jogador;
        else
            c = escolhe(jogador, false);
        joga(c);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(renunciante >= 0);
    QTRY_VERIFY(m_servidor->renunciou(assentoDe(renunciante)));
    // The opponent after the revoker accuses it from the accusation panel.
    int acusador = 0;
    // The accuser is the seat right after the revoker, which is always on the other team.
    while (assentoDe(acusador) != assentoDe(renunciante) % 4 + 1)
        ++acusador;
    TForm1 &a = *m_janelas[acusador];
    // The combo lists the two opponents, and the one at relative seat 2 is the first item.
    const int item = relativo(acusador, renunciante) == 2 ? 0 : 1;
    a.jogRenCmb->setCurrentIndex(item);
    QCOMPARE(a.jogRenCmb->currentText(), m_nomes[renunciante]);
    a.acusaBtClick();
    // The accusation asks for confirmation; the box is taken off the list so that cleanupTestCase
    // finds it empty.
    QCOMPARE(m_caixas.size(), 1);
    QCOMPARE(m_caixas.takeFirst(), QStringLiteral("Acusar %1 de ter renunciado?").arg(m_nomes[renunciante]));
    const QString veredito = m_nomes[acusador] + QStringLiteral(" acusou renúncia de ") + m_nomes[renunciante]
        + QStringLiteral(" CORRETAMENTE");
    for (auto &j : m_janelas) {
        QTRY_COMPARE(j->textoStatus(), veredito);
        // the verdict, then the end of the match it always brings
        QVERIFY(j->chatBox->toPlainText().contains(QStringLiteral("- ") + veredito
                                                   + QStringLiteral(" -\n- Fim da partida: ")));
    }
    const bool acusadorA = equipe(acusador) == 1;
    // A correct accusation gives all 120 points to the accuser's team.
    confereFimDeMao(acusadorA ? 120 : 0, acusadorA ? 0 : 120);
}

void tst_Partida::saidaNoMeioDaMao()
{
    // Revokes are disabled again so that the five plays below stay legal.
    m_servidor->setRenunciaPermitida(false);
    distribui();
    for (int k = 0; k < 5; ++k) {
        TForm1 *j = nullptr;
        QTRY_VERIFY((j = daVez()) != nullptr);
        int jogador = 0;
        while (m_janelas[jogador].get() != j)
            ++jogador;
        joga(escolhe(jogador, false));
    }
    // Window 3 is Duda, the name the chat notice expects.
    const int sai = 3;
    m_janelas[sai]->termBtClick();
    QCOMPARE(m_janelas[sai]->textoStatus(), QStringLiteral("Conexão ao servidor fechada."));
    for (int i = 0; i < 3; ++i) {
        TForm1 &j = *m_janelas[i];
        QTRY_VERIFY(j.chatBox->toPlainText().endsWith(QStringLiteral("- Duda saiu da mesa -")));
        QVERIFY(j.sessao->nome(relativo(i, sai)).isEmpty());
        // the hand and the table stay as they were
        QCOMPARE(jogadasVistas(i), m_jogadas);
    }
    // The server drops the connection only after the clients have shown the notice, so this waits
    // as well.
    QTRY_COMPARE(m_servidor->conectados(), 3);
}

QTEST_MAIN(tst_Partida)
#include "tst_partida.moc"
