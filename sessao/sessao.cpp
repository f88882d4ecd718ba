/*
 * Drives one client's connection to a card table. It opens or adopts a TCP socket, reads it
 * unbuffered, cuts the bytes into whole commands with the framing object, and dispatches each
 * keyword to a handler. The handlers update the local model of hand, table, names and scores and
 * emit a signal for each change. Outgoing plays, chat and acknowledgements go through the Envio
 * queue, and a send it refuses closes the connection. A generation counter rises whenever the
 * connection closes, so a dispatch loop stops once its connection is gone. Seats are 1..4 and hand
 * positions 1..10, with index 0 unused; seat 1 is this player.
 */
#include "sessao.h"

#include "protocol/assentos.h"
#include "protocol/cp1252.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"

#include <QLoggingCategory>
#include <QTcpSocket>

using regras::Carta;

namespace {

// A card is valid only when both its suit and its value pass the rules' checks.
bool cartaValida(const Carta &c)
{
    return regras::naipeValido(c.naipe) && regras::valorValido(c.valor);
}

} // namespace

// Trims from both ends every character whose code is 32 or lower, which covers spaces and control
// characters; text made only of these becomes empty. Example: "\t hi \n" gives "hi".
QString apara(const QString &texto)
{
    int inicio = 0;
    int fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// registro is a logging-category function; the first socket is created here as a child of the
// session.
Sessao::Sessao(const QLoggingCategory &(*registro)(), QObject *parent)
    : QObject(parent)
    , m_registro(registro)
    , m_socket(new QTcpSocket(this))
{
    ligaSocket();
}

void Sessao::ligaSocket()
{
    m_socket->setObjectName(QStringLiteral("cliente"));
    connect(m_socket, &QAbstractSocket::stateChanged, this, &Sessao::estadoMudou);
    connect(m_socket, &QAbstractSocket::connected, this, &Sessao::clienteConnect);
    connect(m_socket, &QAbstractSocket::readyRead, this, &Sessao::clienteRead);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &Sessao::clienteError);
}

// Swaps in a socket opened elsewhere: the old one is aborted, cut off and deleted, and the new one
// is adopted as a child. Framing and the send queue restart for it. If it is already connected,
// the connect handling runs at once, because its connected() signal has already passed.
void Sessao::assumeConexao(QTcpSocket *socket)
{
    fechaConexao();
    // The old socket's signals are cut before deletion, so none of them reaches this session while
    // it is destroyed.
    m_socket->disconnect(this);
    delete m_socket;
    m_socket = socket;
    m_socket->setParent(this);
    ligaSocket();
    m_enquadramento.limpa();
    m_envio = Envio(m_socket);
    // The cached state is seeded from the new socket, so estadoMudou compares against its real
    // state.
    m_estado = m_socket->state();
    if (m_estado == QAbstractSocket::ConnectedState)
        clienteConnect();
}

Sessao::~Sessao()
{
    // The socket is a child and is destroyed after this body, so its signals are cut first to stop
    // it calling back into a half-destroyed session.
    m_socket->disconnect(this);
}

void Sessao::registra(const QString &texto) const
{
    if (m_prefixo.isEmpty())
        qCWarning(m_registro, "%s", qUtf8Printable(texto));
    else
        qCWarning(m_registro, "%s: %s", qUtf8Printable(m_prefixo), qUtf8Printable(texto));
}

void Sessao::ignora(const char *comando, const QString &motivo) const
{
    registra(QStringLiteral("%1 ignorado: %2").arg(QLatin1String(comando), motivo));
}

// Connection

void Sessao::conecta(const QString &endereco, quint16 porta, QAbstractSocket::NetworkLayerProtocol protocolo)
{
    // The return token, the extension flag and the seat token all belong to the previous
    // connection. retorna sets m_fichaVolta again after this call.
    m_fichaVolta.clear();
    m_servidorFalaExtensao = false;
    m_ficha.clear();
    m_enquadramento.limpa();
    m_envio = Envio(m_socket);   // a new connection starts with nothing queued
    m_servidor = endereco;
    // Unbuffered: each read takes what has arrived straight from the kernel (see clienteRead).
    m_socket->connectToHost(endereco, porta, QIODevice::ReadWrite | QIODevice::Unbuffered, protocolo);
}

