/*
 * Keeps per-seat state for seats 1..4 in arrays whose index 0 is unused: the player's and the
 * substitute's tokens, a held flag, a substituted flag and two single-shot timers per seat.
 * guarda() starts the hold timer and, when the substitute wait is shorter, the substitute timer;
 * solta() stops both. Expiry is only reported through signals, leaving the table's response to the
 * server. Connection flags live in three pointer sets that esquece() or soltaTodos() clear.
 */
#include "guarda.h"

#include "protocol/extensao.h"

GuardaAssentos::GuardaAssentos(QObject *parent) : QObject(parent)
{
    for (int i = 1; i <= 4; ++i) {
        Assento &a = m_assentos[i];
        a.prazo = new QTimer(this);
        a.prazo->setSingleShot(true);
        // Each lambda captures its seat number, so one signal serves all four timers.
        connect(a.prazo, &QTimer::timeout, this, [this, i] { emit prazoEsgotado(i); });
        a.substituto = new QTimer(this);
        a.substituto->setSingleShot(true);
        connect(a.substituto, &QTimer::timeout, this, [this, i] {
            // A bot may already sit in the seat when this fires; only a still-empty held seat gets
            // a fresh substitute token, made before the signal so handlers can read it through
            // fichaDoSubstituto().
            if (vazio(i)) {
                m_assentos[i].fichaSubstituto = extensao::novaFicha();
                emit horaDoSubstituto(i);
            }
        });
    }
}

void GuardaAssentos::setPrazo(int segundos)
{
    // Negative values become 0, which for the hold period makes guarda() hold nothing.
    m_prazo = qMax(0, segundos);
}

void GuardaAssentos::setSubstituto(int segundos)
{
    m_substituto = qMax(0, segundos);
}

void GuardaAssentos::esquece(const QAbstractSocket *c)
{
    m_anunciaram.erase(c);
    m_saindo.erase(c);
    m_paraVolta.erase(c);
}

QString GuardaAssentos::novaFicha(int assento)
{
    if (!valido(assento))
        return {};
    return m_assentos[assento].ficha = extensao::novaFicha();
}

void GuardaAssentos::esqueceFicha(int assento)
{
    if (valido(assento))
        m_assentos[assento].ficha.clear();
}

bool GuardaAssentos::temFicha(int assento) const
{
    return valido(assento) && !m_assentos[assento].ficha.isEmpty();
}

int GuardaAssentos::assentoDaFicha(const QString &ficha, bool *doSubstituto) const
{
    int achado = 0;
    bool substituto = false;
    // A malformed token matches nothing; should two held seats match, the later one in the loop
    // wins.
    if (extensao::fichaBemFormada(ficha)) {
        // No early exit: every held seat's tokens are compared whatever the outcome.
        for (int i = 1; i <= 4; ++i) {
            const Assento &a = m_assentos[i];
            const bool doJogador = extensao::fichasIguais(ficha, a.ficha);
            const bool doBot = extensao::fichasIguais(ficha, a.fichaSubstituto);
            if (a.guardado && (doJogador || doBot)) {
                achado = i;
                substituto = doBot;
            }
        }
    }
    if (doSubstituto)
        *doSubstituto = substituto;
    return achado;
}

void GuardaAssentos::guarda(int assento, const QString &nome)
{
    // With a zero period nothing is held, and the caller frees the seat as any disconnect does.
    if (!valido(assento) || m_prazo == 0)
        return;
    Assento &a = m_assentos[assento];
    a.guardado = true;
    a.substituido = false;
    a.nome = nome;
    a.fichaSubstituto.clear();
    a.prazo->start(m_prazo * 1000);
    // The bot timer runs only when it would fire inside the period: 30 of 120 seconds starts it,
    // 150 does not.
    if (m_substituto > 0 && m_substituto < m_prazo)
        a.substituto->start(m_substituto * 1000);
    emit guardaMudou(assento);
}

bool GuardaAssentos::guardado(int assento) const
{
    return valido(assento) && m_assentos[assento].guardado;
}

bool GuardaAssentos::algumGuardado() const
{
    for (int i = 1; i <= 4; ++i)
        if (m_assentos[i].guardado)
            return true;
    return false;
}

bool GuardaAssentos::algumVazio() const
{
    for (int i = 1; i <= 4; ++i)
        if (vazio(i))
            return true;
    return false;
}

QString GuardaAssentos::nomeGuardado(int assento) const
{
    return valido(assento) ? m_assentos[assento].nome : QString();
}

void GuardaAssentos::setSubstituido(int assento, bool substituido)
{
    if (!guardado(assento))
        return;
    Assento &a = m_assentos[assento];
    a.substituido = substituido;
    // A substitute that leaves makes way for another after the same wait.
    if (!substituido && m_substituto > 0)
        a.substituto->start(m_substituto * 1000);
    emit guardaMudou(assento);
}

bool GuardaAssentos::substituido(int assento) const
{
    return guardado(assento) && m_assentos[assento].substituido;
}

QString GuardaAssentos::fichaDoSubstituto(int assento) const
{
    return guardado(assento) ? m_assentos[assento].fichaSubstituto : QString();
}

// The player's token is kept here; soltaTodos() erases it as well.
void GuardaAssentos::solta(int assento)
{
    if (!guardado(assento))
        return;
    Assento &a = m_assentos[assento];
    a.guardado = false;
    a.substituido = false;
    a.fichaSubstituto.clear();
    a.prazo->stop();
    a.substituto->stop();
    emit guardaMudou(assento);
}

void GuardaAssentos::soltaTodos()
{
    for (int i = 1; i <= 4; ++i) {
        solta(i);
        esqueceFicha(i);
    }
    m_anunciaram.clear();
    m_saindo.clear();
    m_paraVolta.clear();
}

void GuardaAssentos::confirma(int assento)
{
    if (valido(assento))
        m_confirmou[assento] = true;
}

bool GuardaAssentos::confirmou(int assento) const
{
    return valido(assento) && m_confirmou[assento];
}
