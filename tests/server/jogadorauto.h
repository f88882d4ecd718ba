#pragma once

#include "regras/regras.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpSocket>

#include <array>
#include <vector>

// A raw loopback player that plays by itself: it sits, acknowledges every deal, and when the
// relayed plays give it the turn it plays the first card of its hand that follows suit. It keeps
// its own view of the table from what the server sends (relative seats, as a player program
// does), so a test can hold the server's account of a hand against what the players saw. As the
// leader it asks for the next deal once a hand is over.
class JogadorAuto : public QObject
{
    Q_OBJECT

public:
    explicit JogadorAuto(QByteArray nome, int time, QObject *parent = nullptr);

    bool conecta(quint16 porta);
    void fecha();

    // Revoke at the first chance (off suit while holding the led suit), announcing it with RE or
    // not; revoking must be allowed by the server for the play to be taken.
    void setRenuncia(bool renuncia, bool anuncia) { m_renuncia = renuncia; m_anuncia = anuncia; }
    // Stop asking for deals as the leader.
    void setDistribui(bool distribui) { m_distribui = distribui; }
    void envia(const QByteArray &bytes);

    const QByteArray &nome() const { return m_nome; }
    bool sentado() const { return m_sentado; }
    // The hands as this player received them, in order.
    const std::vector<std::array<regras::Carta, 10>> &maosRecebidas() const { return m_maosRecebidas; }
    // Per finished hand (tenth trick), own side's and the other side's card points.
    const QList<QPair<int, int>> &pontosPorMao() const { return m_pontosPorMao; }
    // Relative seat of every trick's winner, hand after hand.
    const QList<int> &vencedores() const { return m_vencedores; }
    QList<QByteArray> veredictos() const { return m_veredictos; }
    int jogadasFeitas() const { return m_jogadasFeitas; }
    bool emJogo() const { return m_emJogo; }

signals:
    void maoTerminada();
    void vezDeJogar();

private:
    void le();
    void trata(const QList<QByteArray> &tokens);
    void joga();

    QTcpSocket m_socket;
    QByteArray m_nome;
    int m_time;
    QByteArray m_buffer;
    bool m_sentado = false;
    bool m_renuncia = false;
    bool m_anuncia = false;
    bool m_distribui = true;
    bool m_lider = false;

    std::array<regras::Carta, 10> m_mao {};
    std::array<bool, 10> m_jogada {};
    int m_trunfo = 0;
    bool m_emJogo = false;
    bool m_esperaRelay = false;
    int m_vez = 0;
    int m_saida = 0;
    int m_naMesa = 0;
    std::array<regras::Carta, 5> m_mesa {};
    int m_vazas = 0;
    std::array<int, 5> m_pontos {};

    std::vector<std::array<regras::Carta, 10>> m_maosRecebidas;
    QList<QPair<int, int>> m_pontosPorMao;
    QList<int> m_vencedores;
    QList<QByteArray> m_veredictos;
    int m_jogadasFeitas = 0;
};