void Sessao::fechaConexao()
{
    // Whatever is left of the read being handled belongs to the closed connection.
    ++m_geracao;
    // The generation rises before abort(), so a dispatch loop in progress stops even if no state
    // change follows.
    m_socket->abort();
    // abort() reports the closing through stateChanged at once; make sure it ran.
    if (m_estado != QAbstractSocket::UnconnectedState)
        estadoMudou(QAbstractSocket::UnconnectedState);
}

void Sessao::desconecta()
{
    m_socket->disconnectFromHost();
}

// Host lookup and connecting count as active as well as connected, so an attempt still under way
// can be closed.
bool Sessao::socketAtivo() const
{
    const auto e = m_socket->state();
    return e == QAbstractSocket::HostLookupState || e == QAbstractSocket::ConnectingState
        || e == QAbstractSocket::ConnectedState;
}

bool Sessao::conectado() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void Sessao::estadoMudou(QAbstractSocket::SocketState estado)
{
    const auto anterior = m_estado;
    m_estado = estado;
    // Only the move into the unconnected state emits desconectou. The forced calls from
    // fechaConexao and fimDaLeitura therefore never report the same close twice.
    if (estado == QAbstractSocket::UnconnectedState && anterior != QAbstractSocket::UnconnectedState) {
        m_sonda.solta();
        ++m_geracao;
        emit desconectou();
    }
}

void Sessao::clienteConnect()
{
    // Plays and acknowledgements are tiny and should not wait to be coalesced.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The probe is tied to this connection's descriptor; clienteError asks it whether a remote
    // close was really a reset.
    m_sonda = SondaConexao(m_socket->socketDescriptor());
    // -1 marks a connection with no hand dealt yet; recebeDK sets it to 0.
    m_vazasJogadas = -1;
    m_maoEmJogo = false;
    emit vazasMudaram(m_vazasJogadas);
    emit conectou();
}

void Sessao::clienteError(QAbstractSocket::SocketError erro)
{
    // The server closing the connection is an ordinary disconnection, reported by stateChanged;
    // a reset is a lost connection.
    if (erro == QAbstractSocket::RemoteHostClosedError && !m_sonda.reiniciada())
        return;
    QString mensagem = m_socket->errorString();
    if (erro == QAbstractSocket::RemoteHostClosedError) {
        // A reset is reported as NetworkError with its own message, so listeners treat it as a
        // lost connection.
        erro = QAbstractSocket::NetworkError;
        mensagem = QStringLiteral("Conexão reiniciada pelo servidor");
    }
    registra(QStringLiteral("conexão perdida: ") + mensagem);
    // The connection is closed before falhou is emitted, so desconectou has already fired and
    // falhou's handlers find the session unconnected.
    fechaConexao();
    emit falhou(erro, mensagem);
}

// An unbuffered read is one system call, where a buffered socket first asks the kernel how much
// is waiting. What does not fit stays in the kernel, and the notifier calls again. Such a socket
// tells the end of its connection only to the read that meets it, and emits none of its signals
// for it: fimDaLeitura reports it as they would.
void Sessao::clienteRead()
{
    // Once closing, what arrives belongs to a connection this side is leaving.
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    // One read takes at most leituraMaxima bytes into this stack buffer.
    char lidos[leituraMaxima];
    const qint64 n = m_socket->read(lidos, leituraMaxima);
    // A negative count means the connection ended or failed; zero bytes is ignored.
    if (n < 0)
        fimDaLeitura();
    else if (n > 0)
        recebe(QByteArray(lidos, int(n)));
}

void Sessao::fimDaLeitura()
{
    // clienteError decides between a reset and an ordinary close. The state is then forced to
    // unconnected, which emits desconectou at most once.
    clienteError(m_socket->error());
    if (m_estado != QAbstractSocket::UnconnectedState)
        estadoMudou(QAbstractSocket::UnconnectedState);
}

void Sessao::envia(const QString &texto)
{
    // When Envio refuses the bytes, the server is taken as not reading, and the connection is
    // closed.
    if (!m_envio.envia(paraWire(texto))) {
        registra(QStringLiteral("o servidor não lê o que é enviado; conexão encerrada."));
        fechaConexao();
    }
}

// Reading the server's commands

