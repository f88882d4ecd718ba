#include "reconexao.h"

#include "sessao/sessao.h"

Reconexao::Reconexao(Sessao *sessao, QObject *parent) : QObject(parent), m_sessao(sessao)
{
    m_pausa.setSingleShot(true);
    m_limite.setSingleShot(true);
    connect(&m_pausa, &QTimer::timeout, this, &Reconexao::tenta);
    connect(&m_limite, &QTimer::timeout, this,
            [this] { desiste(QStringLiteral("Não foi possível voltar à mesa: o servidor não respondeu a tempo.")); });
    connect(m_sessao, &Sessao::desconectou, this, [this] {
        if (m_reconectando)
            falhouTentativa();
        else
            caiu();
    });
    connect(m_sessao, &Sessao::retornou, this, [this] {
        if (!m_reconectando)
            return;
        termina();
        emit voltou();
    });
    connect(m_sessao, &Sessao::retornoRecusado, this, [this] {
        if (m_reconectando)
            desiste(QStringLiteral("Não foi possível voltar à mesa: o lugar não está mais guardado."));
    });
    // Nothing listens at the server's address any more: a server that stopped keeps no seat. Given
    // up after the session's other handlers have taken the failed attempt as one.
    connect(m_sessao, &Sessao::falhou, this, [this](QAbstractSocket::SocketError erro) {
        if (m_reconectando && erro == QAbstractSocket::ConnectionRefusedError)
            QMetaObject::invokeMethod(this, [this] {
                if (m_reconectando)
                    desiste(QStringLiteral("Não foi possível voltar à mesa: o servidor recusou a conexão."));
            }, Qt::QueuedConnection);
    });
}

void Reconexao::setDestino(const QString &endereco, quint16 porta)
{
    m_endereco = endereco;
    m_porta = porta;
}

void Reconexao::cancela()
{
    termina();
}

void Reconexao::caiu()
{
    // The token is kept now: the session forgets it with the connection.
    if (!m_ativa || !m_sessao->podeVoltar() || m_endereco.isEmpty())
        return;
    m_ficha = m_sessao->ficha();
    m_reconectando = true;
    m_tentativas = 0;
    m_pausaMs = pausaInicialMs;
    m_limite.start(limiteMs);
    m_pausa.start(m_pausaMs);
}

void Reconexao::tenta()
{
    if (!m_reconectando)
        return;
    ++m_tentativas;
    emit tentando(m_tentativas);
    m_sessao->retorna(m_endereco, m_porta, m_ficha);
}

void Reconexao::falhouTentativa()
{
    m_pausaMs = qMin(m_pausaMs * 2, pausaMaximaMs);
    m_pausa.start(m_pausaMs);
}

void Reconexao::desiste(const QString &motivo)
{
    // The attempt under way is closed while it still counts as one, so its end starts nothing new.
    if (m_sessao->socketAtivo())
        m_sessao->fechaConexao();
    termina();
    emit desistiu(motivo);
}

void Reconexao::termina()
{
    m_reconectando = false;
    m_pausa.stop();
    m_limite.stop();
    m_ficha.clear();
}
