#include "servidor.h"

#include "protocol/assentos.h"
#include "protocol/citacao.h"
#include "protocol/cp1252.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"
#include "server/distribuicao.h"
#include "server/guarda.h"
#include "server/substitutos.h"
#include "server/iplocal.h"

#include <QTcpServer>
#include <QTime>
#include <QTimer>

#include <algorithm>
#include <initializer_list>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// How long a kicked connection may take to receive its notice before it is cut off.
constexpr int prazoExpulsaoMs = 2000;

QString n(int i) { return QString::number(i); }

// Numbers in decimal, each after a blank, at the end of bytes for the wire; without the general
// formatting of QString::arg or QByteArray::number, which cost more than the rest of a relayed play.
void poeNumeros(QByteArray &b, std::initializer_list<int> numeros)
{
    for (const int v : numeros) {
        char d[12];
        int k = sizeof d;
        unsigned u = v < 0 ? 0u - unsigned(v) : unsigned(v);
        do {
            d[--k] = char('0' + u % 10);
            u /= 10;
        } while (u);
        if (v < 0)
            d[--k] = '-';
        d[--k] = ' ';
        b.append(d + k, int(sizeof d) - k);
    }
}

// Hands over each accepted connection as an unbuffered socket (see servidorClientRead): the
// sockets of QTcpServer's own accept are buffered, and a buffered socket asks the kernel how much
// is waiting before every read, one system call more for each play it relays.
class EscutaSemBuffer : public QTcpServer
{
public:
    EscutaSemBuffer(std::function<void(QAbstractSocket *)> aceita, QObject *parent)
        : QTcpServer(parent), m_aceita(std::move(aceita))
    {
    }

protected:
    void incomingConnection(qintptr descritor) override
    {
        // A plain QAbstractSocket is unbuffered (a QTcpSocket only when it connects by itself); the
        // open mode must say so too, or the device would read ahead into a buffer of its own.
        auto *c = new QAbstractSocket(QAbstractSocket::TcpSocket, this);
        if (!c->setSocketDescriptor(descritor, QAbstractSocket::ConnectedState,
                                    QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            delete c;
#ifdef Q_OS_UNIX
            ::close(int(descritor));
#endif
            return;
        }
        m_aceita(c);
    }

private:
    std::function<void(QAbstractSocket *)> m_aceita;
};

} // namespace

ServidorVelca::ServidorVelca(QObject *parent)
    : QObject(parent)
    , m_servidor(new EscutaSemBuffer([this](QAbstractSocket *c) { servidorAccept(c); }, this))
    , m_guarda(new GuardaAssentos(this))
    , m_substitutos(new Substitutos(this))
    , m_devolveMemoria(new QTimer(this))
{
    m_devolveMemoria->setSingleShot(true);
    m_devolveMemoria->setInterval(quietudeAntesDeDevolverMs);
    connect(m_devolveMemoria, &QTimer::timeout, this, [] {
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    });
    connect(m_guarda, &GuardaAssentos::prazoEsgotado, this, &ServidorVelca::fimDoPrazo);
    connect(m_guarda, &GuardaAssentos::horaDoSubstituto, this, &ServidorVelca::chamaSubstituto);
    m_desdeInicio.start();
    m_relogio = [this] { return m_desdeInicio.elapsed(); };
    for (int i = 1; i <= 4; ++i)
        m_rotulos[i] = QStringLiteral("jogador %1").arg(i);
}

ServidorVelca::~ServidorVelca()
{
    // The sockets are children of the listening server and die after this object's members;
    // none of their last signals may reach us.
    for (auto &par : m_quadros)
        par.first->disconnect(this);
    m_servidor->close();
}

bool ServidorVelca::inicia(quint16 porta, const QHostAddress &endereco)
{
    m_portaPedida = porta;
    m_endereco = endereco;
    Inicia1Click();
    return escutando();
}

void ServidorVelca::para()
{
    Desconecta1Click();
}

bool ServidorVelca::escutando() const
{
    return m_servidor->isListening();
}

quint16 ServidorVelca::porta() const
{
    return m_servidor->serverPort();
}