void Sessao::recebe(const QByteArray &bytes)
{
    // The generation is captured before dispatch. A command that closes the connection, such as FL
    // or a failed send, raises it and ends the loop.
    const int geracao = m_geracao;
    // Only complete commands come back; a trailing partial command stays buffered for the next
    // read.
    const QByteArray inteiros = m_enquadramento.acrescenta(bytes);
    if (!inteiros.isEmpty()) {
        TToken t;
        t.SetText(deWire(inteiros));
        try {
            while (t.HasMore && geracao == m_geracao)
                despacha(t);
        } catch (const ErroConversao &e) {
            registra(e.mensagem() + QStringLiteral("; o resto da leitura foi descartado"));
            emit erroConversao(e.mensagem());
        }
    }
    // Overflow closes the connection only if the commands just dispatched left it open.
    if (m_enquadramento.estourou() && geracao == m_geracao) {
        registra(QStringLiteral("comando sem fim de mais de %1 bytes; conexão fechada").arg(Enquadramento::limite));
        m_enquadramento.limpa();
        fechaConexao();
        emit estourou();
    }
}

// Handles one command per call. Extension keywords are tried first and then the base ones, and an
// unknown keyword reaches no handler.
void Sessao::despacha(TToken &t)
{
    const QString c = t.NextToken();
    if (despachaExtensao(c, t))
        return;
    if (c == QLatin1String("OK")) {
        respondeOK();
    } else if (c == QLatin1String("FL")) {
        emit lotado();
        // lotado is emitted before the connection is closed.
        fechaConexao();
    } else if (c == QLatin1String("DK")) {
        recebeDK(t);
    } else if (c == QLatin1String("NM")) {
        colocaNomes(t);
    } else if (c == QLatin1String("IN")) {
        // lerAssento returns 0 for a seat outside 1..4, which this if skips.
        if (const int assento = lerAssento(t, "IN"))
            ehVezDo(assento);
    } else if (c == QLatin1String("SN")) {
        alguemJogou(t);
    } else if (c == QLatin1String("CH")) {
        chat(t);
    } else if (c == QLatin1String("LI")) {
        souLider(true);
    } else if (c == QLatin1String("RE")) {
        setRenunciaPermitida(true);
    } else if (c == QLatin1String("RR")) {
        respostaRenuncia(t);
    } else if (c == QLatin1String("FC")) {
        if (const int assento = lerAssento(t, "FC"))
            jogadorDesconectou(assento);
    }
}

int Sessao::lerAssento(TToken &t, const char *comando)
{
    const int assento = lerInteiro(t);
    if (assentoValido(assento))
        return assento;
    ignora(comando, QStringLiteral("assento %1").arg(assento));
    return 0;
}

void Sessao::respondeOK()
{
    // Answering the server's OK clears this player's turn. On a rejoin, the return token goes out
    // instead of the name. Otherwise the message is NM, the quoted nickname, the team number and
    // ";", with the extension announcement appended when enabled.
    naoMinhaVez();
    if (!m_fichaVolta.isEmpty()) {
        envia(extensao::textoVolta(m_fichaVolta));
        return;
    }
    envia(QStringLiteral("NM ") + textoCitado(m_apelido) + QLatin1Char(' ') + QString::number(m_dupla)
          + QLatin1Char(';') + (m_anunciaExtensao ? extensao::textoAnuncio() : QString()));
}

void Sessao::recebeDK(TToken &t)
{
    // All 23 numbers are read before anything changes: a malformed one leaves the table as it was.
    int n[23];
    // The 23 numbers are 10 cards as suit and value pairs in n[0..19], then the trump's owner,
    // suit and value in n[20..22]. Example: the third card is n[4], n[5].
    for (int &x : n)
        x = lerInteiro(t);
    std::array<Carta, 10> cartas;
    for (int i = 0; i < 10; ++i)
        cartas[i] = {n[2 * i], n[2 * i + 1]};
    recebeCartas(cartas);
    // The turn is cleared on a new deal until a play or the server assigns it.
    ehVezDo(0);
    setRenunciaPermitida(false);
    m_vazasJogadas = 0;
    m_naMesa = 0;
    m_saida = 0;
    m_pontosDupla1 = 0;
    m_pontosDupla2 = 0;
    m_jogadas.clear();
    m_excessoJogadas = false;
    m_maoEmJogo = true;
    emit vazasMudaram(m_vazasJogadas);
    emit pontosMudaram(0, 0);
    preparaTrunfo(n[20], n[21], n[22]);
    agrupaTrunfos();
    emit maoRecebida();
    // A bad card or trump does not hold the table up: the deal is acknowledged all the same.
    envia(QStringLiteral("OK;"));
    // Leadership is cleared after the deal is acknowledged; a later LI sets it again.
    souLider(false);
}

