#pragma once

// A player without a window. It joins the table the way the player program does, keeps the same
// model of the hand, the table and the score from the commands it receives (with the shared rules),
// and plays its own cards: legal ones only, never revoking, after a settable pause so that people at
// the table can follow. As the leader it asks for the next deal once a hand is over.

#include "bot/estrategia.h"
#include "protocol/enquadramento.h"
#include "protocol/envio.h"

#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <array>

class QTcpSocket;
class TToken;

class JogadorBot : public QObject
{
    Q_OBJECT

public:
    enum class Modo { Estrategia, Aleatorio };

    explicit JogadorBot(const QString &nome, int dupla, QObject *parent = nullptr);
    ~JogadorBot() override;

    // The pause before each play and each deal request; 0 plays at once.
    void setAtraso(int ms) { m_atraso = ms < 0 ? 0 : ms; }
    int atraso() const { return m_atraso; }
    void setModo(Modo modo) { m_modo = modo; }
    Modo modo() const { return m_modo; }
    void setSemente(quint32 semente);

    void conecta(const QString &endereco, quint16 porta);
    void desconecta();
    bool conectado() const;

    // The nickname as sent: trimmed, without double quotes, at most 12 characters.
    QString nome() const { return m_nome; }
    int dupla() const { return m_dupla; }

    const QList<regras::Carta> &mao() const { return m_mao; }
    const estrategia::EstadoMesa &estado() const { return m_estado; }
    QString nomeDe(int assento) const;
    int vazasJogadas() const { return m_vazasJogadas; }
    int vez() const { return m_vez; }
    int pontosDupla1() const { return m_pontosDupla1; }
    int pontosDupla2() const { return m_pontosDupla2; }
    int jogosDupla1() const { return m_jogosDupla1; }
    int jogosDupla2() const { return m_jogosDupla2; }
    int valorBase() const { return m_valorBase; }
    bool lider() const { return m_lider; }
    bool renunciaPermitida() const { return m_renunciaPermitida; }

signals:
    void conectou();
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
    void servidorConectou();
    void servidorLeu();
    void servidorFechou();
    bool despacha(const QString &comando, TToken &t);
    void envia(const QString &texto);
    void registra(const QString &texto) const;

    void recebeMao(TToken &t);
    void colocaNomes(TToken &t);
    void alguemJogou(TToken &t);
    void respostaRenuncia(TToken &t);
    void colocaCarta(int assento, const regras::Carta &carta);
    void encerraMao();

    void verificaVez();
    void joga();
    void agendaDistribuicao();
    void pedeDistribuicao();

    QString m_nome;
    int m_dupla;
    int m_atraso = 700;
    Modo m_modo = Modo::Estrategia;
    quint32 m_semente = 1;
    QRandomGenerator m_sorteio;

    QTcpSocket *m_socket;
    Enquadramento m_quadro;
    Envio m_envio;

    QList<regras::Carta> m_mao;
    estrategia::EstadoMesa m_estado;
    std::array<QString, 5> m_nomes;
    int m_vazasJogadas = -1;
    int m_vez = 0;
    bool m_maoEmJogo = false;
    bool m_aguardaRetorno = false;   // a play went out and its relay has not come back yet
    bool m_jogadaAgendada = false;
    bool m_pedidoAgendado = false;
    bool m_lider = false;
    bool m_renunciaPermitida = false;
    int m_pontosDupla1 = 0;
    int m_pontosDupla2 = 0;
    int m_jogosDupla1 = 0;
    int m_jogosDupla2 = 0;
    int m_valorBase = 1;
};