void ServidorVelca::setNivel(int nivel)
{
    if (nivel == m_nivel)
        return;
    m_nivel = nivel;
    emit nivelMudou(nivel);
}

void ServidorVelca::setRenunciaPermitida(bool permitida)
{
    if (permitida == m_renunciaPermitida)
        return;
    m_renunciaPermitida = permitida;
    emit renunciaPermitidaMudou(permitida);
}

void ServidorVelca::setSemente(quint32 semente)
{
    m_semente = semente;
    m_pedidos = 0;
}

void ServidorVelca::limpaSemente()
{
    m_semente.reset();
}

QString ServidorVelca::rotuloExpulsar(int assento) const
{
    return assentoValido(assento) ? m_rotulos[assento] : QString();
}

bool ServidorVelca::expulsarHabilitado(int assento) const
{
    return assentoValido(assento) && m_habilitados[assento];
}

bool ServidorVelca::ocupado(int assento) const
{
    return assentoValido(assento) && m_ocupado[assento];
}

bool ServidorVelca::renunciou(int assento) const
{
    return m_arbitro.renunciou(assento);
}

QString ServidorVelca::nome(int assento) const
{
    return assentoValido(assento) ? m_nomes[assento] : QString();
}

bool ServidorVelca::entradaVazia(int assento) const
{
    return !assentoValido(assento) || vazia(assento);
}

bool ServidorVelca::entradaConectada(int assento) const
{
    return assentoValido(assento) && conectada(assento);
}

QString ServidorVelca::localIp() const
{
    return m_enderecosLocais ? m_enderecosLocais() : ipsDestaMaquina();
}

void ServidorVelca::Inicia1Click()
{
    if (escutando())
        return;
    m_conectados = 0;
    if (!m_servidor->listen(m_endereco, m_portaPedida)) {
        emit falhaEscuta(m_servidor->errorString());
        return;
    }
    servidorListen();
    for (int i = 1; i <= 4; ++i) {
        m_jogadores[i] = {};
        m_ocupado[i] = false;
    }
    m_guarda->soltaTodos();
}

void ServidorVelca::servidorListen()
{
    emit log(QStringLiteral("Servidor Ativo. Aguardando jogadores."));
    emit log(QStringLiteral("IP desse servidor: ") + localIp());
    emit escutaMudou(true);
}

void ServidorVelca::Desconecta1Click()
{
    if (!escutando())
        return;
    m_servidor->close();
    for (int i = 1; i <= 4; ++i)
        dispensaSubstituto(i);
    m_guarda->soltaTodos();
    // Every connection is dropped without a disconnect report: the seat table keeps its entries
    // until the next start, and they simply no longer count as connected.
    const auto quadros = std::move(m_quadros);
    m_quadros.clear();
    m_envios.clear();
    for (const auto &par : quadros) {
        QAbstractSocket *c = par.first;
        c->disconnect(this);
        c->abort();
        c->deleteLater();
    }
    emit escutaMudou(false);
    emit log(QStringLiteral("Servidor desligado."));
}

void ServidorVelca::servidorAccept(QAbstractSocket *c)
{
    // Every message is a small whole command meant to go out at once; waiting to coalesce them
    // would hold a relayed play back until the peer's delayed acknowledgement.
    c->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    acolhe(c);
}

