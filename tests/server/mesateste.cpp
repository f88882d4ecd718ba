#include "mesateste.h"

#include <QTest>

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

ClienteTeste *MesaTeste::conecta(const QByteArray &resposta)
{
    clientes.push_back(std::make_unique<ClienteTeste>());
    ClienteTeste *c = clientes.back().get();
    if (!c->conecta(servidor->porta()))
        return nullptr;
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
    if (!lista.startsWith("NM ") || !QTest::qWaitFor([&] { return servidor->conectados() == antes + 1; }))
        return nullptr;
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
    for (int i = 1; i <= 4; ++i)
        if (porAssento[i])
            ateComando(porAssento[i], servidor->renunciaPermitida() ? "RE;" : "DK ");
}

QByteArray MesaTeste::ateComando(ClienteTeste *c, const QByteArray &prefixo)
{
    for (;;) {
        const QByteArray comando = c->leComando();
        if (comando.isEmpty() || comando.startsWith(prefixo))
            return comando;
    }
}