void Sessao::recebeCartas(const std::array<Carta, 10> &cartas)
{
    // limpaMesa saves the current table as the previous round before the new hand arrives.
    limpaMesa();
    Mao nova{};
    for (int i = 1; i <= 10; ++i) {
        const Carta &c = cartas[i - 1];
        // A card is compared only with positions already accepted. An invalid or repeated card
        // leaves its position empty, so the hand can hold fewer than 10 cards. Example: a second
        // copy of the card at position 2, dealt at position 4, leaves position 4 empty.
        bool repetida = false;
        for (int k = 1; k < i; ++k)
            repetida = repetida || (nova[k].naMao && nova[k].carta == c);
        if (cartaValida(c) && !repetida)
            nova[i] = {c, true};
        else
            registra(QStringLiteral("carta inválida na distribuição: %1 %2").arg(c.naipe).arg(c.valor));
    }
    m_mao = nova;
    emit maoMudou();
}

void Sessao::preparaTrunfo(int dono, int naipe, int valor)
{
    if (!assentoValido(dono)) {
        registra(QStringLiteral("dono do trunfo fora de 1..4: %1").arg(dono));
        // A bad owner is stored as 0, while a valid trump card is still kept.
        dono = 0;
    }
    const Carta c{naipe, valor};
    if (cartaValida(c)) {
        m_trunfo = naipe;
        m_cartaTrunfo = c;
    } else {
        registra(QStringLiteral("trunfo inválido: %1 %2; mão sem trunfo").arg(naipe).arg(valor));
        m_trunfo = 0;
        m_cartaTrunfo = Carta{};
    }
    m_donoTrunfo = dono;
    emit trunfoMudou();
}

void Sessao::agrupaTrunfos()
{
    // Without a valid trump suit, the hand stays in dealt order.
    if (!regras::naipeValido(m_trunfo))
        return;
    std::array<Carta, 10> cartas;
    for (int i = 0; i < 10; ++i)
        cartas[i] = m_mao[i + 1].naMao ? m_mao[i + 1].carta : Carta{};
    regras::agrupaTrunfos(cartas, m_trunfo);
    for (int i = 0; i < 10; ++i)
        m_mao[i + 1] = {cartas[i], cartaValida(cartas[i])};
    emit maoMudou();
}

void Sessao::colocaNomes(TToken &t)
{
    // The flag is reset so the loop ends at this command's end. All pairs are collected first, and
    // a single bad seat rejects the whole list before any name changes.
    t.EndOfCommand = false;
    QList<QPair<int, QString>> pares;
    do {
        const int assento = lerInteiro(t);
        pares.append({assento, t.NextToken()});
    } while (!t.EndOfCommand && t.HasMore);
    for (const auto &p : pares) {
        if (!assentoValido(p.first)) {
            ignora("NM", QStringLiteral("assento %1").arg(p.first));
            return;
        }
    }
    for (const auto &[assento, nome] : pares) {
        m_nomes[assento] = nome;
        emit nomeColocado(assento, nome);
    }
    // Every name list starts a new match.
    m_jogosDupla1 = 0;
    m_jogosDupla2 = 0;
    // The base value goes back to 1 along with the games for a new match.
    m_valorBase = 1;
    emit totaisMudaram(0, 0);
    emit nomesMudaram();
}

void Sessao::jogadorDesconectou(int assento)
{
    // An invalid seat or a seat with no name emits nothing, so a repeated FC for one seat is
    // reported once.
    if (!assentoValido(assento) || m_nomes[assento].isEmpty())
        return;
    const QString nome = m_nomes[assento];
    m_nomes[assento].clear();
    emit jogadorSaiu(assento, nome);
    emit nomesMudaram();
}