void ServidorVelca::acolhe(QAbstractSocket *c)
{
    emit log(QStringLiteral("Aceitando conexão"));
    Conexao &conexao = m_quadros[c];
    m_envios.emplace(c, Envio(c, m_limiteFila));
    conexao.sonda = SondaConexao(c->socketDescriptor());
    conexao.ultimoChatMs = m_relogio();
    conexao.ultimaLeituraMs = conexao.ultimoChatMs;
    if (m_prazoSemAssentoMs > 0) {
        conexao.prazo = new QTimer(c);
        conexao.prazo->setSingleShot(true);
        connect(conexao.prazo, &QTimer::timeout, this, [this, c] { semAssentoDemais(c); });
        conexao.prazo->start(m_prazoSemAssentoMs);
    }
    connect(c, &QAbstractSocket::readyRead, this, [this, c] { servidorClientRead(c); });
    connect(c, &QAbstractSocket::disconnected, this, [this, c] { servidorClientDisconnect(c); });
    connect(c, &QAbstractSocket::errorOccurred, this,
            [this, c](QAbstractSocket::SocketError e) { servidorClientError(c, e); });
    // A graceful close waits for what is queued, not for what this read still holds: hand it
    // over first, so a refusal or a farewell sent just before the close still goes out.
    connect(c, &QAbstractSocket::stateChanged, this, [this, c](QAbstractSocket::SocketState e) {
        const auto it = m_envios.find(c);
        if (e == QAbstractSocket::ClosingState && it != m_envios.end())
            it->second.descarrega();
    });

    // While a seat is held, a connection that finds no free entry may still come in to present
    // its token.
    int livre = entradaLivre();
    if (livre == 0 && recolheEncerradas(c))
        livre = entradaLivre();
    if (livre != 0) {
        m_jogadores[livre] = {c, true};
        envia(c, QStringLiteral("OK;"));
    } else if (m_guarda->algumGuardado()) {
        m_guarda->aceitaParaVolta(c);
        envia(c, QStringLiteral("OK;"));
    } else {
        // Not kept in the table; the player program closes it when it reads FL, and the
        // unseated bound closes it if the peer does not.
        emit log(QStringLiteral("Conexão recusada."));
        envia(c, QStringLiteral("FL;"));
    }
}

int ServidorVelca::entradaLivre() const
{
    // A held seat is nobody's slot.
    for (int i = 1; i <= 4; ++i)
        if ((vazia(i) || !conectada(i)) && !m_guarda->guardado(i))
            return i;
    return 0;
}

// A peer may close and connect again before its close has been reported: within one turn of the
// event loop the listening socket goes on accepting as long as connections keep coming, ahead of
// the closes. Everybody who just left would still hold an entry, and a newcomer arriving after
// them would be refused. So before refusing, the connections in the seat table whose peer the
// kernel knows to be gone, with nothing left unread, are closed as their close would close them.
// True when any was.
bool ServidorVelca::recolheEncerradas(const QAbstractSocket *novo)
{
    std::vector<QPointer<QAbstractSocket>> idas;
    for (int i = 1; i <= 4; ++i) {
        QAbstractSocket *socket = m_jogadores[i].conexao;
        const auto it = m_quadros.find(socket);
        if (socket && socket != novo && conectada(i) && socket->bytesAvailable() == 0 && it != m_quadros.end()
            && it->second.sonda.encerrada())
            idas.emplace_back(socket);
    }
    for (const QPointer<QAbstractSocket> &socket : idas) {
        const auto it = socket ? m_quadros.find(socket.data()) : m_quadros.end();
        if (it == m_quadros.end())
            continue;
        if (it->second.sonda.reiniciada())
            emit log(QStringLiteral("conexão perdida."));
        socket->abort();   // runs the disconnect: the seat is freed (or held) and the others told
    }
    return !idas.empty();
}

void ServidorVelca::servidorClientDisconnect(QAbstractSocket *socket)
{
    esquece(socket);
    socket->deleteLater();
    liberaAssento(socket);
    m_guarda->esquece(socket);
    m_devolveMemoria->start();
}

void ServidorVelca::esquece(QAbstractSocket *socket)
{
    socket->disconnect(this);
    m_quadros.erase(socket);
    const auto e = m_envios.find(socket);
    if (e != m_envios.end()) {
        e->second.descarrega();   // a kicked player still gets what was held for it
        m_envios.erase(e);
    }
}

void ServidorVelca::liberaAssento(const QAbstractSocket *socket)
{
    int i = 1;
    while (i <= 4 && !(m_jogadores[i].conexao == socket && m_ocupado[i]))
        ++i;
    if (i > 4)
        return;   // never seated: its entry stays, not empty but no longer connected
    if (!seguraAssento(i))
        esvaziaAssento(i);
}

void ServidorVelca::esvaziaAssento(int i)
{
    --m_conectados;
    m_ocupado[i] = false;
    m_jogadores[i] = {};
    for (int j = 1; j <= 4; ++j)
        envia(j, QStringLiteral("FC %1;").arg(numeroRelat(j, i)));
    setExpulsar(i, m_rotulos[i], false);

    if (m_conectados > 0 && m_distribuidor == i) {
        for (int j = 1; j <= 4; ++j) {
            if (conectada(j)) {
                m_distribuidor = j;
                envia(j, QStringLiteral("LI;"));
                break;
            }
        }
    }
}

