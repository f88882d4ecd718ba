/*
 * Keeps at most one bot per seat 1..4, held in m_bots by seat with slot 0 unused. A bot is created
 * on the server's substitute request and dropped on a dismissal or when its own connection ends.
 */
#include "substitutos.h"

#include "bot/jogadorbot.h"
#include "protocol/assentos.h"
#include "server/servidor.h"

Substitutos::Substitutos(ServidorVelca *servidor) : QObject(servidor), m_servidor(servidor)
{
    connect(servidor, &ServidorVelca::substitutoPedido, this, &Substitutos::chama);
    connect(servidor, &ServidorVelca::substitutoDispensado, this, &Substitutos::dispensa);
}

Substitutos::~Substitutos()
{
    for (int i = 1; i <= 4; ++i)
        delete m_bots[i];
}

JogadorBot *Substitutos::bot(int assento) const
{
    return assentoValido(assento) ? m_bots[assento] : nullptr;
}

void Substitutos::chama(int assento, const QString &nome, const QString &ficha)
{
    if (!assentoValido(assento))
        return;
    // A bot already in the seat is sent away first, so a repeated request replaces it instead of
    // leaving two.
    dispensa(assento);
    // Odd seats pass 1 and even seats pass 2, so seat 3 gives 1 and seat 4 gives 2.
    auto *bot = new JogadorBot(nome, assento % 2 == 1 ? 1 : 2);
    bot->setAtraso(m_atraso);
    m_bots[assento] = bot;
    // Gone by itself: refused, or its connection lost; the server may call another one later.
    connect(bot, &JogadorBot::desconectou, this, [this, assento, bot] {
        // This check stops a late signal from a replaced bot from removing the newer bot in the
        // same seat.
        if (m_bots[assento] == bot) {
            m_bots[assento] = nullptr;
            bot->deleteLater();
        }
    });
    bot->substitui(QStringLiteral("127.0.0.1"), m_servidor->porta(), ficha);
}

void Substitutos::dispensa(int assento)
{
    if (!assentoValido(assento) || !m_bots[assento])
        return;
    JogadorBot *bot = m_bots[assento];
    m_bots[assento] = nullptr;
    // Cutting this object's connections first keeps the desconectou lambda from running for a bot
    // already removed here.
    bot->disconnect(this);
    bot->deleteLater();
}
