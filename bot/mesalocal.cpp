/*
 * Seats four bots one at a time on an in-process server: inicia starts listening and connects the
 * first bot, and each bot's nomesMudaram connects the next one once that bot sees its own name in
 * seat 1. After the fourth, sentados is emitted once and later calls do nothing.
 */
#include "mesalocal.h"

MesaLocal::MesaLocal(const std::array<Lugar, 4> &lugares, quint32 semente, QObject *parent)
    : QObject(parent)
{
    m_servidor.setSemente(semente);
    for (int i = 0; i < 4; ++i) {
        auto *bot = new JogadorBot(lugares[i].nome, lugares[i].dupla, this);
        bot->setAtraso(0);
        bot->setModo(lugares[i].modo);
        // Each seat gets its own seed from the table's, e.g. semente 5 gives 20 to 23.
        bot->setSemente(semente * 4 + quint32(i));
        connect(bot, &JogadorBot::nomesMudaram, this, [this, i, bot] {
            if (i == m_proximo - 1 && bot->nomeDe(1) == bot->nome())
                conectaProximo();
        });
        m_bots[i] = bot;
    }
}

bool MesaLocal::inicia()
{
    if (!m_servidor.inicia(0, QHostAddress::LocalHost))
        return false;
    conectaProximo();
    return true;
}

void MesaLocal::conectaProximo()
{
    if (m_proximo == 4) {
        ++m_proximo;
        emit sentados();
        return;
    }
    if (m_proximo > 4)
        return;
    m_bots[m_proximo++]->conecta(QStringLiteral("127.0.0.1"), m_servidor.porta());
}

int MesaLocal::assentoDe(int i) const
{
    for (int s = 1; s <= 4; ++s)
        if (m_servidor.ocupado(s) && m_servidor.nome(s) == m_bots.at(i)->nome())
            return s;
    return 0;
}