void Sessao::chat(TToken &t)
{
    const int assento = lerInteiro(t);
    QString texto = t.NextToken();
    // Seat 0's text is passed on as received. For seats 1..4, each \" is turned back into a plain
    // quote, undoing enviaChat's escaping.
    if (assento == 0) {
        emit chatRecebido(0, texto);
    } else if (assentoValido(assento)) {
        texto.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        emit chatRecebido(assento, texto);
    } else {
        ignora("CH", QStringLiteral("assento %1").arg(assento));
    }
}

void Sessao::alguemJogou(TToken &t)
{
    const int assento = lerInteiro(t);
    const int naipe = lerInteiro(t);
    const int valor = lerInteiro(t);
    // An invalid seat or card is logged and leaves the table untouched.
    if (!assentoValido(assento) || !cartaValida({naipe, valor})) {
        ignora("SN", QStringLiteral("%1 %2 %3").arg(assento).arg(naipe).arg(valor));
        return;
    }
    colocaCarta(assento, {naipe, valor});
}

void Sessao::respostaRenuncia(TToken &t)
{
    const int acusador = lerInteiro(t);
    const int acusado = lerInteiro(t);
    const int veredito = lerInteiro(t);
    if (!assentoValido(acusador) || !assentoValido(acusado)) {
        ignora("RR", QStringLiteral("assentos %1 %2").arg(acusador).arg(acusado));
        return;
    }
    if (!m_maoEmJogo) {
        // A hand is scored once: a verdict after its end (or before any deal) changes nothing.
        registra(QStringLiteral("veredito de renúncia fora de uma mão em jogo ignorado"));
        return;
    }
    // Seats 2 and 4 are the other team. paraNos is true when verdict 1 falls on an opponent, or
    // any other verdict on our own team. Example: accused 3, verdict 0: adversario is false and
    // false == false, so team 1 gets 120.
    const bool adversario = acusado == 2 || acusado == 4;
    const bool paraNos = (veredito == 1) == adversario;
    // The hand's points are replaced outright with 120 to one side and 0 to the other, and then
    // the hand is scored.
    m_pontosDupla1 = paraNos ? 120 : 0;
    m_pontosDupla2 = paraNos ? 0 : 120;
    emit pontosMudaram(m_pontosDupla1, m_pontosDupla2);
    emit renunciaJulgada(acusador, acusado, veredito == 1);
    encerraMao();
}

// The table

void Sessao::limpaMesa()
{
    // The current cards are copied as the previous round; m_mesa keeps them until new plays
    // overwrite each seat.
    m_rodadaAnterior = m_mesa;
    emit mesaLimpa();
}

void Sessao::colocaCarta(int assento, const Carta &carta)
{
    if (!assentoValido(assento))
        return;
    // The first card of a trick clears the shown table.
    if (m_naMesa == 0)
        limpaMesa();
    m_mesa[assento] = carta;
    // The seat of the trick's first card becomes its leader.
    if (++m_naMesa == 1)
        m_saida = assento;
    // At most limiteJogadas plays are recorded per hand, and the overflow is logged once.
    if (m_jogadas.size() < limiteJogadas) {
        m_jogadas.append({assento, carta});
    } else if (!m_excessoJogadas) {
        m_excessoJogadas = true;
        registra(QStringLiteral("mais de %1 jogadas numa mão; as seguintes não são guardadas").arg(limiteJogadas));
    }
    if (assento == 1) {
        // The relay of this player's own play: the card has left the hand, whoever sent it.
        if (const int p = posicaoDe(carta)) {
            m_mao[p].naMao = false;
            emit maoMudou();
        }
    }
    emit cartaColocada(assento, carta);
    // The fourth card closes the trick. Otherwise the turn passes to the neighbouring seat, but
    // only while a hand is in play.
    if (m_naMesa >= 4)
        fechaVaza();
    else if (m_maoEmJogo)
        ehVezDo(regras::vizinho(assento, 1));
}

