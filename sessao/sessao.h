#pragma once

// One player's seat at the table, without a window: the connection to the table server, the reading
// of its commands, and the model of the game they drive (the hand, the trump and its holder, the
// trick on the table and its leader, whose turn it is, tricks played, card points, match totals,
// names, leadership, revoking, the previous trick). The player window shows it and turns clicks into
// its calls; the bot watches it and chooses cards. Both therefore always see the same game.
//
// Every change is announced by a signal, emitted in the order in which the game makes the changes,
// so a face that follows the signals shows each step as it happens. Seats are relative (1 this
// player, 2 the next, 3 the partner, 4 the previous one); own side is seats 1 and 3.

#include "protocol/enquadramento.h"
#include "protocol/envio.h"
#include "protocol/sondaconexao.h"
#include "protocol/extensao.h"
#include "regras/regras.h"

#include <QAbstractSocket>
#include <QList>
#include <QObject>
#include <QString>
#include <array>

class QLoggingCategory;
class QTcpSocket;
class TToken;

// Takes off leading and trailing characters whose code is 32 or lower (control characters
// included), and nothing else: the trimming of nicknames and chat lines.
QString apara(const QString &texto);

class Sessao : public QObject
{
    Q_OBJECT

public:
    // One position of the hand, 1..10 from left to right. A played card leaves its position empty
    // until the next deal; so does a card of a deal that was out of range.
    struct Posicao
    {
        regras::Carta carta;
        bool naMao = false;
    };
    using Mao = std::array<Posicao, 11>;   // index 0 unused

    struct Jogada
    {
        int assento = 0;
        regras::Carta carta;
    };
    // The plays of a hand that are kept: four players, ten cards each. A server that relays more
    // (plays with no deal, for instance) cannot grow the list without bound.
    static constexpr int limiteJogadas = 40;
    // The most one read takes from the socket; the rest waits in the kernel for the next turn of
    // the event loop. The server sends far less at once.
    static constexpr int leituraMaxima = 16 * 1024;

    // registro names the log category of the program that uses the session.
    explicit Sessao(const QLoggingCategory &(*registro)(), QObject *parent = nullptr);
    ~Sessao() override;

    // Connection. conecta starts a connection attempt; the outcome arrives as conectou or falhou.
    void conecta(const QString &endereco, quint16 porta,
                 QAbstractSocket::NetworkLayerProtocol protocolo = QAbstractSocket::AnyIPProtocol);
    // The server's address as given to conecta.
    QString servidor() const { return m_servidor; }
    // Closes at once; desconectou has been emitted when it returns.
    void fechaConexao();
    // Closes once what was sent has gone out.
    void desconecta();
    bool socketAtivo() const;
    bool conectado() const;
    QTcpSocket *socket() const { return m_socket; }
    // Takes a connection that is already open in place of the session's own socket, as if conecta
    // had just succeeded; the session owns it from then on. A fuzz target hands it a socket with no
    // descriptor behind it, so the reads, the sends and the closes all take their real paths.
    void assumeConexao(QTcpSocket *socket);
    // The unfinished tail held from the server's last reads.
    const Enquadramento &enquadramento() const { return m_enquadramento; }

    // The server's bytes, as they arrive: framed, then every whole command handled in order. The
    // socket's reads come through here; a test or a fuzz target may feed bytes without a socket.
    void recebe(const QByteArray &bytes);
    // Sends one message at once; nothing when not connected. A server that stops reading for
    // longer than the sending bound is a lost connection.
    void envia(const QString &texto);
    // Prefix for the log lines of this session (a bot's name, for instance).
    void setPrefixoRegistro(const QString &prefixo) { m_prefixo = prefixo; }

    // Who this player is: sent with NM when the server accepts the connection, the nickname as set
    // (the window sets it trimmed).
    void setApelido(const QString &apelido) { m_apelido = apelido; }
    QString apelido() const { return m_apelido; }
    void setDupla(int dupla) { m_dupla = dupla == 2 ? 2 : 1; }
    int dupla() const { return m_dupla; }