void ServidorVelca::servidorClientError(QAbstractSocket *socket, QAbstractSocket::SocketError erro)
{
    const auto it = m_quadros.find(socket);
    if (it == m_quadros.end())
        return;
    // A peer's orderly close and its reset both show up here as a remote close, and the
    // disconnect report follows on its own; only the reset is a lost connection.
    if (erro == QAbstractSocket::RemoteHostClosedError) {
        if (it->second.sonda.reiniciada())
            emit log(QStringLiteral("conexão perdida."));
        return;
    }
    socket->abort();
    emit log(QStringLiteral("conexão perdida."));
}

void ServidorVelca::fimDaConexao(QAbstractSocket *socket)
{
    servidorClientError(socket, socket->error());
    if (m_quadros.count(socket))
        servidorClientDisconnect(socket);
}

void ServidorVelca::semAssentoDemais(QAbstractSocket *socket)
{
    // Seated by NM, or back in a held seat with its token.
    const int s = slotDe(socket);
    if (!m_quadros.count(socket) || (s != 0 && m_ocupado[s]))
        return;
    emit log(QStringLiteral("%1: sem assento há %2 s; conexão encerrada.")
                     .arg(quem(s))
                     .arg(m_prazoSemAssentoMs / 1000.0));
    socket->abort();   // runs the disconnect, which forgets the connection
}

// The connections are unbuffered: one read takes what has arrived straight from the kernel, at
// most leituraMaxima bytes; the rest stays there and its notifier calls again on the next turn of
// the event loop. Such a socket tells the end of its connection only to the read that meets it,
// and emits none of its signals for it: fimDaConexao reports it as they would.
void ServidorVelca::servidorClientRead(QAbstractSocket *socket)
{
    const auto it = m_quadros.find(socket);
    if (it == m_quadros.end() || socket->state() != QAbstractSocket::ConnectedState)
        return;   // being kicked or already dropped
    if (!leituraLiberada(socket, it->second))
        return;   // the bytes wait in the kernel until the connection's allowance has grown
    char lidos[leituraMaxima];
    const qint64 n = socket->read(lidos, leituraMaxima);
    if (n < 0) {
        fimDaConexao(socket);
        return;
    }
    if (n == 0)
        return;
    const QByteArray chegou(lidos, int(n));
    it->second.fichasBytes -= chegou.size();

    const Lote lote(this);
    Enquadramento &quadro = it->second.quadro;
    const QByteArray bloco = quadro.acrescenta(chegou);
    if (quadro.estourou()) {
        emit log(QStringLiteral("%1: comando com mais de %2 bytes; conexão encerrada.")
                         .arg(quem(slotDe(socket)))
                         .arg(Enquadramento::limite));
        socket->abort();   // runs the disconnect, which forgets the frame
        return;
    }
    if (!bloco.isEmpty())
        trataBloco(socket, bloco);
}

void ServidorVelca::trataBloco(QAbstractSocket *socket, const QByteArray &bloco)
{
    int s = slotDe(socket);
    if (s == 0 && !m_guarda->paraVolta(socket))
        return;   // refused with FL and not closed yet: it has no say at the table

    TToken t;
    t.SetText(deWire(bloco));
    // A revoke announced with a play that was refused goes with it.
    bool jogadaRecusada = false;
    try {
        // A failed send may drop a connection within this loop, the sender's included.
        while (t.HasMore && slotDe(socket) == s && (s != 0 || m_guarda->paraVolta(socket))) {
            const QString comando = t.NextToken();
            const bool aposRecusa = std::exchange(jogadaRecusada, false);
            if (trataExtensao(socket, s, comando, t))
                continue;
            if (comando == QLatin1String("NM"))
                senta(s, t);
            else if (comando == QLatin1String("OK")) {
                m_guarda->confirma(s);
                confirma(s);
            }
            else if (comando == QLatin1String("SN"))
                jogadaRecusada = !relayJogada(s, t);
            else if (comando == QLatin1String("CH")) {
                if (chatLiberado(socket, s))
                    relayChat(s, t);
                else
                    t.SkipToken();   // the dropped line's text is not a command
            }
            else if (comando == QLatin1String("DS")) {
                if (s == m_distribuidor)
                    distBtClick();
            } else if (comando == QLatin1String("RE")) {
                if (!aposRecusa)
                    m_arbitro.declaraRenuncia(s);
            } else if (comando == QLatin1String("AR"))
                acusa(s, t);
        }
    } catch (const ErroConversao &e) {
        emit log(QStringLiteral("%1: %2; resto da mensagem descartado.").arg(quem(s), e.mensagem()));
    }
}