void Sessao::fechaVaza()
{
    const int vencedor = regras::vencedorVaza(m_mesa, m_saida, m_trunfo);
    const int pontos = regras::pontosVaza(m_mesa);
    // Seats 1 and 3 form team 1; every other winner counts for team 2.
    if (vencedor == 1 || vencedor == 3)
        m_pontosDupla1 += pontos;
    else
        m_pontosDupla2 += pontos;
    emit vazaFechada(vencedor);
    emit pontosMudaram(m_pontosDupla1, m_pontosDupla2);
    // Plays that still come in after a verdict are counted, but give nobody the turn.
    if (m_maoEmJogo)
        ehVezDo(vencedor);
    m_naMesa = 0;
    m_saida = 0;
    // Example: closing the tenth trick raises the count to 10 and scores the hand.
    emit vazasMudaram(++m_vazasJogadas);
    if (m_vazasJogadas == 10)
        encerraMao();
}

void Sessao::encerraMao()
{
    // pontuaMao turns the hand's points into match games and a new base value; the totals shown
    // are its mostrado values, which need not equal the stored games.
    const regras::Placar p = regras::pontuaMao(m_pontosDupla1, m_pontosDupla2, m_jogosDupla1, m_jogosDupla2,
                                               m_valorBase);
    m_jogosDupla1 = p.jogos1;
    m_jogosDupla2 = p.jogos2;
    m_valorBase = p.valorBase;
    // The trick count is set to 10 even when a verdict ended the hand early.
    m_vazasJogadas = 10;
    m_maoEmJogo = false;
    emit vazasMudaram(m_vazasJogadas);
    // The hand is over, however it ended: the winner of the last trick leads nothing more, and
    // nobody plays until the next deal.
    ehVezDo(0);
    emit maoEncerrada(m_pontosDupla1, m_pontosDupla2);
    emit totaisMudaram(p.mostrado1, p.mostrado2);
    if (p.fimDePartida)
        emit partidaEncerrada(p.mostrado1, p.mostrado2);
}

void Sessao::ehVezDo(int assento)
{
    // Any seat outside 1..4 becomes 0, meaning nobody has the turn.
    m_vez = assentoValido(assento) ? assento : 0;
    emit vezMudou(m_vez);
    if (m_vez == 1)
        ehMinhaVez();
    else
        naoMinhaVez();
}

void Sessao::ehMinhaVez()
{
    m_minhaVez = true;
    emit minhaVezMudou(true);
}

void Sessao::naoMinhaVez()
{
    m_minhaVez = false;
    emit minhaVezMudou(false);
}

void Sessao::souLider(bool lider)
{
    m_lider = lider;
    emit liderMudou(lider);
}

// The hand

QList<Carta> Sessao::cartasNaMao() const
{
    QList<Carta> r;
    r.reserve(10);
    for (int i = 1; i <= 10; ++i)
        if (m_mao[i].naMao)
            r.append(m_mao[i].carta);
    return r;
}

// Returns the first position 1..10 holding the card, or 0 when it is not in the hand.
int Sessao::posicaoDe(const Carta &carta) const
{
    for (int i = 1; i <= 10; ++i)
        if (m_mao[i].naMao && m_mao[i].carta == carta)
            return i;
    return 0;
}

bool Sessao::temNaipe(int naipe) const
{
    for (int i = 1; i <= 10; ++i)
        if (m_mao[i].naMao && m_mao[i].carta.naipe == naipe)
            return true;
    return false;
}

QString Sessao::nome(int assento) const
{
    return assentoValido(assento) ? m_nomes[assento] : QString();
}

// The player's calls

bool Sessao::jogaCarta(int posicao)
{
    // Positions outside 1..10 and cards already played are refused without sending anything.
    if (posicao < 1 || posicao > 10 || !m_mao[posicao].naMao)
        return false;
    const Carta c = m_mao[posicao].carta;
    // The lead suit is 0 on an empty table, and temSaida is true only when the hand holds the lead
    // suit.
    const int naipeSaida = m_naMesa == 0 ? 0 : m_mesa[m_saida].naipe;
    const bool temSaida = m_naMesa != 0 && temNaipe(naipeSaida);
    const QString jogada = QStringLiteral("SN ") + QString::number(c.naipe) + QLatin1Char(' ')
                           + QString::number(c.valor) + QLatin1Char(';');
    // A play that follows suit is sent alone. One that does not is sent only while renúncia is
    // allowed, followed by RE;. Otherwise nothing is sent and the call returns false.
    if (regras::seguePossivel(c.naipe, naipeSaida, temSaida))
        envia(jogada);
    else if (m_renunciaPermitida)
        envia(jogada + QStringLiteral("RE;"));
    else
        return false;
    // The card leaves the hand at once, so the server's relay of this play finds nothing left to
    // remove.
    m_mao[posicao].naMao = false;
    emit maoMudou();
    return true;
}