    // The model. Names and the table's cards are indexed by relative seat 1..4 (0 unused).
    const Mao &mao() const { return m_mao; }
    QList<regras::Carta> cartasNaMao() const;
    // The position that holds the card, 0 when the hand does not hold it.
    int posicaoDe(const regras::Carta &carta) const;
    bool temNaipe(int naipe) const;
    int trunfo() const { return m_trunfo; }
    regras::Carta cartaTrunfo() const { return m_cartaTrunfo; }
    int donoTrunfo() const { return m_donoTrunfo; }
    // The card each seat last put on the table; only the seats of the current trick count.
    const std::array<regras::Carta, 5> &cartasMesa() const { return m_mesa; }
    int saida() const { return m_saida; }
    int naMesa() const { return m_naMesa; }
    const std::array<regras::Carta, 5> &rodadaAnterior() const { return m_rodadaAnterior; }
    // Every play of the hand in order, the current trick included.
    const QList<Jogada> &jogadas() const { return m_jogadas; }
    int vez() const { return m_vez; }
    bool minhaVez() const { return m_minhaVez; }
    int vazasJogadas() const { return m_vazasJogadas; }
    int pontosDupla1() const { return m_pontosDupla1; }
    int pontosDupla2() const { return m_pontosDupla2; }
    int jogosDupla1() const { return m_jogosDupla1; }
    int jogosDupla2() const { return m_jogosDupla2; }
    int valorBase() const { return m_valorBase; }
    const std::array<QString, 5> &nomes() const { return m_nomes; }
    QString nome(int assento) const;
    bool lider() const { return m_lider; }
    bool renunciaPermitida() const { return m_renunciaPermitida; }
    // A hand is dealt and not yet scored.
    bool maoEmJogo() const { return m_maoEmJogo; }
    // The leader may ask for a deal: before the first hand after connecting, or once a hand is over.
    bool podeDistribuir() const { return m_vazasJogadas == -1 || m_vazasJogadas >= 10; }

    // Setters for loading a table state; each announces its change.
    void setMao(const Mao &mao);
    void setTrunfo(int naipe);
    void setCartaTrunfo(const regras::Carta &carta, int dono);
    void setMesa(const std::array<regras::Carta, 5> &cartas, int saida, int naMesa);
    void setRodadaAnterior(const std::array<regras::Carta, 5> &cartas);
    void setJogadas(const QList<Jogada> &jogadas) { m_jogadas = jogadas; }
    void setVazasJogadas(int vazas);
    void setPontos(int pontos1, int pontos2);
    void setJogos(int jogos1, int jogos2, int valorBase);
    void setNomes(const std::array<QString, 5> &nomes);
    void setRenunciaPermitida(bool permitida);
    void setMaoEmJogo(bool emJogo) { m_maoEmJogo = emJogo; }

    // The player's calls.
    // The follow-suit rule: sends the card at that hand position (with RE when it is a revoke that
    // is allowed) and takes it out of the hand; false, with nothing sent, when it may not be played.
    bool jogaCarta(int posicao);
    // Sends DS when a deal may be asked for; false otherwise.
    bool pedeDistribuicao();
    void acusaRenuncia(int assento);
    // A chat line as typed; nothing is sent when it is blank once trimmed.
    void enviaChat(const QString &texto);

    // The game's own steps, in the names the table uses for them.
    void colocaNomes(TToken &t);
    void jogadorDesconectou(int assento);
    void chat(TToken &t);
    void alguemJogou(TToken &t);
    void respostaRenuncia(TToken &t);
    void recebeCartas(const std::array<regras::Carta, 10> &cartas);
    void preparaTrunfo(int dono, int naipe, int valor);
    void agrupaTrunfos();
    void colocaCarta(int assento, const regras::Carta &carta);
    void fechaVaza();
    void encerraMao();
    void limpaMesa();
    void ehVezDo(int assento);
    void ehMinhaVez();
    void naoMinhaVez();
    void souLider(bool lider);

    // The rejoin extension. A session that announces it says so after its NM; a server that speaks
    // it answers and gives the seat a token, with which a connection that dropped in the middle of a
    // match takes the seat back (retorna) and receives the table as it is.
    void setAnunciaExtensao(bool anuncia) { m_anunciaExtensao = anuncia; }
    bool anunciaExtensao() const { return m_anunciaExtensao; }
    bool servidorFalaExtensao() const { return m_servidorFalaExtensao; }
    QString ficha() const { return m_ficha; }
    // A match is under way and the seat has a token: the server holds it if the connection drops.
    bool podeVoltar() const;
    // Connects and, once the server accepts, presents the token instead of a nickname.
    void retorna(const QString &endereco, quint16 porta, const QString &ficha);
    // Leaving on purpose: the server is told not to hold the seat, then the connection closes.
    void saiDeProposito();
    // Loads the state of the table a returning player receives.
    void carregaRetrato(const extensao::Retrato &r);

