#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <set>

class QAbstractSocket;

// Seats kept for players whose connection dropped in the middle of a match. A player program that
// speaks the rejoin extension gets a token when it is seated; if its connection drops while a hand
// or a match is under way, its seat is held for a grace period instead of being freed: nobody else
// may sit there, the turn waits, and whoever presents the token in time gets the seat back. When
// the period runs out the seat is freed as any disconnect frees it. Optionally a bot plays for the
// absent player once the seat has been empty for a while; it presents a token of its own, and
// gives the seat back the moment the player returns.
//
// This class keeps the tokens, the flags of the connections and the timers; the server decides what
// each event means at the table. Seats are absolute, 1..4.
class GuardaAssentos : public QObject
{
    Q_OBJECT

public:
    static constexpr int prazoPadrao = 120;

    explicit GuardaAssentos(QObject *parent = nullptr);

    // Seconds a seat is held; 0 frees it at once, as a server without the extension does.
    int prazo() const { return m_prazo; }
    void setPrazo(int segundos);
    // Seconds a held seat stays empty before a bot takes it; 0 never.
    int substituto() const { return m_substituto; }
    void setSubstituto(int segundos);

    // Connections that announced the extension, and those that said they are leaving on purpose.
    void anuncia(const QAbstractSocket *c) { m_anunciaram.insert(c); }
    bool falaExtensao(const QAbstractSocket *c) const { return m_anunciaram.count(c) != 0; }
    void saiDeProposito(const QAbstractSocket *c) { m_saindo.insert(c); }
    bool saindo(const QAbstractSocket *c) const { return m_saindo.count(c) != 0; }
    // A connection accepted while every free entry is taken by a held seat: it holds no entry,
    // and may only present a token.
    void aceitaParaVolta(const QAbstractSocket *c) { m_paraVolta.insert(c); }
    bool paraVolta(const QAbstractSocket *c) const { return m_paraVolta.count(c) != 0; }
    void esquece(const QAbstractSocket *c);

    // The player's token of a seat: a new one replaces the old.
    QString novaFicha(int assento);
    void esqueceFicha(int assento);
    bool temFicha(int assento) const;
    // The held seat this token belongs to, 0 when none; doSubstituto tells whether it is the
    // substitute's token. Every held seat is compared, in constant time.
    int assentoDaFicha(const QString &ficha, bool *doSubstituto = nullptr) const;

    // Starts holding the seat; its token stays valid.
    void guarda(int assento, const QString &nome);
    bool guardado(int assento) const;
    bool algumGuardado() const;
    // Held with nobody in it: the table must wait.
    bool vazio(int assento) const { return guardado(assento) && !m_assentos[assento].substituido; }
    bool algumVazio() const;
    QString nomeGuardado(int assento) const;
    // A substitute bot sits in the held seat (or has left it); its token, made when it is called.
    void setSubstituido(int assento, bool substituido);
    bool substituido(int assento) const;
    QString fichaDoSubstituto(int assento) const;
    // Stops holding: the player is back, the period ran out, or the operator freed the seat.
    void solta(int assento);
    void soltaTodos();

    // Which seats acknowledged the current deal, so a player who returns before acknowledging it
    // is counted once.
    void novaMao() { m_confirmou.fill(false); }
    void confirma(int assento);
    bool confirmou(int assento) const;

signals:
    void prazoEsgotado(int assento);
    void horaDoSubstituto(int assento);
    void guardaMudou(int assento);

private:
    struct Assento
    {
        QString ficha;
        QString fichaSubstituto;
        QString nome;
        bool guardado = false;
        bool substituido = false;
        QTimer *prazo = nullptr;
        QTimer *substituto = nullptr;
    };

    static bool valido(int assento) { return assento >= 1 && assento <= 4; }

    int m_prazo = prazoPadrao;
    int m_substituto = 0;
    std::array<Assento, 5> m_assentos;
    std::array<bool, 5> m_confirmou {};
    std::set<const QAbstractSocket *> m_anunciaram;
    std::set<const QAbstractSocket *> m_saindo;
    std::set<const QAbstractSocket *> m_paraVolta;
};