void ServidorVelca::senta(int &s, TToken &t)
{
    QString nome = t.NextToken();
    if (m_ocupado[s]) {
        // Seating twice would count the player twice; the arguments are used up so that none of
        // them is taken for a command.
        t.NextToken();
        return;
    }
    if (nome.isEmpty())
        nome = QStringLiteral("SemNome");
    const int time = lerInteiro(t);
    if (nome.size() > limiteApelido) {
        emit log(QStringLiteral("%1: apelido de %2 caracteres cortado em %3.")
                         .arg(quem(s))
                         .arg(nome.size())
                         .arg(limiteApelido));
        nome.truncate(limiteApelido);
    }

    // The sender's own slot is never empty, so it never counts as free here.
    int escolhido = 0;
    if (time == 1)
        escolhido = vazia(1) ? 1 : vazia(3) ? 3 : 0;
    else if (time == 2)
        escolhido = vazia(2) ? 2 : vazia(4) ? 4 : 0;
    if (escolhido != 0) {
        m_jogadores[escolhido] = m_jogadores[s];
        m_jogadores[s] = {};
        s = escolhido;
    }

    m_nomes[s] = nome;
    setExpulsar(s, nome, true);
    for (int i = 1; i <= 4; ++i)
        if (i != s)
            envia(i, QStringLiteral("NM %1 %2;").arg(numeroRelat(i, s)).arg(textoCitado(nome)));

    QString lista = QStringLiteral("NM");
    for (int i = 1; i <= 4; ++i)
        if (!vazia(i))
            lista += QLatin1Char(' ') + n(numeroRelat(s, i)) + QLatin1Char(' ') + textoCitado(m_nomes[i]);

    ++m_conectados;
    m_ocupado[s] = true;
    m_arbitro.zeraPartida();   // every player program starts the match again on a name list
    emit log(n(m_conectados) + QStringLiteral(" pessoa(s) conectadas"));
    if (m_conectados == 1) {
        m_distribuidor = s;
        lista += QStringLiteral(";LI");
    }
    lista += QLatin1Char(';');
    envia(s, lista);
    fichaAoSentar(s);

    if (m_conectados == 4)
        distBtClick();
}

void ServidorVelca::confirma(int s)
{
    ++m_confirmacoes;
    if (m_confirmacoes != 4)
        return;
    // Before anyone has been seated there is no dealer to count from.
    if (!assentoValido(m_distribuidor)) {
        emit log(QStringLiteral("%1: confirmações sem distribuidor; ignoradas.").arg(quem(s)));
        return;
    }
    m_primeiro = m_distribuidor % 4 + 1;
    m_arbitro.comeca(m_primeiro);
    for (int i = 1; i <= 4; ++i)
        envia(i, QStringLiteral("IN %1;").arg(numeroRelat(i, m_primeiro)));
    m_distribuidor = m_distribuidor == 1 ? 4 : m_distribuidor - 1;
    envia(m_distribuidor, QStringLiteral("LI;"));   // nothing when that player has left
}