bool Sessao::pedeDistribuicao()
{
    if (!podeDistribuir())
        return false;
    envia(QStringLiteral("DS;"));
    return true;
}

void Sessao::acusaRenuncia(int assento)
{
    envia(QStringLiteral("AR %1;").arg(assento));
}

void Sessao::enviaChat(const QString &texto)
{
    // A message made only of blanks is not sent. Otherwise the text goes out untrimmed, with each
    // quote escaped as \".
    if (apara(texto).isEmpty())
        return;
    QString escapado = texto;
    escapado.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    envia(QStringLiteral("CH ") + textoCitado(escapado) + QLatin1Char(';'));
}

// Setters

void Sessao::setMao(const Mao &mao)
{
    m_mao = mao;
    // Positions holding an invalid card are marked as not in the hand, and slot 0 is cleared.
    for (int i = 1; i <= 10; ++i)
        m_mao[i].naMao = m_mao[i].naMao && cartaValida(m_mao[i].carta);
    m_mao[0] = Posicao{};
    emit maoMudou();
}

void Sessao::setTrunfo(int naipe)
{
    m_trunfo = naipe;
    emit trunfoMudou();
}

void Sessao::setCartaTrunfo(const Carta &carta, int dono)
{
    m_cartaTrunfo = cartaValida(carta) ? carta : Carta{};
    // The trump suit follows the stored card, so an invalid card also resets the suit.
    m_trunfo = m_cartaTrunfo.naipe;
    m_donoTrunfo = assentoValido(dono) ? dono : 0;
    emit trunfoMudou();
}

void Sessao::setMesa(const std::array<Carta, 5> &cartas, int saida, int naMesa)
{
    // Kept to the table's invariant: 0..3 cards, and a leader exactly when there is a card.
    m_mesa = cartas;
    m_mesa[0] = Carta{};
    // Example: 2 cards led by seat 3 are kept, but a count of 4 or a leader of 0 gives an empty
    // table with no leader.
    m_naMesa = naMesa >= 1 && naMesa <= 3 && assentoValido(saida) ? naMesa : 0;
    m_saida = m_naMesa ? saida : 0;
}

void Sessao::setRodadaAnterior(const std::array<Carta, 5> &cartas)
{
    m_rodadaAnterior = cartas;
}

void Sessao::setVazasJogadas(int vazas)
{
    m_vazasJogadas = vazas;
    emit vazasMudaram(vazas);
}

void Sessao::setPontos(int pontos1, int pontos2)
{
    m_pontosDupla1 = pontos1;
    m_pontosDupla2 = pontos2;
    emit pontosMudaram(pontos1, pontos2);
}

void Sessao::setJogos(int jogos1, int jogos2, int valorBase)
{
    m_jogosDupla1 = jogos1;
    m_jogosDupla2 = jogos2;
    // No signal is emitted here; carregaRetrato emits totaisMudaram itself.
    m_valorBase = valorBase;
}

void Sessao::setNomes(const std::array<QString, 5> &nomes)
{
    m_nomes = nomes;
    m_nomes[0].clear();
    emit nomesMudaram();
}

void Sessao::setRenunciaPermitida(bool permitida)
{
    m_renunciaPermitida = permitida;
    emit renunciaPermitidaMudou(permitida);
}

// The rejoin extension

bool Sessao::podeVoltar() const
{
    // A match is under way while a hand is in play, either team has a game, or the base value is
    // 2. Rejoining also needs the extension and a seat token.
    const bool partida = m_maoEmJogo || m_jogosDupla1 > 0 || m_jogosDupla2 > 0 || m_valorBase == 2;
    return m_servidorFalaExtensao && !m_ficha.isEmpty() && partida;
}

void Sessao::retorna(const QString &endereco, quint16 porta, const QString &ficha)
{
    // The token is set after conecta, which clears it. The server's OK then gets the return
    // message instead of the names.
    conecta(endereco, porta);
    m_fichaVolta = ficha;
}

