/*
 * Runs a ServidorVelca inside the test process on a loopback port picked by the system and drives
 * it through ClienteTeste connections. senta records in porAssento which seat the server gave each
 * name. The later helpers index that array by the server's seat numbers, so the players must be
 * seated before comeca, jogaLegal or preparaRenuncia is called. Most helpers read commands until
 * an expected prefix and report failure as false or nullptr rather than failing the test.
 */
#include "mesateste.h"

#include "protocol/assentos.h"

#include <QTcpServer>
#include <QTest>

#include <algorithm>

namespace {
// A listening socket that hands every connection to the server as a socket of the test's making.
class EntradaTeste : public QTcpServer
{
public:
    EntradaTeste(std::function<QAbstractSocket *(qintptr)> fabrica, ServidorVelca *servidor)
        : m_fabrica(std::move(fabrica)), m_servidor(servidor)
    {
    }

protected:
    void incomingConnection(qintptr descritor) override
    {
        QAbstractSocket *c = m_fabrica(descritor);
        c->setParent(this);
        m_servidor->acolhe(c);
    }

private:
    std::function<QAbstractSocket *(qintptr)> m_fabrica;
    ServidorVelca *m_servidor;
};
} // namespace

MesaTeste::MesaTeste()
    : servidor(std::make_unique<ServidorVelca>())
{
    QObject::connect(servidor.get(), &ServidorVelca::log, [this](const QString &l) { linhas << l; });
    servidor->inicia(0, QHostAddress::LocalHost);
}

MesaTeste::~MesaTeste()
{
    clientes.clear();
    servidor.reset();
}

void MesaTeste::setSoquetes(std::function<QAbstractSocket *(qintptr)> fabrica)
{
    entrada = std::make_unique<EntradaTeste>(std::move(fabrica), servidor.get());
    entrada->listen(QHostAddress::LocalHost, 0);
}

ClienteTeste *MesaTeste::conecta(const QByteArray &resposta)
{
    clientes.push_back(std::make_unique<ClienteTeste>());
    ClienteTeste *c = clientes.back().get();
    // After setSoquetes, clients connect through the test's listener instead of the server's own
    // port.
    if (!c->conecta(entrada ? entrada->serverPort() : servidor->porta()))
        return nullptr;
    // A failed connection or an unexpected greeting gives nullptr, though the client stays in
    // clientes.
    return c->le(resposta.size()) == resposta ? c : nullptr;
}

ClienteTeste *MesaTeste::senta(const QByteArray &nome, int time)
{
    ClienteTeste *c = conecta();
    if (!c)
        return nullptr;
    const int antes = servidor->conectados();
    c->envia("NM \"" + nome + "\" " + QByteArray::number(time) + ";");
    const QByteArray lista = c->leComando();
    // Waiting for conectados to grow by one makes sure the server has counted the player before
    // its seat is looked up.
    if (!lista.startsWith("NM ") || !QTest::qWaitFor([&] { return servidor->conectados() == antes + 1; }))
        return nullptr;
    // Each client takes the first occupied seat bearing its name that has no client yet, so two
    // players with the same name get different seats.
    for (int i = 1; i <= 4; ++i)
        if (servidor->ocupado(i) && servidor->nome(i) == QString::fromLatin1(nome) && !porAssento[i])
            porAssento[i] = c;
    return c;
}

void MesaTeste::completa()
{
    senta("Ana", 1);
    senta("Bia", 2);
    senta("Caio", 1);
    senta("Duda", 2);
    // When revoking is allowed the deal is followed by RE, so reading stops there; otherwise it
    // stops at DK.
    for (int i = 1; i <= 4; ++i)
        if (porAssento[i])
            ateComando(porAssento[i], servidor->renunciaPermitida() ? "RE;" : "DK ");
}

