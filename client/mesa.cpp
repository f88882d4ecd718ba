/*
 * Keeps the four cards of the current trick, one TEPCard per relative seat 1 to 4, created hidden
 * on the parent and laid out as a cross around an origin. Session signals drive it: colocaCarta
 * shows a played card, fechaVaza works out each card's strength, marks the winner and then swaps
 * in each card's points, encerraMao writes a hand's scores, and limpaMesa hides everything for the
 * next trick. The work value RealVal is shared by the two rule steps, so whichever ran last
 * decides what it holds.
 */
#include "mesa.h"

#include "deck.h"
#include "velca.h"

#include "cardcontrol/epicard.h"
#include "protocol/assentos.h"
#include "sessao/sessao.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// TEPCard suits count from 0 while the rules count from 1, the same shift colocaCarta undoes with
// naipe - 1.
int naipeDe(const TEPCard *c) { return int(c->Suit()) + 1; }

} // namespace

TMesa::TMesa(int left, int top, QWidget *parent, velca::TForm1 *jogo)
    : m_jogo(jogo)
{
    // Slot 0 of cartas stays nullptr so a seat number indexes the array directly.
    for (int s = 1; s <= 4; ++s) {
        auto *c = new TEPCard(parent);
        c->setObjectName(QStringLiteral("mesa%1").arg(s));
        c->move(leftDe(s, left), topDe(s, top));
        c->hide();
        cartas[s] = c;
    }
}

// With left = 100, seats 1 and 3 sit at x 95, seat 2 at 65 and seat 4 at 130; topDe with top = 100
// gives seat 1 y 120, seat 3 y 65 and seats 2 and 4 y 90, so seat 1 is below, seat 3 above, 2 left
// and 4 right.
int TMesa::leftDe(int assento, int left)
{
    switch (assento) {
    case 1: return left - 5;
    case 2: return left - 35;
    case 3: return left - 5;
    default: return left + 30;
    }
}

int TMesa::topDe(int assento, int top)
{
    switch (assento) {
    case 1: return top + 20;
    case 3: return top - 35;
    default: return top - 10;
    }
}

bool TMesa::ehTrunfo(const TEPCard *carta) const
{
    const int trunfo = m_jogo->sessao->trunfo();
    return regras::naipeValido(trunfo) && naipeDe(carta) == trunfo;
}

void TMesa::calculaForca()
{
    const int saida = m_jogo->sessao->saida();
    // Without a valid lead seat the led suit passed to the rules is 0.
    const int naipeSaida = assentoValido(saida) ? naipeDe(cartas[saida]) : 0;
    const int trunfo = m_jogo->sessao->trunfo();
    for (int s = 1; s <= 4; ++s)
        cartas[s]->setRealVal(quint8(regras::forcaNaVaza(naipeDe(cartas[s]), cartas[s]->Value(), naipeSaida, trunfo)));
}

void TMesa::contaPontos()
{
    for (int s = 1; s <= 4; ++s)
        cartas[s]->setRealVal(quint8(regras::pontosCarta(cartas[s]->Value())));
}

void TMesa::fechaVaza(int vencedor)
{
    // Strength comes first so the winner is known on screen before contaPontos overwrites every
    // RealVal with points.
    calculaForca();
    if (assentoValido(vencedor)) {
        cartas[vencedor]->raise();
        cartas[vencedor]->setHold(true);
    }
    contaPontos();
    if (m_jogo->sessao->renunciaPermitida())
        m_jogo->renunciaPanel->show();
}

void TMesa::encerraMao(int pontos1, int pontos2)
{
    m_jogo->pontos1->setText(QString::number(pontos1));
    m_jogo->pontos2->setText(QString::number(pontos2));
    m_jogo->historico->appendPlainText(QStringLiteral("%1 - %2").arg(pontos1).arg(pontos2));
}

void TMesa::limpaMesa()
{
    for (int s = 1; s <= 4; ++s) {
        TEPCard *c = cartas[s];
        c->hide();
        c->resize(71, 96);
        c->setHold(false);
    }
    // Only this method checks m_jogo, so a window-less table can still be cleared; the
    // previous-trick button opens once a trick has been played.
    if (m_jogo && m_jogo->sessao->vazasJogadas() > 0)
        m_jogo->antBt->setEnabled(true);
}

void TMesa::colocaCarta(int assento, const regras::Carta &carta)
{
    // An invalid seat or suit leaves the table untouched.
    if (!assentoValido(assento) || !regras::naipeValido(carta.naipe))
        return;
    TEPCard *c = cartas[assento];
    c->setSuit(TEPCard::Tsuit(carta.naipe - 1));
    c->setValue(carta.valor);
    c->show();
    c->raise();
}

bool TMesa::jogaCarta(TEPCard *carta)
{
    return m_jogo->sessao->jogaCarta(m_jogo->mao->posicaoDe(carta));
}