void Sessao::saiDeProposito()
{
    // The leave notice goes first, and the token is then forgotten so podeVoltar turns false.
    // flush() tries to push the notice out before the graceful close, and anything still open is
    // aborted.
    if (m_servidorFalaExtensao)
        envia(extensao::textoSaida());
    m_ficha.clear();
    if (conectado()) {
        m_socket->flush();
        m_socket->disconnectFromHost();
    }
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        fechaConexao();
}

bool Sessao::despachaExtensao(const QString &comando, TToken &t)
{
    // A server that never announced the extension gets no credit for its keywords.
    if (comando == extensao::anuncio) {
        // The number sent with the announcement is read and discarded.
        lerInteiro(t);
        m_servidorFalaExtensao = true;
        return true;
    }
    if (!m_servidorFalaExtensao)
        return false;
    if (comando == extensao::ficha) {
        const QString f = t.NextToken();
        if (extensao::fichaBemFormada(f))
            m_ficha = f;
        else
            ignora("TK", QStringLiteral("ficha malformada"));
        return true;
    }
    if (comando == extensao::recusa) {
        m_fichaVolta.clear();
        registra(QStringLiteral("o servidor não devolveu o lugar"));
        emit retornoRecusado();
        return true;
    }
    if (comando == extensao::nomes) {
        // The received names are merged over the current ones; seats not listed keep their names.
        std::array<QString, 5> nomes = m_nomes;
        for (const auto &[assento, nome] : extensao::leNomes(t))
            nomes[assento] = nome;
        setNomes(nomes);
        emit nomesTrocados();
        return true;
    }
    if (comando == extensao::estado) {
        if (const std::optional<extensao::Retrato> r = extensao::leRetrato(t))
            carregaRetrato(*r);
        else
            ignora("ES", QStringLiteral("estado impossível"));
        return true;
    }
    return false;
}

void Sessao::carregaRetrato(const extensao::Retrato &r)
{
    m_fichaVolta.clear();
    // The cards left, from the left, with the trumps at the right end as after a deal.
    QList<Carta> cartas;
    // Two passes: first the non-trump cards in received order, then the trumps. Example: suits 2,
    // 1, 2 with trump suit 1 become 2, 2, 1.
    for (const bool trunfos : {false, true})
        for (const Carta &c : r.mao)
            if ((c.naipe == r.trunfo.naipe) == trunfos)
                cartas.append(c);
    Mao mao{};
    for (int i = 0; i < cartas.size() && i < 10; ++i)
        mao[i + 1] = {cartas.at(i), true};
    limpaMesa();
    setMao(mao);
    setCartaTrunfo(r.trunfo, r.donoTrunfo);

    int naMesa = 0;
    m_jogadas.clear();
    m_excessoJogadas = false;
    // Starts at the leader and walks neighbour by neighbour. It stops at the first invalid card or
    // after four seats, and a leader of 0 adds no cards.
    for (int k = 0, assento = r.saida; assento != 0 && k < 4; ++k, assento = regras::vizinho(assento, 1)) {
        if (!cartaValida(r.mesa[assento]))
            break;
        m_jogadas.append({assento, r.mesa[assento]});
        ++naMesa;
    }
    setRodadaAnterior(r.anterior);
    // setMesa clamps the count to 0..3, so a full four-card table comes back empty.
    setMesa(r.mesa, r.saida, naMesa);
    for (const Jogada &j : std::as_const(m_jogadas))
        emit cartaColocada(j.assento, j.carta);
    setVazasJogadas(r.vazasJogadas);
    setPontos(r.pontosDupla1, r.pontosDupla2);
    setJogos(r.jogosDupla1, r.jogosDupla2, r.valorBase);
    emit totaisMudaram(r.jogosDupla1, r.jogosDupla2);
    setRenunciaPermitida(r.renunciaPermitida);
    // A hand counts as in play only when the trump has an owner and 0..9 tricks have been played.
    m_maoEmJogo = r.donoTrunfo != 0 && r.vazasJogadas >= 0 && r.vazasJogadas < 10;
    souLider(r.lider);
    // The turn is set last and retornou emitted after it, so listeners see the full restored state
    // first.
    ehVezDo(r.vez);
    emit retornou();
}