QByteArray MesaTeste::ateComando(ClienteTeste *c, const QByteArray &prefixo)
{
    // Commands before the prefix are dropped. An empty read means leComando timed out, and that
    // ends the loop.
    for (;;) {
        const QByteArray comando = c->leComando();
        if (comando.isEmpty() || comando.startsWith(prefixo))
            return comando;
    }
}

bool MesaTeste::comeca()
{
    for (int i = 1; i <= 4; ++i)
        porAssento[i]->envia("OK;");
    for (int i = 1; i <= 4; ++i)
        if (!ateComando(porAssento[i], "IN ").startsWith("IN "))
            return false;
    return ateComando(porAssento[servidor->distribuidor()], "LI;") == "LI;";
}

bool MesaTeste::redistribui()
{
    servidor->distBtClick();
    const QByteArray ultimo = servidor->renunciaPermitida() ? "RE;" : "DK ";
    for (int i = 1; i <= 4; ++i)
        if (!ateComando(porAssento[i], ultimo).startsWith(ultimo))
            return false;
    return true;
}

regras::Carta MesaTeste::cartaLegal(int assento) const
{
    const Arbitro &a = servidor->arbitro();
    // Same choice as JogadorAuto, made from the server's account: suit 0 when nobody has led, and
    // a default Carta when no remaining card may be played.
    const int naipeSaida = a.naMesa() > 0 ? a.mesa()[a.saida()].naipe : 0;
    const std::vector<regras::Carta> mao = a.maoRestante(assento);
    const bool temNaipe
            = std::any_of(mao.begin(), mao.end(), [&](regras::Carta c) { return c.naipe == naipeSaida; });
    for (regras::Carta c : mao)
        if (regras::seguePossivel(c.naipe, naipeSaida, temNaipe))
            return c;
    return {};
}

bool MesaTeste::jogaLegal(const QByteArray &depois)
{
    const int s = servidor->arbitro().vez();
    const regras::Carta c = cartaLegal(s);
    porAssento[s]->envia(textoJogada(c) + depois);
    // Each seat's next command must be exactly the relay, with the player's seat as numeroRelat
    // gives it for that receiver.
    for (int i = 1; i <= 4; ++i)
        if (porAssento[i]->leComando() != relayDe(i, s, c))
            return false;
    return true;
}

bool MesaTeste::preparaRenuncia(regras::Carta &saida, regras::Carta &fora, regras::Carta &segue)
{
    // The first try uses the current deal and later tries ask for a new one; after 30 deals it
    // gives up.
    for (int tentativa = 0; tentativa < 30; ++tentativa) {
        if ((tentativa > 0 && !redistribui()) || !comeca())
            return false;
        const Arbitro &a = servidor->arbitro();
        // The next seat must hold both the leader's suit and another suit, so one hand lets a test
        // have that player either follow or revoke.
        const std::vector<regras::Carta> proxima = a.maoRestante(regras::vizinho(a.vez(), 1));
        for (regras::Carta c : a.maoRestante(a.vez())) {
            const auto mesmo = std::find_if(proxima.begin(), proxima.end(),
                                            [&](regras::Carta p) { return p.naipe == c.naipe; });
            const auto outro = std::find_if(proxima.begin(), proxima.end(),
                                            [&](regras::Carta p) { return p.naipe != c.naipe; });
            if (mesmo != proxima.end() && outro != proxima.end()) {
                saida = c;
                fora = *outro;
                segue = *mesmo;
                return true;
            }
        }
    }
    return false;
}

QByteArray MesaTeste::textoJogada(regras::Carta c)
{
    return "SN " + QByteArray::number(c.naipe) + ' ' + QByteArray::number(c.valor) + ';';
}

QByteArray MesaTeste::relayDe(int receptor, int emissor, regras::Carta c)
{
    return "SN " + QByteArray::number(numeroRelat(receptor, emissor)) + ' ' + QByteArray::number(c.naipe) + ' '
            + QByteArray::number(c.valor) + ';';
}