bool ServidorVelca::relayJogada(int s, TToken &t)
{
    const int naipe = lerInteiro(t);
    const int valor = lerInteiro(t);
    const regras::Carta carta {naipe, valor};
    const Arbitro::Recusa recusa = m_arbitro.avalia(s, carta);
    if (recusa != Arbitro::Recusa::Nenhuma) {
        emit log(QStringLiteral("%1: jogada %2 ignorada, %3.")
                         .arg(quemJoga(s), nomeCarta(carta), motivo(recusa)));
        return false;
    }
    m_arbitro.joga(s, carta);
    // Put together in bytes, the card once for all four.
    QByteArray resto;
    resto.reserve(32);
    poeNumeros(resto, {naipe, valor});
    resto.append(';');
    for (int i = 1; i <= 4; ++i) {
        QByteArray relay;
        relay.reserve(16 + resto.size());
        relay.append("SN", 2);
        poeNumeros(relay, {numeroRelat(i, s)});
        relay.append(resto);
        enviaBytes(i, relay);
    }
    if (m_arbitro.fase() == Arbitro::Fase::Encerrada)
        emit maoEncerrada();
    return true;
}

// A token bucket per connection: rajadaChat lines at once, refilled at linhasChatPorSegundo.
bool ServidorVelca::chatLiberado(QAbstractSocket *socket, int s)
{
    const auto it = m_quadros.find(socket);
    if (it == m_quadros.end())
        return false;
    Conexao &c = it->second;
    const qint64 agora = m_relogio();
    c.fichasChat = qMin<double>(rajadaChat,
                                c.fichasChat + (agora - c.ultimoChatMs) * linhasChatPorSegundo / 1000.0);
    c.ultimoChatMs = agora;
    if (c.fichasChat >= 1) {
        c.fichasChat -= 1;
        // A burst ends only after a second without a dropped line: a peer that keeps flooding gets
        // a line through at the steady rate, and that alone must not start a new burst each time.
        if (agora - c.ultimoDescarteMs >= pausaFimRajadaMs)
            c.chatContido = false;
        return true;
    }
    c.ultimoDescarteMs = agora;
    if (!c.chatContido) {
        c.chatContido = true;
        emit log(QStringLiteral("%1: bate-papo acima de %2 linhas por segundo; linhas descartadas.")
                         .arg(quem(s))
                         .arg(linhasChatPorSegundo));
    }
    return false;
}

// A token bucket of bytes per connection, like the chat's. When it is empty the read waits: a
// timer reads again once the bucket holds a read's worth, and reading the socket's buffer lets
// Qt take in more from the kernel.
bool ServidorVelca::leituraLiberada(QAbstractSocket *socket, Conexao &c)
{
    const qint64 agora = m_relogio();
    c.fichasBytes = qMin<double>(rajadaBytes, c.fichasBytes + (agora - c.ultimaLeituraMs) * bytesPorSegundo / 1000.0);
    c.ultimaLeituraMs = agora;
    if (c.fichasBytes >= rajadaBytes)
        c.leituraContida = false;
    if (c.fichasBytes > 0)
        return true;
    if (!c.leituraContida) {
        c.leituraContida = true;
        emit log(QStringLiteral("%1: mais de %2 bytes por segundo; leitura retida.")
                         .arg(quem(slotDe(socket)))
                         .arg(bytesPorSegundo));
    }
    if (!c.retomada) {
        c.retomada = new QTimer(socket);
        c.retomada->setSingleShot(true);
        connect(c.retomada, &QTimer::timeout, this, [this, socket] { servidorClientRead(socket); });
    }
    if (!c.retomada->isActive())
        c.retomada->start(int((leituraMaxima - c.fichasBytes) * 1000 / bytesPorSegundo) + 1);
    return false;
}

void ServidorVelca::relayChat(int s, TToken &t)
{
    const QString texto = textoCitado(t.NextToken());
    for (int i = 1; i <= 4; ++i)
        envia(i, QStringLiteral("CH %1 %2;").arg(numeroRelat(i, s)).arg(texto));
}

void ServidorVelca::acusa(int s, TToken &t)
{
    const int r = lerInteiro(t);
    if (!assentoValido(r)) {
        emit log(QStringLiteral("%1: acusação ignorada, assento %2 não existe.").arg(quem(s)).arg(r));
        return;
    }
    acusarRenuncia(s, numeroAbsoluto(s, r));
}

