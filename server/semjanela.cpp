/*
 * Runs the table server without a window. The constructor routes the server's log and listen
 * failures to timestamped lines on the output, and it pushes the options into the server and its
 * seat guard. inicia then listens and prints the port. capturaSinais turns SIGINT and SIGTERM into
 * a byte on a socket pair; a notifier reads that byte in the event loop and calls encerra, which
 * stops the server and quits. The destructor restores the default handlers.
 */
#include "semjanela.h"

#include "guarda.h"
#include "servidor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_UNIX
// A signal handler may only write to a descriptor; the notifier reads it in the event loop.
int g_parDeSinal[2] = {-1, -1};

// A single byte is written whichever signal arrived, and the result is ignored.
void aoSinal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_parDeSinal[0], &c, 1);
}
#endif
} // namespace

std::optional<int> ServidorSemJanela::nivelDoNome(const QString &nome)
{
    // Case and surrounding blanks are ignored, so " Medio " gives 3.
    const QString n = nome.trimmed().toLower();
    if (n == QLatin1String("equilibrado"))
        return 5;
    if (n == QLatin1String("medio") || n == QStringLiteral("médio"))
        return 3;
    if (n == QLatin1String("controlado"))
        return 2;
    if (n == QLatin1String("liberado"))
        return 1;
    return std::nullopt;
}

long ServidorSemJanela::ampliaLimiteArquivos()
{
#ifdef Q_OS_UNIX
    rlimit limite;
    if (::getrlimit(RLIMIT_NOFILE, &limite) != 0)
        return -1;
    // Only the soft limit is raised, up to the hard one. If setrlimit fails, the old limit is what
    // gets returned.
    if (limite.rlim_cur < limite.rlim_max) {
        rlimit novo = limite;
        novo.rlim_cur = limite.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &novo) == 0)
            limite = novo;
    }
    // An unlimited count is reported as -1, the same as a failure to read it.
    return limite.rlim_cur == RLIM_INFINITY ? -1 : long(limite.rlim_cur);
#else
    return -1;
#endif
}

ServidorSemJanela::ServidorSemJanela(ServidorVelca *servidor, const Opcoes &opcoes, FILE *saida,
                                     QObject *parent)
    : QObject(parent), m_servidor(servidor), m_opcoes(opcoes), m_saida(saida)
{
    connect(m_servidor, &ServidorVelca::log, this, &ServidorSemJanela::escreve);
    connect(m_servidor, &ServidorVelca::falhaEscuta, this,
            [this](const QString &erro) { escreve(QStringLiteral("Falha ao escutar: ") + erro); });
    // The options are applied here, before inicia, so they are already in force when the first
    // connection arrives.
    m_servidor->setNivel(m_opcoes.nivel);
    m_servidor->setRenunciaPermitida(m_opcoes.renuncia);
    m_servidor->guarda()->setPrazo(m_opcoes.prazo);
    m_servidor->guarda()->setSubstituto(m_opcoes.substituto);
    m_servidor->setPrazoSemAssento(m_opcoes.prazoSemAssentoMs);
}

ServidorSemJanela::~ServidorSemJanela()
{
#ifdef Q_OS_UNIX
    // The notifier exists only if capturaSinais set up the pair, so handlers and descriptors are
    // restored only in that case.
    if (m_notificador) {
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::close(g_parDeSinal[0]);
        ::close(g_parDeSinal[1]);
        g_parDeSinal[0] = g_parDeSinal[1] = -1;
    }
#endif
}

bool ServidorSemJanela::inicia()
{
    // On failure the reason reaches the output through the falhaEscuta connection made in the
    // constructor.
    if (!m_servidor->inicia(m_opcoes.porta))
        return false;
    // Nobody can read the port off a window here, and with --port 0 it is chosen by the system.
    escreve(QStringLiteral("Porta: %1").arg(m_servidor->porta()));
    return true;
}

void ServidorSemJanela::capturaSinais()
{
#ifdef Q_OS_UNIX
    // A second call does nothing. If socketpair fails, the signals keep their default action and
    // end the process directly.
    if (m_notificador || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_parDeSinal) != 0)
        return;
    m_notificador = new QSocketNotifier(g_parDeSinal[1], QSocketNotifier::Read, this);
    connect(m_notificador, &QSocketNotifier::activated, this, [this] {
        char c;
        // Draining the byte keeps the notifier from firing again for the same signal.
        [[maybe_unused]] const auto n = ::read(g_parDeSinal[1], &c, 1);
        encerra();
    });
    struct sigaction acao = {};
    acao.sa_handler = aoSinal;
    sigemptyset(&acao.sa_mask);
    // SA_RESTART lets system calls cut short by the signal resume instead of failing with EINTR.
    acao.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &acao, nullptr);
    ::sigaction(SIGTERM, &acao, nullptr);
#endif
}

void ServidorSemJanela::escreve(const QString &linha)
{
    // This is local time with milliseconds, unlike the hand record, which uses UTC.
    const QString carimbo = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    std::fprintf(m_saida, "%s %s%s\n", qPrintable(carimbo), m_opcoes.prefixo.toUtf8().constData(),
                 linha.toUtf8().constData());
    // Each line is flushed, so the log shows up at once even when the output is a pipe or a file.
    std::fflush(m_saida);
}

void ServidorSemJanela::encerra()
{
    // Connections are dropped only while the server is listening; encerrado and quit follow in
    // either case.
    if (m_servidor->escutando())
        m_servidor->Desconecta1Click();
    emit encerrado();
    QCoreApplication::quit();
}