    // Socket events.
    void clienteConnect();
    void clienteRead();
    void clienteError(QAbstractSocket::SocketError erro);

signals:
    void conectou();
    // The seat was taken back: the model holds the table as the server has it.
    void retornou();
    // The server did not give the seat back (the token is unknown or the seat was freed).
    void retornoRecusado();
    // Names changed without a new match starting (a player's return, a substitute bot).
    void nomesTrocados();
    void desconectou();
    // An error closed the connection (or kept it from opening). A reset by the server arrives as
    // QAbstractSocket::NetworkError.
    void falhou(QAbstractSocket::SocketError erro, const QString &mensagem);
    void lotado();
    // The server sent more than the framing's bound without ending a command; the connection is
    // closed.
    void estourou();
    // A number field that is not a number; the rest of that read was dropped.
    void erroConversao(const QString &mensagem);

    void nomeColocado(int assento, const QString &nome);
    void nomesMudaram();
    void jogadorSaiu(int assento, const QString &nome);
    // A chat line: seat 0 is the server, whose text comes as received; any other seat's text has
    // its escaped quotes turned back into quotes.
    void chatRecebido(int assento, const QString &texto);

    void maoMudou();
    // A deal has been loaded, trump and all, and is about to be acknowledged.
    void maoRecebida();
    void trunfoMudou();
    void mesaLimpa();
    void cartaColocada(int assento, const regras::Carta &carta);
    // Emitted with the trick still on the table (saida and the cards are those of the trick).
    void vazaFechada(int vencedor);
    void pontosMudaram(int pontos1, int pontos2);
    // Game points to show, own side first: the final totals when a match has just ended.
    void totaisMudaram(int mostrado1, int mostrado2);
    void renunciaJulgada(int acusador, int acusado, bool correta);
    // Card points of the hand, own side first. The turn has ended by then (vezMudou(0)): nobody
    // plays again until the next deal.
    void maoEncerrada(int pontos1, int pontos2);
    // Final game points of a match, own side first.
    void partidaEncerrada(int jogos1, int jogos2);
    void vazasMudaram(int vazas);
    void vezMudou(int assento);
    void minhaVezMudou(bool minha);
    void liderMudou(bool lider);
    void renunciaPermitidaMudou(bool permitida);

private:
    void ligaSocket();
    void despacha(TToken &t);
    // A seat number; one outside 1..4 is logged and reads as 0.
    int lerAssento(TToken &t, const char *comando);
    void recebeDK(TToken &t);
    void respondeOK();
    bool despachaExtensao(const QString &comando, TToken &t);
    void estadoMudou(QAbstractSocket::SocketState estado);
    void fimDaLeitura();
    void ignora(const char *comando, const QString &motivo) const;
    void registra(const QString &texto) const;

    const QLoggingCategory &(*m_registro)();
    QString m_prefixo;
    QTcpSocket *m_socket;
    QString m_servidor;
    Enquadramento m_enquadramento;
    Envio m_envio;
    QAbstractSocket::SocketState m_estado = QAbstractSocket::UnconnectedState;
    SondaConexao m_sonda;        // tells a reset by the server from its orderly close
    int m_geracao = 0;           // counts connections, so a read never outlives its own

    QString m_apelido;
    int m_dupla = 1;

    Mao m_mao{};
    int m_trunfo = 0;
    regras::Carta m_cartaTrunfo;
    int m_donoTrunfo = 0;
    std::array<regras::Carta, 5> m_mesa{};
    int m_saida = 0;
    int m_naMesa = 0;
    std::array<regras::Carta, 5> m_rodadaAnterior{};
    QList<Jogada> m_jogadas;
    bool m_excessoJogadas = false;   // the plays past limiteJogadas have been logged
    int m_vez = 0;
    bool m_minhaVez = false;
    int m_vazasJogadas = 0;
    int m_pontosDupla1 = 0;
    int m_pontosDupla2 = 0;
    int m_jogosDupla1 = 0;
    int m_jogosDupla2 = 0;
    int m_valorBase = 1;
    std::array<QString, 5> m_nomes;
    bool m_lider = false;
    bool m_renunciaPermitida = false;
    bool m_maoEmJogo = false;

    bool m_anunciaExtensao = false;
    bool m_servidorFalaExtensao = false;
    QString m_ficha;
    QString m_fichaVolta;   // presented when the server accepts the connection being made
};
