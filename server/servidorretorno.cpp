// The table server's side of the rejoin extension: announcing it, the rejoin tokens, holding the
// seat of a player whose connection dropped mid-match, taking a returning player back with the
// state of the table, and the substitute bots. Only connections that announced the extension ever
// receive one of its commands; everybody else sees a held seat as a player who is slow to play,
// and the server's notices as chat lines of the server.

#include "servidor.h"

#include "protocol/assentos.h"
#include "protocol/extensao.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"
#include "server/guarda.h"

namespace {

int duplaDe(int assento) { return assento % 2 == 1 ? 1 : 2; }

} // namespace

QString ServidorVelca::nomeExibido(int assento) const
{
    if (!assentoValido(assento))
        return {};
    if (m_guarda->substituido(assento))
        return m_nomes[assento] + QStringLiteral(" (bot)");
    return m_nomes[assento];
}

bool ServidorVelca::trataExtensao(QAbstractSocket *socket, int &s, const QString &comando, TToken &t)
{
    if (comando == extensao::anuncio) {
        lerInteiro(t);   // the client's version; every version so far speaks version 1
        if (!m_guarda->falaExtensao(socket)) {
            m_guarda->anuncia(socket);
            envia(socket, extensao::textoAnuncio());
            if (s != 0 && m_ocupado[s] && m_jogadores[s].conexao == socket)
                fichaAoSentar(s);
        }
        return true;
    }
    if (comando == extensao::volta) {
        volta(socket, s, t);
        return true;
    }
    if (comando == extensao::saida) {
        m_guarda->saiDeProposito(socket);
        return true;
    }
    if (s == 0) {
        // Came in only because a seat is held; a newcomer finds the table full.
        if (comando == QLatin1String("NM")) {
            emit log(QStringLiteral("Conexão recusada."));
            m_guarda->esquece(socket);
            envia(socket, QStringLiteral("FL;"));
        }
        return true;
    }
    return false;
}

void ServidorVelca::fichaAoSentar(int s)
{
    QAbstractSocket *c = m_jogadores[s].conexao;
    if (c && m_guarda->falaExtensao(c))
        envia(c, extensao::textoFicha(m_guarda->novaFicha(s)));
}

void ServidorVelca::volta(QAbstractSocket *socket, int &s, TToken &t)
{
    const QString ficha = t.NextToken();
    bool doSubstituto = false;
    const int g = m_guarda->assentoDaFicha(ficha, &doSubstituto);
    const bool jaSentado = s != 0 && m_ocupado[s] && m_jogadores[s].conexao == socket;
    m_guarda->anuncia(socket);
    envia(socket, extensao::textoAnuncio());
    if (g == 0 || jaSentado || (doSubstituto && !m_guarda->vazio(g))) {
        // The token itself is never logged.
        emit log(QStringLiteral("%1: retorno recusado.").arg(quem(s)));
        envia(socket, extensao::textoRecusa());
        if (s == 0) {
            m_guarda->esquece(socket);
            socket->disconnectFromHost();
        }
        return;
    }

    if (!doSubstituto && m_guarda->substituido(g))
        dispensaSubstituto(g);
    if (s != 0)
        m_jogadores[s] = {};   // the slot it was accepted into
    m_guarda->esquece(socket);
    m_guarda->anuncia(socket);
    m_jogadores[g] = {socket, true};
    s = g;

    if (doSubstituto)
        m_guarda->setSubstituido(g, true);
    else
        m_guarda->solta(g);

    QList<std::pair<int, QString>> nomes;
    for (int i = 1; i <= 4; ++i)
        if (!vazia(i))
            nomes.append({numeroRelat(g, i), nomeExibido(i)});
    QString texto = extensao::textoNomes(nomes) + extensao::textoRetrato(retratoPara(g));
    if (!doSubstituto)
        texto += extensao::textoFicha(m_guarda->novaFicha(g));
    envia(socket, texto);

    if (doSubstituto) {
        emit log(QStringLiteral("Assento %1: um robô joga por %2.").arg(g).arg(m_nomes[g]));
        avisa(QStringLiteral("- %1 joga por %2 -").arg(nomeExibido(g), m_nomes[g]));
    } else {
        emit log(QStringLiteral("Assento %1: %2 voltou.").arg(g).arg(m_nomes[g]));
        avisa(QStringLiteral("- %1 voltou -").arg(m_nomes[g]));
    }
    enviaNomeExtensao(g);

    // Dropped between the deal and its own acknowledgement: taking the table back acknowledges it.
    if (m_arbitro.fase() == Arbitro::Fase::Distribuida && !m_guarda->confirmou(g)) {
        m_guarda->confirma(g);
        confirma(g);
    }
}

