#include "deck.h"

#include "mesa.h"
#include "velca.h"

#include "cardcontrol/epicard.h"
#include "regras/regras.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"

#include <QGuiApplication>
#include <QLabel>

TDeck::TDeck(int left, int top, int orientacao, velca::TForm1 *jogo)
    : m_jogo(jogo)
{
    for (int i = 1; i <= 10; ++i) {
        auto *c = new TEPCard(jogo->areaCliente());
        c->setObjectName(QStringLiteral("mao%1").arg(i));
        c->setCursor(Qt::PointingHandCursor);
        c->setMouseTracking(true);
        QObject::connect(c, &TEPCard::clicked, jogo, [jogo, c] { jogo->escolherCarta(c); });
        QObject::connect(c, &TEPCard::mouseMoved, jogo, [jogo, c](int x, int y) {
            jogo->levantarCarta(c, QGuiApplication::keyboardModifiers(), x, y);
        });
        if (orientacao == 0)
            c->move(left + 20 * i, top);
        else
            c->move(left, top + 30 * i);
        c->setFace(TEPCard::Down);
        cartas[i] = c;
    }
}

bool TDeck::temNaipe(const TEPCard *carta) const
{
    for (int i = 1; i <= 10; ++i)
        if (!cartas[i]->isHidden() && cartas[i]->Suit() == carta->Suit())
            return true;
    return false;
}

void TDeck::recebeCartas(TToken &t)
{
    m_jogo->mesa->limpaMesa();
    m_jogo->pontos1->clear();
    m_jogo->pontos2->clear();
    for (int i = 1; i <= 10; ++i) {
        TEPCard *c = cartas[i];
        c->setFace(TEPCard::Up);
        c->show();
        const int naipe = lerInteiro(t);
        if (regras::naipeValido(naipe))
            c->setSuit(TEPCard::Tsuit(naipe - 1));
        c->setValue(lerInteiro(t));
    }
}

void TDeck::agrupaTrunfos(const TEPCard *trunfo)
{
    std::array<regras::Carta, 10> mao;
    for (int i = 0; i < 10; ++i)
        mao[i] = {int(cartas[i + 1]->Suit()) + 1, cartas[i + 1]->Value()};
    regras::agrupaTrunfos(mao, int(trunfo->Suit()) + 1);
    for (int i = 0; i < 10; ++i) {
        cartas[i + 1]->setSuit(TEPCard::Tsuit(mao[i].naipe - 1));
        cartas[i + 1]->setValue(mao[i].valor);
    }
}