void ServidorVelca::acusarRenuncia(int acusador, int acusado)
{
    if (!assentoValido(acusador) || !assentoValido(acusado))
        return;
    // Judged from the cards the accused played, whatever its program announced.
    const int veredito = m_arbitro.julga(acusador, acusado);
    for (int i = 1; i <= 4; ++i)
        envia(i, QStringLiteral("RR %1 %2 %3;")
                         .arg(numeroRelat(i, acusador))
                         .arg(numeroRelat(i, acusado))
                         .arg(veredito));
    emit maoEncerrada();
}

void ServidorVelca::distBtClick()
{
    m_gerador.seed(m_semente ? *m_semente + m_pedidos++
                             : quint32(QTime::currentTime().msecsSinceStartOfDay()));
    // After "Desligar" the table still lists its players, but nobody is there to receive a deal.
    if (m_conectados < 4 || !escutando() || !assentoValido(m_distribuidor))
        return;
    if (m_guarda->algumVazio()) {
        emit log(QStringLiteral("Distribuição adiada: há um lugar aguardando retorno."));
        return;
    }
    m_guarda->novaMao();

    const Lote lote(this);
    const Distribuicao d = distribui(
            [this](int limite) { return int(m_gerador.bounded(limite)); }, m_nivel, m_distribuidor);
    m_arbitro.distribui(d.maos, m_distribuidor, d.trunfo, m_renunciaPermitida, m_nivel);
    for (int i = 1; i <= 4; ++i) {
        QByteArray dk;
        dk.reserve(128);
        dk.append("DK", 2);
        for (const regras::Carta &c : d.maos[i - 1])
            poeNumeros(dk, {c.naipe, c.valor});
        poeNumeros(dk, {numeroRelat(i, m_distribuidor), d.trunfo.naipe, d.trunfo.valor});
        dk.append(';');
        enviaBytes(i, dk);
        if (m_renunciaPermitida)
            envia(i, QStringLiteral("RE;"));
    }
    m_confirmacoes = 0;
}

void ServidorVelca::expulsa(int assento)
{
    if (m_guarda->guardado(assento)) {
        // Freeing a held seat is the operator's call too.
        fimDoPrazo(assento);
        return;
    }
    if (!assentoValido(assento) || !conectada(assento))
        return;
    const Lote lote(this);
    for (int i = 1; i <= 4; ++i)
        envia(i, QStringLiteral("CH %1 \"-Jogador expulso-\";").arg(numeroRelat(i, assento)));

    // The seat is freed at once, as if the close had been reported, while the socket stays alive
    // until its notice has gone out; a peer that does not take it in time is cut off.
    QAbstractSocket *c = m_jogadores[assento].conexao;
    m_guarda->saiDeProposito(c);
    esquece(c);
    connect(c, &QAbstractSocket::disconnected, c, &QObject::deleteLater);
    c->flush();
    c->disconnectFromHost();
    if (c->state() != QAbstractSocket::UnconnectedState)
        QTimer::singleShot(prazoExpulsaoMs, c, [c] { c->abort(); });
    liberaAssento(c);
    m_guarda->esquece(c);
}

int ServidorVelca::slotDe(const QAbstractSocket *socket) const
{
    for (int i = 1; i <= 4; ++i)
        if (m_jogadores[i].temConexao && m_jogadores[i].conexao == socket)
            return i;
    return 0;
}

bool ServidorVelca::conectada(int i) const
{
    const QAbstractSocket *c = m_jogadores[i].conexao;
    return c && c->state() == QAbstractSocket::ConnectedState;
}

void ServidorVelca::envia(int i, const QString &texto)
{
    if (conectada(i))
        enviaBytes(m_jogadores[i].conexao, paraWire(texto));
}

void ServidorVelca::envia(QAbstractSocket *socket, const QString &texto)
{
    enviaBytes(socket, paraWire(texto));
}

void ServidorVelca::enviaBytes(int i, const QByteArray &bytes)
{
    if (conectada(i))
        enviaBytes(m_jogadores[i].conexao, bytes);
}

void ServidorVelca::enviaBytes(QAbstractSocket *socket, const QByteArray &bytes)
{
    const auto e = m_envios.find(socket);
    if (e == m_envios.end() || socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_lotes > 0)
        e->second.segura();
    if (!e->second.envia(bytes))
        filaEstourou(socket);
}

