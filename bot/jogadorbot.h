#pragma once

// A player without a window: a face of the same session the player program shows (sessao/). The
// session joins the table, reads the server's commands and keeps the game; the bot watches it and
// plays its own cards: legal ones only, never revoking, after a settable pause so that people at
// the table can follow. As the leader it asks for the next deal once a hand is over.

#include "bot/estrategia.h"
#include "sessao/reconexao.h"
#include "sessao/sessao.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>

class QTimer;

class JogadorBot : public QObject
{
    Q_OBJECT

public:
    enum class Modo { Estrategia, Aleatorio };

    explicit JogadorBot(const QString &nome, int dupla, QObject *parent = nullptr);
    ~JogadorBot() override;

    // The pause before each play and each deal request; 0 plays at once.
    void setAtraso(int ms) { m_atraso = ms < 0 ? 0 : ms; }
    // How long a leader waits after a hand before asking for the next deal, so that the people at
    // the table can read the points, the last trick and who took it: a multiple of the pause
    // before each play (longer after a match), none when that pause is 0, at most a minute.
    static int pausaParaLer(int atraso, bool fimDePartida);
    int atraso() const { return m_atraso; }
    void setModo(Modo modo) { m_modo = modo; }
    Modo modo() const { return m_modo; }
    void setSemente(quint32 semente);

    void conecta(const QString &endereco, quint16 porta);
    // Leaves the table on purpose: the server does not hold the seat.
    void desconecta();
    // Plays in the held seat of an absent player: connects and presents the seat's substitute
    // token. A substitute does not come back by itself when its connection drops.
    void substitui(const QString &endereco, quint16 porta, const QString &ficha);
    const Reconexao &reconexao() const { return m_reconexao; }
    // Off: a lost connection is not retried (on by default).
    void setReconecta(bool reconecta) { m_reconexao.setAtiva(reconecta); }
    bool conectado() const { return m_sessao.conectado(); }

    // The nickname as sent: trimmed, without double quotes, at most 12 characters.
    QString nome() const { return m_nome; }
    int dupla() const { return m_dupla; }

    const Sessao &sessao() const { return m_sessao; }
    Sessao &sessao() { return m_sessao; }
    QList<regras::Carta> mao() const { return m_sessao.cartasNaMao(); }
    // What a player at the table knows, as the strategy reads it.
    estrategia::EstadoMesa estado() const;
    QString nomeDe(int assento) const { return m_sessao.nome(assento); }
    int vazasJogadas() const { return m_sessao.vazasJogadas(); }
    int vez() const { return m_sessao.vez(); }
    int pontosDupla1() const { return m_sessao.pontosDupla1(); }
    int pontosDupla2() const { return m_sessao.pontosDupla2(); }
    int jogosDupla1() const { return m_sessao.jogosDupla1(); }
    int jogosDupla2() const { return m_sessao.jogosDupla2(); }
    int valorBase() const { return m_sessao.valorBase(); }
    bool lider() const { return m_sessao.lider(); }
    bool renunciaPermitida() const { return m_sessao.renunciaPermitida(); }

signals:
    void conectou();
    // The bot has left the table: closed by the server outside a match, left on purpose, or no
    // way back after a drop (falhou has told why just before).
    void desconectou();
    void falhou(const QString &mensagem);
    void lotado();
    void nomesMudaram();
    void maoRecebida();
    void jogou(regras::Carta carta);
    void vazaFechada(int vencedor);
    void pediuDistribuicao();
    // Card points of the hand, own side first; the verdict of an accusation also ends a hand.
    void maoEncerrada(int pontos1, int pontos2);
    // Final game points of a match, own side first.
    void partidaEncerrada(int jogos1, int jogos2);

private:
    // Reports the end of the bot's time at the table, once per connection.
    void sai();
    void verificaVez();
    void joga();
    void agendaDistribuicao(int ms);
    void pedeDistribuicao();

    QString m_nome;
    int m_dupla;
    int m_atraso = 700;
    Modo m_modo = Modo::Estrategia;
    quint32 m_semente = 1;
    QRandomGenerator m_sorteio;

    Sessao m_sessao;
    Reconexao m_reconexao;   // after the session: it sees a drop before the bot's own handlers
    bool m_jaConectou = false;
    bool m_saiu = false;             // desconectou has been emitted for this connection
    bool m_aguardaRetorno = false;   // a play went out and its relay has not come back yet
    bool m_jogadaAgendada = false;
    QTimer *m_distribuicao;   // the pending deal request
};
