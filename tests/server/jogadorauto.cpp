/*
 * Plays one seat over loopback on its own. Each readyRead feeds le, which takes whole commands off
 * the buffer, splits them with TToken and passes each one to trata. trata answers the handshake
 * and deals, and tracks the table from relayed SN plays in relative seats, where seat 1 is this
 * player and odd seats are its side. It then calls joga, which plays only on its own turn and only
 * once before that play is relayed back. Finished hands are recorded and signalled with
 * maoTerminada.
 */
#include "jogadorauto.h"

#include "protocol/token.h"

#include <QHostAddress>

JogadorAuto::JogadorAuto(QByteArray nome, int time, QObject *parent)
    : QObject(parent), m_nome(std::move(nome)), m_time(time)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &JogadorAuto::le);
}

bool JogadorAuto::conecta(quint16 porta)
{
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket.connectToHost(QHostAddress::LocalHost, porta);
    return m_socket.waitForConnected(5000);
}

void JogadorAuto::fecha()
{
    m_socket.disconnectFromHost();
}

void JogadorAuto::envia(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

void JogadorAuto::le()
{
    m_buffer += m_socket.readAll();
    // Whole commands only: cut after the last ";" outside quotes.
    bool aspas = false;
    int fim = -1;
    for (int i = 0; i < m_buffer.size(); ++i) {
        const char c = m_buffer.at(i);
        if (c == '"' && (i == 0 || m_buffer.at(i - 1) != '\\'))
            aspas = !aspas;
        else if (c == ';' && !aspas)
            fim = i + 1;
    }
    // Without a complete command the bytes stay in m_buffer until the next readyRead.
    if (fim < 0)
        return;
    const QByteArray bloco = m_buffer.left(fim);
    m_buffer.remove(0, fim);

    TToken t;
    t.SetText(QString::fromLatin1(bloco));
    QList<QByteArray> comando;
    while (t.HasMore) {
        comando << t.NextToken().toLatin1();
        if (t.EndOfCommand) {
            t.EndOfCommand = false;
            trata(comando);
            comando.clear();
        }
    }
    // A last command that ran to the end of the block without the end-of-command flag is still
    // handled.
    if (!comando.isEmpty())
        trata(comando);
}

void JogadorAuto::trata(const QList<QByteArray> &tk)
{
    const QByteArray &cmd = tk.value(0);
    auto num = [&](int i) { return tk.value(i).toInt(); };
    if (cmd == "OK") {
        envia("NM \"" + m_nome + "\" " + QByteArray::number(m_time) + ";");
    } else if (cmd == "NM") {
        m_sentado = true;
    } else if (cmd == "LI") {
        m_lider = true;
    } else if (cmd == "DK" && tk.size() >= 24) {
        for (int k = 0; k < 10; ++k)
            m_mao[k] = {num(1 + 2 * k), num(2 + 2 * k)};
        m_maosRecebidas.push_back(m_mao);
        m_jogada = {};
        m_trunfo = num(22);
        m_emJogo = false;
        m_esperaRelay = false;
        m_vez = 0;
        m_saida = 0;
        m_naMesa = 0;
        m_vazas = 0;
        m_pontos = {};
        m_lider = false;
        envia("OK;");
    } else if (cmd == "IN") {
        m_vez = num(1);
        m_emJogo = true;
        joga();
    } else if (cmd == "SN" && tk.size() >= 4) {
        const int r = num(1);
        const regras::Carta c {num(2), num(3)};
        // Seat 1 is this player: the relay of its own play ends the wait and marks the first
        // unplayed card equal to it, so a duplicate card is marked only once.
        if (r == 1) {
            m_esperaRelay = false;
            for (int k = 0; k < 10; ++k)
                if (!m_jogada[k] && m_mao[k] == c) {
                    m_jogada[k] = true;
                    break;
                }
        }
        m_mesa[r] = c;
        if (++m_naMesa == 1)
            m_saida = r;
        if (m_naMesa < 4) {
            m_vez = regras::vizinho(r, 1);
        } else {
            // On the fourth card the trick is settled from the player's own table. The winner
            // leads next, and its side gets the trick's card points.
            const int vencedor = regras::vencedorVaza(m_mesa, m_saida, m_trunfo);
            m_vencedores << vencedor;
            m_pontos[vencedor % 2 == 1 ? 1 : 2] += regras::pontosVaza(m_mesa);
            m_vez = vencedor;
            m_naMesa = 0;
            m_saida = 0;
            if (++m_vazas == 10) {
                m_emJogo = false;
                m_pontosPorMao << qMakePair(m_pontos[1], m_pontos[2]);
                emit maoTerminada();
                if (m_lider && m_distribui)
                    envia("DS;");
                return;
            }
        }
        joga();
    } else if (cmd == "RR") {
        m_veredictos << tk.mid(1).join(' ');
        m_emJogo = false;
        emit maoTerminada();
        if (m_lider && m_distribui)
            envia("DS;");
    }
}

void JogadorAuto::joga()
{
    if (!m_emJogo || m_vez != 1 || m_esperaRelay)
        return;
    emit vezDeJogar();
    // The suit is 0 when leading, and seguePossivel then allows any card.
    const int naipeSaida = m_naMesa > 0 ? m_mesa[m_saida].naipe : 0;
    bool temNaipe = false;
    for (int k = 0; k < 10; ++k)
        if (!m_jogada[k] && m_mao[k].naipe == naipeSaida)
            temNaipe = true;
    int escolhida = -1;
    for (int k = 0; k < 10 && escolhida < 0; ++k) {
        if (m_jogada[k])
            continue;
        const bool segue = regras::seguePossivel(m_mao[k].naipe, naipeSaida, temNaipe);
        // When set to revoke, it chooses the first card that may not be played. Otherwise, or when
        // every card is legal, it chooses the first legal card.
        if (m_renuncia ? !segue : segue)
            escolhida = k;
    }
    bool renunciou = escolhida >= 0 && m_renuncia;
    if (escolhida < 0) {
        renunciou = false;
        for (int k = 0; k < 10 && escolhida < 0; ++k)
            if (!m_jogada[k] && regras::seguePossivel(m_mao[k].naipe, naipeSaida, temNaipe))
                escolhida = k;
    }
    if (escolhida < 0)
        return;
    if (renunciou)
        m_renuncia = false;   // once is enough
    // This is set before sending, so a further IN or relay cannot make the player play again until
    // its own SN comes back.
    m_esperaRelay = true;
    ++m_jogadasFeitas;
    const regras::Carta c = m_mao[escolhida];
    envia("SN " + QByteArray::number(c.naipe) + ' ' + QByteArray::number(c.valor) + ';'
          + (renunciou && m_anuncia ? "RE;" : ""));
}
