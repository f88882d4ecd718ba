#pragma once

#include "protocol/enquadramento.h"
#include "server/arbitro.h"
#include "protocol/envio.h"
#include "protocol/sondaconexao.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QAbstractSocket>

#include <QElapsedTimer>

#include <array>
#include <functional>
#include <map>
#include <optional>

class GuardaAssentos;
class Substitutos;
class QTcpServer;
class QTimer;
class TToken;
namespace extensao { struct Retrato; }

// The table server without its window: the seat table, seating, the deal, the flow of a hand and
// the relays. Everything the console shows (log lines, the "Expulsar" items, which of "Iniciar"
// and "Desligar" is enabled, the level and revoke settings) is state of this object with a change
// signal, so the console window and a console-less mode share it. Arrays indexed by seat use
// 1..4; index 0 is unused.
class ServidorVelca : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 portaPadrao = 12336;

    // Bounds on what one peer may do. None of them is ever met by a player program in honest use;
    // each logs a line when it acts.
    // How long a connection may stay without a seat (no NM, or none that seated it) before it is
    // closed, so that idle connections cannot keep a table from starting.
    static constexpr int prazoSemAssentoPadraoMs = 30 * 1000;
    // The longest nickname stored (the player program's box takes 12 characters); longer ones are
    // cut to it.
    static constexpr int limiteApelido = 32;
    // Chat lines relayed per connection: a burst of rajadaChat lines, then linhasChatPorSegundo.
    // The rest is dropped.
    static constexpr int rajadaChat = 20;
    static constexpr int linhasChatPorSegundo = 5;
    // A burst of dropped lines, logged once, ends after this long without a dropped line.
    static constexpr int pausaFimRajadaMs = 1000;
    // Once connections have stopped closing for this long, the heap that served them is handed
    // back to the system: after a burst of connect/close cycles the allocator otherwise keeps the
    // freed memory, and a server that runs for weeks would sit above its idle footprint.
    static constexpr int quietudeAntesDeDevolverMs = 2000;
    // The most the server takes from one connection in one turn of its event loop; the rest waits
    // in the kernel, whose window then holds the sender back. Without it a peer that floods gets
    // everything the kernel buffered (tens of megabytes on loopback) handled in one go: the memory
    // to hold and read it, and every other player's plays waiting behind it. A whole hand of
    // honest traffic is a few kilobytes, and a command may span several reads.
    static constexpr qint64 leituraMaxima = 4 * 1024;
    // Bytes taken from one connection: a burst of rajadaBytes (the longest command at once), then
    // bytesPorSegundo, a hundred times what a whole table's worth of honest traffic needs. Past it
    // the server stops reading that connection until its allowance has grown again, with one log
    // line until the peer calms down; nothing is dropped, the kernel's window holds the peer back.
    // A flood then costs the server a small share of its time, whatever the peer's speed.
    static constexpr qint64 rajadaBytes = 64 * 1024;
    static constexpr qint64 bytesPorSegundo = 256 * 1024;

    explicit ServidorVelca(QObject *parent = nullptr);
    ~ServidorVelca() override;

    // Starts listening; false (and falhaEscuta) when the port cannot be bound. Port 0 picks a free
    // one, read it back with porta().
    bool inicia(quint16 porta = portaPadrao, const QHostAddress &endereco = QHostAddress::Any);
    void para();
    bool escutando() const;
    quint16 porta() const;

    int nivel() const { return m_nivel; }
    void setNivel(int nivel);
    bool renunciaPermitida() const { return m_renunciaPermitida; }
    void setRenunciaPermitida(bool permitida);

    // Replaces the clock as the deal's seed: deal request k after this call (from 0) seeds a
    // QRandomGenerator with semente + k, and random(n) is its bounded(n), so a run can be
    // repeated exactly. limpaSemente() restores the clock.
    void setSemente(quint32 semente);
    void limpaSemente();

    // What may wait to be sent to one connection before it is closed as lost (Envio::limiteFila
    // unless changed; tests and benchmarks lower it). Applies to connections accepted afterwards.
    void setLimiteFila(qint64 bytes) { m_limiteFila = bytes; }
    qint64 limiteFila() const { return m_limiteFila; }

    // The "Expulsar" item of each seat.
    QString rotuloExpulsar(int assento) const;
    bool expulsarHabilitado(int assento) const;

    // Read-only view of the seat table, for tests, bots and the console.
    int conectados() const { return m_conectados; }
    int distribuidor() const { return m_distribuidor; }
    int confirmacoes() const { return m_confirmacoes; }
    int primeiro() const { return m_primeiro; }
    bool ocupado(int assento) const;
    // Whether that seat has revoked in the current hand, from the cards it played.
    bool renunciou(int assento) const;
    QString nome(int assento) const;
    bool entradaVazia(int assento) const;
    bool entradaConectada(int assento) const;

    QString localIp() const;

    // The server's own account of the hand and of the match score, kept from the deal and the
    // plays it accepted.
    const Arbitro &arbitro() const { return m_arbitro; }
    // Seats held for players whose connection dropped mid-match (their tokens, grace period and
    // substitute bots): the console's and the headless mode's settings act on it.
    GuardaAssentos *guarda() const { return m_guarda; }
    Substitutos *substitutos() const { return m_substitutos; }
    // The name shown for a seat: a substitute bot plays under the absent player's name, marked.
    QString nomeExibido(int assento) const;
    // 0 never closes an unseated connection.
    void setPrazoSemAssento(int ms) { m_prazoSemAssentoMs = ms; }
    int prazoSemAssento() const { return m_prazoSemAssentoMs; }
    // The monotonic clock, in milliseconds, that paces the chat; tests replace it.
    void setRelogio(std::function<qint64()> relogio) { m_relogio = std::move(relogio); }
    // The addresses logged when the server starts, by default those of the machine's interfaces;
    // a fuzzer, which starts a server for every input, replaces the lookup.
    void setEnderecosLocais(std::function<QString()> enderecos) { m_enderecosLocais = std::move(enderecos); }

    // Takes a connection as if the listening socket had just accepted it. The server's own accept
    // calls this; a test or a fuzzer may hand it a socket of its own making.
    void acolhe(QAbstractSocket *c);

