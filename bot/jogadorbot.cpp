#include "jogadorbot.h"

#include "protocol/assentos.h"
#include "protocol/cp1252.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"

#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

Q_LOGGING_CATEGORY(lcBot, "velca.bot")

using regras::Carta;

JogadorBot::JogadorBot(const QString &nome, int dupla, QObject *parent)
    : QObject(parent)
    , m_dupla(dupla == 2 ? 2 : 1)
    , m_sorteio(1)
    , m_socket(new QTcpSocket(this))
    , m_envio(m_socket)
{
    QString limpo = nome;
    limpo.remove(QLatin1Char('"'));
    // Trimmed as the player program trims: every character up to code 32 counts as a blank.
    int ini = 0;
    int fim = limpo.size();
    while (ini < fim && limpo.at(ini).unicode() <= 32)
        ++ini;
    while (fim > ini && limpo.at(fim - 1).unicode() <= 32)
        --fim;
    m_nome = limpo.mid(ini, fim - ini).left(12);

    connect(m_socket, &QTcpSocket::connected, this, &JogadorBot::servidorConectou);
    connect(m_socket, &QTcpSocket::readyRead, this, &JogadorBot::servidorLeu);
    connect(m_socket, &QTcpSocket::disconnected, this, &JogadorBot::servidorFechou);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError erro) {
        if (erro == QAbstractSocket::RemoteHostClosedError)
            return;
        const bool nuncaConectou = m_vazasJogadas == -1 && m_socket->state() != QAbstractSocket::ConnectedState;
        emit falhou(nuncaConectou ? QStringLiteral("Não foi possivel estabelecer conexão com o Servidor: %1")
                                        .arg(m_socket->errorString())
                                  : m_socket->errorString());
    });
}

JogadorBot::~JogadorBot()
{
    m_socket->disconnect(this);
}

void JogadorBot::setSemente(quint32 semente)
{
    m_semente = semente;
    m_sorteio.seed(semente);
}

void JogadorBot::conecta(const QString &endereco, quint16 porta)
{
    m_quadro.limpa();
    m_envio = Envio(m_socket);   // a new connection starts with nothing queued
    m_socket->connectToHost(endereco, porta);
}

void JogadorBot::desconecta()
{
    m_socket->disconnectFromHost();
}

bool JogadorBot::conectado() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

QString JogadorBot::nomeDe(int assento) const
{
    return assentoValido(assento) ? m_nomes[assento] : QString();
}

void JogadorBot::registra(const QString &texto) const
{
    qCWarning(lcBot, "velcaBot %s: %s", qUtf8Printable(m_nome), qUtf8Printable(texto));
}

void JogadorBot::envia(const QString &texto)
{
    // Out at once; a server that stopped reading for longer than the bound is a lost connection.
    if (!m_envio.envia(paraWire(texto))) {
        registra(QStringLiteral("o servidor não lê o que é enviado; conexão encerrada."));
        m_socket->abort();
    }
}

void JogadorBot::servidorConectou()
{
    // Commands are a few bytes each; waiting to coalesce them only delays the table.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_vazasJogadas = -1;
    m_maoEmJogo = false;
    m_lider = false;
    emit conectou();
}

void JogadorBot::servidorFechou()
{
    m_maoEmJogo = false;
    m_vez = 0;
    emit desconectou();
}

void JogadorBot::servidorLeu()
{
    const QByteArray inteiros = m_quadro.acrescenta(m_socket->readAll());
    if (m_quadro.estourou()) {
        registra(QStringLiteral("comando sem fim de mais de %1 bytes; conexão fechada").arg(Enquadramento::limite));
        m_quadro.limpa();
        m_socket->abort();
        return;
    }
    if (inteiros.isEmpty())
        return;

    TToken t;
    t.SetText(deWire(inteiros));
    try {
        while (t.HasMore) {
            if (!despacha(t.NextToken(), t))
                return;
        }
    } catch (const ErroConversao &erro) {
        registra(erro.mensagem() + QStringLiteral("; o resto da leitura foi descartado"));
    }
}

