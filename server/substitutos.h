#pragma once

#include <QObject>

#include <array>

class JogadorBot;
class ServidorVelca;

// The bots that play in held seats. When the server asks for one, a bot joins the table over
// loopback in this same process and presents the seat's substitute token, so it takes the hand
// exactly where the absent player left it, even mid-trick; when the server sends it away (the
// player is back, or the seat was freed), it is closed at once.
class Substitutos : public QObject
{
    Q_OBJECT
public:
    explicit Substitutos(ServidorVelca *servidor);
    ~Substitutos() override;

    // The bots' pause before each play and each deal request.
    void setAtraso(int ms) { m_atraso = ms; }
    int atraso() const { return m_atraso; }
    // The bot playing in that seat, or nullptr.
    JogadorBot *bot(int assento) const;

private:
    void chama(int assento, const QString &nome, const QString &ficha);
    void dispensa(int assento);

    ServidorVelca *m_servidor;
    int m_atraso = 700;
    std::array<JogadorBot *, 5> m_bots {};
};
