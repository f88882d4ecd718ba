/*
 * Implements a Qt event dispatcher on Linux epoll. Socket notifiers are grouped by descriptor in
 * m_vigias, each group mapped to one epoll registration; timers live in m_relogios with absolute
 * monotonic deadlines in nanoseconds; an eventfd wakes a blocked wait for wakeUp and interrupt.
 * processEvents delivers posted events, waits in epoll_wait no longer than the nearest timer,
 * sends SockAct to each ready notifier and then fires due timers. Notifiers and timers are looked
 * up again before each delivery, because a handler may change them.
 */
#include "despachoepoll.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>
#include <ctime>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

DespachoEpoll::DespachoEpoll(QObject *parent)
    : QAbstractEventDispatcher(parent)
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    // The eventfd is watched for reading; a nonzero counter makes epoll_wait return.
    m_despertador = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event ev = {};
    ev.events = EPOLLIN;
    ev.data.fd = m_despertador;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_despertador, &ev);
}

DespachoEpoll::~DespachoEpoll()
{
    ::close(m_despertador);
    ::close(m_epoll);
}

qint64 DespachoEpoll::agoraNs()
{
    timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

void DespachoEpoll::atualizaEpoll(int fd, const Vigia &v, bool novo)
{
    epoll_event ev = {};
    ev.data.fd = fd;
    // The array is indexed by QSocketNotifier type (Read 0, Write 1, Exception 2), and the mask is
    // rebuilt from every notifier still present on this descriptor.
    if (v.notificador[QSocketNotifier::Read])
        ev.events |= EPOLLIN;
    if (v.notificador[QSocketNotifier::Write])
        ev.events |= EPOLLOUT;
    if (v.notificador[QSocketNotifier::Exception])
        ev.events |= EPOLLPRI;
    // With no kind left, the descriptor leaves the epoll set.
    if (ev.events == 0)
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr);
    else if (::epoll_ctl(m_epoll, novo ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, fd, &ev) != 0 && errno == ENOENT)
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);   // a descriptor closed and reused under us
}

void DespachoEpoll::registerSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    const auto it = m_vigias.find(fd);
    const bool novo = it == m_vigias.end();
    // A new descriptor gets a default Vigia; a second notifier of another type on the same
    // descriptor only changes the mask.
    Vigia &v = novo ? m_vigias[fd] : *it;
    v.notificador[notifier->type()] = notifier;
    atualizaEpoll(fd, v, novo);
}

void DespachoEpoll::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    const auto it = m_vigias.find(fd);
    // A notifier that has been replaced by another one of its type leaves the replacement in
    // place.
    if (it == m_vigias.end() || it->notificador[notifier->type()] != notifier)
        return;
    it->notificador[notifier->type()] = nullptr;
    // Copied before the erase, which invalidates it, so the mask can still be computed.
    const Vigia v = *it;
    if (!v.notificador[0] && !v.notificador[1] && !v.notificador[2])
        m_vigias.erase(it);
    atualizaEpoll(fd, v, false);
}

void DespachoEpoll::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object)
{
    Relogio r;
    // Negative intervals become 0; an interval of 250 ms gives a deadline of now plus 250,000,000
    // ns.
    r.intervalo = qMax<qint64>(0, interval);
    r.vence = agoraNs() + r.intervalo * 1000000;
    r.tipo = timerType;
    r.objeto = object;
    m_relogios.insert(timerId, r);
}

bool DespachoEpoll::unregisterTimer(int timerId)
{
    return m_relogios.remove(timerId) > 0;
}

bool DespachoEpoll::unregisterTimers(QObject *object)
{
    bool algum = false;
    for (auto it = m_relogios.begin(); it != m_relogios.end();) {
        if (it->objeto == object) {
            it = m_relogios.erase(it);
            algum = true;
        } else {
            ++it;
        }
    }
    return algum;
}

QList<QAbstractEventDispatcher::TimerInfo> DespachoEpoll::registeredTimers(QObject *object) const
{
    QList<TimerInfo> lista;
    for (auto it = m_relogios.cbegin(); it != m_relogios.cend(); ++it)
        if (it->objeto == object)
            lista.append(TimerInfo(it.key(), int(it->intervalo), it->tipo));
    return lista;
}

int DespachoEpoll::remainingTime(int timerId)
{
    const auto it = m_relogios.constFind(timerId);
    if (it == m_relogios.cend())
        return -1;
    // Rounds up to whole ms, so 1.2 ms left reads as 2, and a deadline already passed reads as 0.
    return int(qMax<qint64>(0, (it->vence - agoraNs() + 999999) / 1000000));
}