// Returns false once the connection is gone and nothing more may be read.
bool JogadorBot::despacha(const QString &comando, TToken &t)
{
    if (comando == QLatin1String("OK")) {
        envia(QStringLiteral("NM %1 %2;").arg(textoCitado(m_nome)).arg(m_dupla));
    } else if (comando == QLatin1String("FL")) {
        emit lotado();
        m_socket->abort();
        return false;
    } else if (comando == QLatin1String("DK")) {
        recebeMao(t);
    } else if (comando == QLatin1String("NM")) {
        colocaNomes(t);
    } else if (comando == QLatin1String("LI")) {
        m_lider = true;
        if (m_vazasJogadas == -1 || m_vazasJogadas >= 10)
            agendaDistribuicao();
    } else if (comando == QLatin1String("RE")) {
        m_renunciaPermitida = true;
    } else if (comando == QLatin1String("IN")) {
        const int assento = lerInteiro(t);
        if (!assentoValido(assento)) {
            registra(QStringLiteral("IN com assento fora de 1..4: %1").arg(assento));
        } else if (m_maoEmJogo) {
            m_vez = assento;
            verificaVez();
        }
    } else if (comando == QLatin1String("SN")) {
        alguemJogou(t);
    } else if (comando == QLatin1String("CH")) {
        lerInteiro(t);
        t.NextToken();
    } else if (comando == QLatin1String("RR")) {
        respostaRenuncia(t);
    } else if (comando == QLatin1String("FC")) {
        const int assento = lerInteiro(t);
        if (assentoValido(assento)) {
            m_nomes[assento].clear();
            emit nomesMudaram();
        }
    }
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void JogadorBot::recebeMao(TToken &t)
{
    QList<Carta> cartas;
    for (int i = 0; i < 10; ++i) {
        Carta c;
        c.naipe = lerInteiro(t);
        c.valor = lerInteiro(t);
        if (regras::naipeValido(c.naipe) && regras::valorValido(c.valor) && !cartas.contains(c))
            cartas.append(c);
        else
            registra(QStringLiteral("carta inválida na distribuição: %1 %2").arg(c.naipe).arg(c.valor));
    }
    const int dono = lerInteiro(t);
    Carta trunfo;
    trunfo.naipe = lerInteiro(t);
    trunfo.valor = lerInteiro(t);

    m_mao = cartas;
    m_estado = estrategia::EstadoMesa{};
    if (regras::naipeValido(trunfo.naipe)) {
        m_estado.trunfo = trunfo.naipe;
        m_estado.cartaTrunfo = trunfo;
        m_estado.donoTrunfo = assentoValido(dono) ? dono : 0;
    } else {
        registra(QStringLiteral("trunfo inválido: %1 %2; mão sem trunfo").arg(trunfo.naipe).arg(trunfo.valor));
    }
    m_vazasJogadas = 0;
    m_pontosDupla1 = 0;
    m_pontosDupla2 = 0;
    m_renunciaPermitida = false;
    m_vez = 0;
    m_aguardaRetorno = false;
    m_maoEmJogo = true;
    // The deal moves the leadership on; the server names the next leader after the acknowledgements.
    m_lider = false;
    envia(QStringLiteral("OK;"));
    emit maoRecebida();
}

void JogadorBot::colocaNomes(TToken &t)
{
    t.EndOfCommand = false;
    do {
        const int assento = lerInteiro(t);
        const QString nome = t.NextToken();
        if (assentoValido(assento))
            m_nomes[assento] = nome;
        else
            registra(QStringLiteral("NM com assento fora de 1..4: %1").arg(assento));
    } while (!t.EndOfCommand && t.HasMore);
    m_jogosDupla1 = 0;
    m_jogosDupla2 = 0;
    m_valorBase = 1;
    emit nomesMudaram();
}

void JogadorBot::alguemJogou(TToken &t)
{
    const int assento = lerInteiro(t);
    Carta c;
    c.naipe = lerInteiro(t);
    c.valor = lerInteiro(t);
    if (!assentoValido(assento) || !regras::naipeValido(c.naipe) || !regras::valorValido(c.valor)) {
        registra(QStringLiteral("jogada inválida ignorada: SN %1 %2 %3").arg(assento).arg(c.naipe).arg(c.valor));
        return;
    }
    colocaCarta(assento, c);
}

void JogadorBot::colocaCarta(int assento, const Carta &carta)
{
    estrategia::EstadoMesa &e = m_estado;
    if (e.naMesa == 0) {
        e.mesa.fill(Carta{});
        e.saida = assento;
    } else if (carta.naipe != e.mesa[e.saida].naipe && regras::naipeValido(e.mesa[e.saida].naipe)) {
        e.semNaipe[assento][e.mesa[e.saida].naipe] = true;
    }
    e.mesa[assento] = carta;
    ++e.naMesa;
    e.jogadas.append(carta);
    if (assento == 1) {
        m_aguardaRetorno = false;
        m_mao.removeOne(carta);
    }

    if (e.naMesa < 4) {
        m_vez = regras::vizinho(assento, 1);
        verificaVez();
        return;
    }

    const int vencedor = regras::vencedorVaza(e.mesa, e.saida, e.trunfo);
    const int pontos = regras::pontosVaza(e.mesa);
    if (vencedor == 1 || vencedor == 3)
        m_pontosDupla1 += pontos;
    else
        m_pontosDupla2 += pontos;
    e.naMesa = 0;
    e.saida = 0;
    m_vez = vencedor;
    if (m_vazasJogadas >= 0)
        ++m_vazasJogadas;
    emit vazaFechada(vencedor);
    if (m_vazasJogadas == 10 && m_maoEmJogo)
        encerraMao();
    else
        verificaVez();
}

void JogadorBot::respostaRenuncia(TToken &t)
{
    const int acusador = lerInteiro(t);
    const int acusado = lerInteiro(t);
    const int veredito = lerInteiro(t);
    if (!assentoValido(acusador) || !assentoValido(acusado)) {
        registra(QStringLiteral("RR com assento fora de 1..4: %1 %2").arg(acusador).arg(acusado));
        return;
    }
    if (!m_maoEmJogo) {
        // A hand is scored once: a verdict after its end changes nothing.
        registra(QStringLiteral("veredito de renúncia fora de uma mão em jogo ignorado"));
        return;
    }
    const bool acusadoAdversario = acusado == 2 || acusado == 4;
    const bool creditoNosso = veredito == 1 ? acusadoAdversario : !acusadoAdversario;
    m_pontosDupla1 = creditoNosso ? 120 : 0;
    m_pontosDupla2 = creditoNosso ? 0 : 120;
    encerraMao();
}

void JogadorBot::encerraMao()
{
    const regras::Placar p = regras::pontuaMao(m_pontosDupla1, m_pontosDupla2, m_jogosDupla1, m_jogosDupla2, m_valorBase);
    m_jogosDupla1 = p.jogos1;
    m_jogosDupla2 = p.jogos2;
    m_valorBase = p.valorBase;
    m_vazasJogadas = 10;
    m_maoEmJogo = false;
    m_vez = 0;
    emit maoEncerrada(m_pontosDupla1, m_pontosDupla2);
    if (p.fimDePartida)
        emit partidaEncerrada(p.mostrado1, p.mostrado2);
    if (m_lider)
        agendaDistribuicao();
}

void JogadorBot::verificaVez()
{
    if (m_vez != 1 || !m_maoEmJogo || m_aguardaRetorno || m_mao.isEmpty() || m_jogadaAgendada)
        return;
    if (m_atraso == 0) {
        joga();
        return;
    }
    m_jogadaAgendada = true;
    QTimer::singleShot(m_atraso, this, [this] {
        m_jogadaAgendada = false;
        joga();
    });
}

void JogadorBot::joga()
{
    if (m_vez != 1 || !m_maoEmJogo || m_aguardaRetorno || m_mao.isEmpty())
        return;
    const Carta c = m_modo == Modo::Estrategia ? estrategia::escolheCarta(m_estado, m_mao, m_semente)
                                               : estrategia::escolheAleatoria(m_estado, m_mao, m_sorteio.generate());
    m_mao.removeOne(c);
    m_aguardaRetorno = true;
    m_vez = 0;
    envia(QStringLiteral("SN %1 %2;").arg(c.naipe).arg(c.valor));
    emit jogou(c);
}

void JogadorBot::agendaDistribuicao()
{
    if (m_atraso == 0) {
        pedeDistribuicao();
        return;
    }
    if (m_pedidoAgendado)
        return;
    m_pedidoAgendado = true;
    QTimer::singleShot(m_atraso, this, [this] {
        m_pedidoAgendado = false;
        pedeDistribuicao();
    });
}

void JogadorBot::pedeDistribuicao()
{
    // Things may have moved on during the pause: a deal from the console, or a new leader.
    if (!m_lider || !(m_vazasJogadas == -1 || m_vazasJogadas >= 10))
        return;
    envia(QStringLiteral("DS;"));
    emit pediuDistribuicao();
}