void ServidorVelca::descarregaEnvios()
{
    // A write past the bound closes its connection, and the close sends to the others: walk a
    // copy, each connection looked up again.
    std::vector<QPointer<QAbstractSocket>> retidos;
    retidos.reserve(m_envios.size());
    for (auto &par : m_envios)
        if (par.second.segurando())
            retidos.emplace_back(par.first);
    // The player who acts next (the one to play, or the leader between hands) gets the batch
    // first: the others only follow the table, and waking them first would delay the next move.
    const int age = m_arbitro.emJogo() ? m_arbitro.vez() : m_distribuidor;
    if (assentoValido(age) && conectada(age)) {
        const auto seu = std::find(retidos.begin(), retidos.end(), m_jogadores[age].conexao);
        if (seu != retidos.end())
            std::rotate(retidos.begin(), seu, seu + 1);
    }
    // A connection whose reading is held back, a peer sending past its byte allowance, gets its
    // batch after everybody else, even when it acts next: what it sends next waits behind its own
    // backlog anyway, and while the kernel holds that backlog a write to it costs several times
    // another's, which the honest players' relays would otherwise wait for.
    std::stable_partition(retidos.begin(), retidos.end(), [this](const QPointer<QAbstractSocket> &c) {
        const auto q = m_quadros.find(c.data());
        return q == m_quadros.end() || !q->second.leituraContida;
    });
    for (const QPointer<QAbstractSocket> &c : retidos) {
        const auto e = c ? m_envios.find(c.data()) : m_envios.end();
        if (e != m_envios.end() && !e->second.descarrega())
            filaEstourou(c);
    }
}

void ServidorVelca::filaEstourou(QAbstractSocket *socket)
{
    if (!m_envios.count(socket) || socket->state() != QAbstractSocket::ConnectedState)
        return;
    emit log(QStringLiteral("%1: mais de %2 bytes esperando envio; conexão encerrada.")
                     .arg(quem(slotDe(socket)))
                     .arg(m_envios.at(socket).limite()));
    emit log(QStringLiteral("conexão perdida."));
    socket->abort();   // runs the disconnect, which frees the seat and tells the others
}

QString ServidorVelca::quem(int s) const
{
    return s == 0 ? QStringLiteral("Conexão sem assento") : QStringLiteral("Assento %1").arg(s);
}

QString ServidorVelca::quemJoga(int s) const
{
    return QStringLiteral("%1 (assento %2)").arg(m_nomes[s]).arg(s);
}

QString ServidorVelca::nomeCarta(regras::Carta c)
{
    static const char *const naipes[] = {"paus", "ouros", "copas", "espadas"};
    static const char *const figuras[] = {"valete", "dama", "rei", "ás"};
    if (!regras::naipeValido(c.naipe) || !regras::valorValido(c.valor))
        return QStringLiteral("naipe %1 valor %2").arg(c.naipe).arg(c.valor);
    const QString valor = c.valor >= 11 ? QString::fromUtf8(figuras[c.valor - 11]) : QString::number(c.valor);
    return valor + QStringLiteral(" de ") + QLatin1String(naipes[c.naipe - 1]);
}

QString ServidorVelca::motivo(Arbitro::Recusa recusa)
{
    switch (recusa) {
    case Arbitro::Recusa::SemMao: return QStringLiteral("nenhuma mão em jogo");
    case Arbitro::Recusa::ForaDaVez: return QStringLiteral("não é a vez desse jogador");
    case Arbitro::Recusa::NaoRecebida: return QStringLiteral("carta que ele não recebeu");
    case Arbitro::Recusa::JaJogada: return QStringLiteral("carta que ele já jogou");
    case Arbitro::Recusa::NaoSegueNaipe: return QStringLiteral("não seguiu o naipe e a renúncia não é permitida");
    case Arbitro::Recusa::Nenhuma: break;
    }
    return QString();
}

void ServidorVelca::setExpulsar(int assento, const QString &rotulo, bool habilitado)
{
    if (m_rotulos[assento] == rotulo && m_habilitados[assento] == habilitado)
        return;
    m_rotulos[assento] = rotulo;
    m_habilitados[assento] = habilitado;
    emit expulsarMudou(assento);
}
