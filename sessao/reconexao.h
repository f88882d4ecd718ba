#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Sessao;

// Brings a session back to its seat when its connection drops in the middle of a match. The
// server holds the seat of a player whose program speaks the rejoin extension; this retries, with
// a pause that grows after each failure, until the seat is taken back, the server refuses the
// token (the seat was freed when its grace period ran out), nothing listens at the server's address
// any more, or the player leaves on purpose. The window and the bot both use it.
class Reconexao : public QObject
{
    Q_OBJECT

public:
    // The first pause, its growth and its ceiling. The server answers an attempt that reaches it
    // with the seat or with a refusal once the seat's grace period is over; limiteMs only bounds
    // the time spent while the server cannot be reached at all (the longest grace period the
    // server's console offers).
    static constexpr int pausaInicialMs = 500;
    static constexpr int pausaMaximaMs = 8000;
    static constexpr int limiteMs = 300 * 1000;

    explicit Reconexao(Sessao *sessao, QObject *parent = nullptr);

    // Where the session connected, to go back to the same place.
    void setDestino(const QString &endereco, quint16 porta);
    // Off: a lost connection is simply lost.
    void setAtiva(bool ativa) { m_ativa = ativa; }
    bool reconectando() const { return m_reconectando; }
    int tentativas() const { return m_tentativas; }
    // Stops trying (the player left on purpose, or the program is closing).
    void cancela();

signals:
    // A new attempt is about to start.
    void tentando(int tentativa);
    // The seat is ours again, with the table as it is.
    void voltou();
    // No way back: the seat was freed, the server is gone, or the time ran out. The session is
    // closed by then.
    void desistiu(const QString &motivo);

private:
    void caiu();
    void tenta();
    void falhouTentativa();
    void desiste(const QString &motivo);
    void termina();

    Sessao *m_sessao;
    QString m_endereco;
    quint16 m_porta = 0;
    QString m_ficha;
    bool m_ativa = true;
    bool m_reconectando = false;
    int m_tentativas = 0;
    int m_pausaMs = pausaInicialMs;
    QTimer m_pausa;
    QTimer m_limite;
};