public slots:
    void Inicia1Click();
    void Desconecta1Click();
    void distBtClick();
    void expulsa(int assento);
    void jog1chClick() { expulsa(1); }
    void jog2chClick() { expulsa(2); }
    void jog3chClick() { expulsa(3); }
    void jog4chClick() { expulsa(4); }
    void acusarRenuncia(int acusador, int acusado);

signals:
    void log(const QString &linha);
    void falhaEscuta(const QString &erro);
    void escutaMudou(bool escutando);
    void expulsarMudou(int assento);
    void nivelMudou(int nivel);
    void renunciaPermitidaMudou(bool permitida);
    // A hand has been scored, by its tenth trick or by a verdict; arbitro() holds all of it.
    void maoEncerrada();
    // A held seat has been empty long enough for a bot to play in it: it rejoins with the token.
    void substitutoPedido(int assento, const QString &nome, const QString &ficha);
    // The substitute of that seat must leave: the player is back, or the seat was freed.
    void substitutoDispensado(int assento);

private:
    // An entry of the seat table. An entry stays "not empty" after its connection closed unseated,
    // so that seating treats the seat as taken until an accept reuses it; the QPointer turns null
    // when Qt deletes the socket, so such an entry is simply "not connected".
    struct Entrada
    {
        QPointer<QAbstractSocket> conexao;
        bool temConexao = false;
    };

    // What the server keeps for every open connection, seated or not. It goes when the connection
    // goes.
    struct Conexao
    {
        Enquadramento quadro;
        SondaConexao sonda;
        QTimer *prazo = nullptr;   // a child of the socket
        double fichasChat = rajadaChat;
        qint64 ultimoChatMs = 0;
        bool chatContido = false;  // lines are being dropped; logged once per burst
        qint64 ultimoDescarteMs = 0;  // when the last chat line was dropped
        double fichasBytes = rajadaBytes;
        qint64 ultimaLeituraMs = 0;
        bool leituraContida = false;   // reading has been held back; logged once until calm
        QTimer *retomada = nullptr;    // a child of the socket: reads again once allowed
    };

    void servidorListen();
    void servidorAccept(QAbstractSocket *c);
    void servidorClientDisconnect(QAbstractSocket *socket);
    void servidorClientError(QAbstractSocket *socket, QAbstractSocket::SocketError erro);
    void servidorClientRead(QAbstractSocket *socket);
    void fimDaConexao(QAbstractSocket *socket);
    void esquece(QAbstractSocket *socket);
    int entradaLivre() const;
    bool recolheEncerradas(const QAbstractSocket *novo);
    void liberaAssento(const QAbstractSocket *socket);
    void esvaziaAssento(int i);

    void trataBloco(QAbstractSocket *socket, const QByteArray &bloco);
    void senta(int &s, TToken &t);
    void confirma(int s);
    bool chatLiberado(QAbstractSocket *socket, int s);
    bool leituraLiberada(QAbstractSocket *socket, Conexao &c);
    void semAssentoDemais(QAbstractSocket *socket);
    bool relayJogada(int s, TToken &t);
    void relayChat(int s, TToken &t);
    void acusa(int s, TToken &t);

    // The rejoin extension (servidorretorno.cpp).
    bool trataExtensao(QAbstractSocket *socket, int &s, const QString &comando, TToken &t);
    void volta(QAbstractSocket *socket, int &s, TToken &t);
    void fichaAoSentar(int s);
    bool seguraAssento(int i);
    void fimDoPrazo(int i);
    void chamaSubstituto(int i);
    void dispensaSubstituto(int i);
    bool partidaEmCurso() const;
    extensao::Retrato retratoPara(int s) const;
    void avisa(const QString &texto);
    void enviaNomeExtensao(int assento);

    int slotDe(const QAbstractSocket *socket) const;
    bool vazia(int i) const { return !m_jogadores[i].temConexao; }
    bool conectada(int i) const;
    void envia(int i, const QString &texto);
    void envia(QAbstractSocket *socket, const QString &texto);
    // Bytes already in the wire's encoding.
    void enviaBytes(int i, const QByteArray &bytes);
    void enviaBytes(QAbstractSocket *socket, const QByteArray &bytes);
    void descarregaEnvios();
    void filaEstourou(QAbstractSocket *socket);

    // While one lives, what is sent to each connection is held and leaves in one write when the
    // outermost one ends: one incoming read (or one console action) makes one write per peer.
    struct Lote
    {
        explicit Lote(ServidorVelca *s) : servidor(s) { ++servidor->m_lotes; }
        ~Lote() { if (--servidor->m_lotes == 0) servidor->descarregaEnvios(); }
        Lote(const Lote &) = delete;
        Lote &operator=(const Lote &) = delete;
        ServidorVelca *servidor;
    };
    QString quem(int s) const;
    QString quemJoga(int s) const;
    static QString nomeCarta(regras::Carta c);
    static QString motivo(Arbitro::Recusa recusa);
    void setExpulsar(int assento, const QString &rotulo, bool habilitado);

    QTcpServer *m_servidor;
    GuardaAssentos *m_guarda;
    std::map<QAbstractSocket *, Conexao> m_quadros;   // every open connection, seated or not
    Substitutos *m_substitutos;
    std::map<QAbstractSocket *, Envio> m_envios;            // the same connections' sending side
    QTimer *m_devolveMemoria;
    int m_lotes = 0;
    qint64 m_limiteFila = Envio::limiteFila;

    std::array<Entrada, 5> m_jogadores;
    std::array<QString, 5> m_nomes;
    std::array<bool, 5> m_ocupado {};
    int m_conectados = 0;
    int m_distribuidor = 0;
    int m_confirmacoes = 0;
    int m_primeiro = 0;
    Arbitro m_arbitro;
    int m_nivel = 3;
    bool m_renunciaPermitida = false;

    quint16 m_portaPedida = portaPadrao;
    QHostAddress m_endereco = QHostAddress(QHostAddress::Any);

    QRandomGenerator m_gerador;
    std::optional<quint32> m_semente;
    quint32 m_pedidos = 0;

    int m_prazoSemAssentoMs = prazoSemAssentoPadraoMs;
    QElapsedTimer m_desdeInicio;
    std::function<qint64()> m_relogio;
    std::function<QString()> m_enderecosLocais;

    std::array<QString, 5> m_rotulos;
    std::array<bool, 5> m_habilitados {};
};
