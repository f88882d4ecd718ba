/*
 * Creates the player's ten hand cards on the game window's client area and routes their clicks and
 * pointer moves to the window. mostra refreshes them from the session, and posicaoDe maps a
 * control back to its slot.
 */
#include "deck.h"

#include "velca.h"

#include "cardcontrol/epicard.h"
#include "sessao/sessao.h"

#include <QGuiApplication>

TDeck::TDeck(int left, int top, int orientacao, velca::TForm1 *jogo)
{
    // Slot 0 stays null; the controls belong to the window's client area as their parent.
    for (int i = 1; i <= 10; ++i) {
        auto *c = new TEPCard(jogo->areaCliente());
        c->setObjectName(QStringLiteral("mao%1").arg(i));
        c->setCursor(Qt::PointingHandCursor);
        c->setMouseTracking(true);
        // The card is captured so that the window knows which one was clicked; with the window as
        // context the connection ends when the window is destroyed.
        QObject::connect(c, &TEPCard::clicked, jogo, [jogo, c] { jogo->escolherCarta(c); });
        QObject::connect(c, &TEPCard::mouseMoved, jogo, [jogo, c](int x, int y) {
            // The modifier keys are read at the moment of the move and passed with the
            // card-relative position.
            jogo->levantarCarta(c, QGuiApplication::keyboardModifiers(), x, y);
        });
        // Steps of 20 px across or 30 px down; e.g. card 3 across sits at left + 60.
        if (orientacao == 0)
            c->move(left + 20 * i, top);
        else
            c->move(left, top + 30 * i);
        c->setFace(TEPCard::Down);
        cartas[i] = c;
    }
}

void TDeck::mostra(const Sessao &sessao)
{
    for (int i = 1; i <= 10; ++i) {
        TEPCard *c = cartas[i];
        const Sessao::Posicao &p = sessao.mao()[i];
        if (!p.naMao) {
            c->hide();
            continue;
        }
        c->setFace(TEPCard::Up);
        // Session suit 1..4 maps onto Tsuit 0..3.
        c->setSuit(TEPCard::Tsuit(p.carta.naipe - 1));
        c->setValue(p.carta.valor);
        c->show();
    }
}

int TDeck::posicaoDe(const TEPCard *carta) const
{
    for (int i = 1; i <= 10; ++i)
        if (cartas[i] == carta)
            return i;
    return 0;
}