bool ServidorVelca::seguraAssento(int i)
{
    if (m_guarda->substituido(i)) {
        // The substitute's connection dropped: the seat stays held for the player.
        emit log(QStringLiteral("Assento %1: o robô substituto saiu.").arg(i));
        m_jogadores[i] = {nullptr, true};
        m_guarda->setSubstituido(i, false);
        enviaNomeExtensao(i);
        return true;
    }
    const QAbstractSocket *c = m_jogadores[i].conexao;
    if (m_guarda->prazo() == 0 || !m_guarda->falaExtensao(c) || m_guarda->saindo(c)
        || !m_guarda->temFicha(i) || !escutando() || !partidaEmCurso())
        return false;

    // Not empty, so nobody else sits here; not connected, so nothing is sent to it.
    m_jogadores[i] = {nullptr, true};
    m_guarda->guarda(i, m_nomes[i]);
    emit log(QStringLiteral("Assento %1: %2 caiu; lugar guardado por %3 s.")
                     .arg(i).arg(m_nomes[i]).arg(m_guarda->prazo()));
    avisa(QStringLiteral("- %1 caiu; aguardando retorno -").arg(m_nomes[i]));
    return true;
}

void ServidorVelca::fimDoPrazo(int i)
{
    if (!m_guarda->guardado(i))
        return;
    emit log(QStringLiteral("Assento %1: %2 não voltou; lugar liberado.").arg(i).arg(m_nomes[i]));
    dispensaSubstituto(i);   // a bot playing there leaves with the seat
    m_guarda->solta(i);
    m_guarda->esqueceFicha(i);
    m_jogadores[i] = {nullptr, true};
    esvaziaAssento(i);
}

void ServidorVelca::chamaSubstituto(int i)
{
    if (!m_guarda->vazio(i) || !escutando())
        return;
    emit log(QStringLiteral("Assento %1: chamando um robô para jogar por %2.").arg(i).arg(m_nomes[i]));
    emit substitutoPedido(i, m_nomes[i] + QStringLiteral(" (bot)"), m_guarda->fichaDoSubstituto(i));
}

void ServidorVelca::dispensaSubstituto(int i)
{
    if (!m_guarda->substituido(i))
        return;
    QAbstractSocket *c = m_jogadores[i].conexao;
    if (c) {
        // Leaves without a trace at the table: its seat is the player's.
        esquece(c);
        m_guarda->esquece(c);
        c->abort();
        c->deleteLater();
    }
    m_jogadores[i] = {nullptr, true};
    m_guarda->setSubstituido(i, false);
    emit substitutoDispensado(i);
}

bool ServidorVelca::partidaEmCurso() const
{
    switch (m_arbitro.fase()) {
    case Arbitro::Fase::SemMao:
        return false;
    case Arbitro::Fase::Distribuida:
    case Arbitro::Fase::EmJogo:
        return true;
    case Arbitro::Fase::Encerrada:
        // Between two hands of a match; a match that has just ended starts over at 0 - 0.
        return m_arbitro.jogos(1) > 0 || m_arbitro.jogos(2) > 0 || m_arbitro.valorBase() == 2;
    }
    return false;
}

extensao::Retrato ServidorVelca::retratoPara(int s) const
{
    const Arbitro &a = m_arbitro;
    const int minha = duplaDe(s);
    const int outra = 3 - minha;
    auto relat = [s](int assento) { return assentoValido(assento) ? numeroRelat(s, assento) : 0; };

    extensao::Retrato r;
    r.lider = s == m_distribuidor;
    r.jogosDupla1 = a.jogos(minha);
    r.jogosDupla2 = a.jogos(outra);
    r.valorBase = a.valorBase();
    if (a.fase() == Arbitro::Fase::SemMao)
        return r;

    r.renunciaPermitida = a.renunciaPermitida();
    r.donoTrunfo = relat(a.distribuidor());
    r.trunfo = a.trunfo();
    for (const regras::Carta &c : a.maoRestante(s))
        r.mao.append(c);
    switch (a.fase()) {
    case Arbitro::Fase::Distribuida:
        r.vazasJogadas = 0;
        break;
    case Arbitro::Fase::EmJogo:
        r.vazasJogadas = a.vazasJogadas();
        r.vez = relat(a.vez());
        r.pontosDupla1 = a.pontos(minha);
        r.pontosDupla2 = a.pontos(outra);
        break;
    default:
        r.vazasJogadas = 10;
        r.vez = relat(a.vez());
        r.pontosDupla1 = a.pontosMarcados(minha);
        r.pontosDupla2 = a.pontosMarcados(outra);
        break;
    }
    if (a.fase() == Arbitro::Fase::EmJogo && a.naMesa() > 0) {
        r.saida = relat(a.saida());
        for (int i = 1; i <= 4; ++i)
            if (a.jogouNaVaza(i))
                r.mesa[relat(i)] = a.mesa()[i];
    }
    if (const Arbitro::Vaza *v = a.vazaAnterior())
        for (int i = 1; i <= 4; ++i)
            r.anterior[relat(i)] = v->cartas[i];
    return r;
}

void ServidorVelca::avisa(const QString &texto)
{
    // Seat 0 is the server itself: every player program shows "<SERVIDOR> " and the text.
    const QString ch = QStringLiteral("CH 0 %1;").arg(textoCitado(texto));
    for (int i = 1; i <= 4; ++i)
        envia(i, ch);
}

void ServidorVelca::enviaNomeExtensao(int assento)
{
    for (int i = 1; i <= 4; ++i) {
        QAbstractSocket *c = m_jogadores[i].conexao;
        if (i != assento && c && conectada(i) && m_guarda->falaExtensao(c))
            envia(c, extensao::textoNomes({{numeroRelat(i, assento), nomeExibido(assento)}}));
    }
}