void DespachoEpoll::wakeUp()
{
    // Only the first wakeUp since the last drain writes; later ones return until processEvents
    // reads the eventfd and clears m_acordado.
    if (m_acordado.exchange(true))
        return;
    const quint64 um = 1;
    [[maybe_unused]] const auto n = ::write(m_despertador, &um, sizeof um);
}

void DespachoEpoll::interrupt()
{
    // The next epoll_wait then returns at once instead of blocking.
    m_interrompido = true;
    wakeUp();
}

int DespachoEpoll::ativaRelogios()
{
    // Only the timers due when this pass began: a timer of 0 ms fires once per pass, and what a
    // timer event starts or stops is looked up again.
    const qint64 agora = agoraNs();
    std::vector<std::pair<qint64, int>> vencidos;
    for (auto it = m_relogios.cbegin(); it != m_relogios.cend(); ++it)
        if (it->vence <= agora)
            vencidos.emplace_back(it->vence, it.key());
    std::sort(vencidos.begin(), vencidos.end());   // the one due first fires first
    int n = 0;
    for (const auto &[vence, id] : vencidos) {
        const auto it = m_relogios.find(id);
        // A timer removed, or rescheduled past this pass, by an earlier timer event is skipped.
        if (it == m_relogios.end() || it->vence > agora)
            continue;
        // The next time counts from this one, and never from the past: a late loop does not fire
        // a timer several times in a row.
        it->vence = qMax(it->vence + it->intervalo * 1000000, agora + (it->intervalo ? 1 : 0));
        // The object is taken first and the iterator is not used after sendEvent, because the
        // handler may erase this timer.
        QObject *objeto = it->objeto;
        QTimerEvent e(id);
        QCoreApplication::sendEvent(objeto, &e);
        ++n;
    }
    return n;
}

bool DespachoEpoll::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    m_interrompido = false;
    emit awake();
    // A posted event may call interrupt, which the check below then sees.
    QCoreApplication::sendPostedEvents();

    const bool espera = (flags & QEventLoop::WaitForMoreEvents) && !m_interrompido;
    int ms = 0;
    if (espera) {
        ms = -1;
        if (!m_relogios.isEmpty()) {
            qint64 proximo = std::numeric_limits<qint64>::max();
            for (const Relogio &r : std::as_const(m_relogios))
                proximo = qMin(proximo, r.vence);
            // The wait lasts until the nearest deadline, rounded up to whole ms and clamped to
            // 0..one day; with no timers it is -1, with no limit.
            ms = int(qBound(qint64(0), (proximo - agoraNs() + 999999) / 1000000, qint64(24 * 3600 * 1000)));
        }
        emit aboutToBlock();
    }

    epoll_event eventos[256];
    int prontos;
    do {
        // A signal interruption is retried; any other failure leaves prontos negative, and no
        // events are read.
        prontos = ::epoll_wait(m_epoll, eventos, 256, m_interrompido ? 0 : ms);
    } while (prontos < 0 && errno == EINTR);

    int atendidos = 0;
    for (int i = 0; i < prontos; ++i) {
        const int fd = eventos[i].data.fd;
        const quint32 e = eventos[i].events;
        if (fd == m_despertador) {
            quint64 valor;
            // The read resets the eventfd counter, and clearing m_acordado lets the next wakeUp
            // write again.
            [[maybe_unused]] const auto n = ::read(m_despertador, &valor, sizeof valor);
            m_acordado = false;
            continue;
        }
        // Skipped readiness is not lost: epoll is level-triggered here, so a later pass reports it
        // again.
        if (flags & QEventLoop::ExcludeSocketNotifiers)
            continue;
        // A hangup or error counts as both readable and writable, so the owner meets the failure
        // in its read or write.
        const bool tipos[3] = {(e & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0, (e & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0,
                               (e & EPOLLPRI) != 0};
        for (int t = 0; t < 3; ++t) {
            if (!tipos[t])
                continue;
            // An earlier notifier of this pass may have removed or replaced this one.
            const auto it = m_vigias.constFind(fd);
            if (it == m_vigias.cend() || !it->notificador[t])
                continue;
            QEvent ativa(QEvent::SockAct);
            QCoreApplication::sendEvent(it->notificador[t], &ativa);
            ++atendidos;
        }
    }
    // Timers fire after sockets; the pass reports whether it delivered anything.
    if (!(flags & QEventLoop::X11ExcludeTimers))
        atendidos += ativaRelogios();
    return atendidos > 0;
}
