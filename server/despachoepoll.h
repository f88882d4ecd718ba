#pragma once

#include <QAbstractEventDispatcher>

#include <QHash>
#include <atomic>
#include <vector>

class QSocketNotifier;

// The event loop of the headless server on Linux. Qt's own loops hand every watched descriptor to
// poll() on each pass, so with many tables each wake-up costs time in proportion to all the
// connections of the process. This one keeps the descriptors in an epoll set: a pass costs only
// what became ready. Timers and posted events behave as in Qt's loops.
class DespachoEpoll : public QAbstractEventDispatcher
{
    Q_OBJECT

public:
    explicit DespachoEpoll(QObject *parent = nullptr);
    ~DespachoEpoll() override;

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;

    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;

    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType, QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;

    void wakeUp() override;
    void interrupt() override;

private:
    struct Vigia
    {
        QSocketNotifier *notificador[3] = {nullptr, nullptr, nullptr};   // read, write, exception
    };
    struct Relogio
    {
        qint64 intervalo = 0;   // ms
        qint64 vence = 0;       // ns on the monotonic clock
        Qt::TimerType tipo = Qt::CoarseTimer;
        QObject *objeto = nullptr;
    };

    void atualizaEpoll(int fd, const Vigia &v, bool novo);
    int ativaRelogios();
    static qint64 agoraNs();

    int m_epoll = -1;
    int m_despertador = -1;   // an eventfd that wakeUp() writes to
    std::atomic<bool> m_acordado {false};
    std::atomic<bool> m_interrompido {false};
    QHash<int, Vigia> m_vigias;
    QHash<int, Relogio> m_relogios;
};
