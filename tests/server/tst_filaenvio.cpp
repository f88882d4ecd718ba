#include "mesateste.h"

#include "protocol/assentos.h"

#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The bound on what may wait to be sent to one connection: a peer that stops reading is closed as
// a lost connection once the bound is passed, and the rest of the table plays on.
class tst_FilaEnvio : public QObject
{
    Q_OBJECT

private slots:
    void quemNaoLeEhDesligado_data();
    void quemNaoLeEhDesligado();
};

namespace {

// A player that sends but never reads: a plain socket with a small receive buffer.
struct Surdo
{
    int fd = -1;
    ~Surdo()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool conecta(quint16 porta)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int pequeno = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
        sockaddr_in endereco = {};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(porta);
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0;
    }
    void envia(const QByteArray &bytes)
    {
        qint64 feito = 0;
        while (feito < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + feito, size_t(bytes.size() - feito), MSG_NOSIGNAL);
            if (n <= 0)
                return;
            feito += n;
        }
    }
};

} // namespace

void tst_FilaEnvio::quemNaoLeEhDesligado_data()
{
    QTest::addColumn<bool>("surdoInunda");
    QTest::newRow("the flooder itself never reads") << true;
    QTest::newRow("a quiet player never reads") << false;
}

void tst_FilaEnvio::quemNaoLeEhDesligado()
{
    QFETCH(bool, surdoInunda);
    MesaTeste mesa;
    const qint64 limite = 128 * 1024;
    mesa.servidor->setLimiteFila(limite);

    QVERIFY(mesa.senta("Ana", 1));
    QVERIFY(mesa.senta("Bia", 2));
    QVERIFY(mesa.senta("Caio", 1));
    Surdo surdo;
    QVERIFY(surdo.conecta(mesa.servidor->porta()));
    surdo.envia("NM \"Duda\" 2;");
    QTRY_COMPARE(mesa.servidor->conectados(), 4);
    const int assentoSurdo = 4;
    QCOMPARE(mesa.servidor->nome(assentoSurdo), QStringLiteral("Duda"));
    ClienteTeste *ana = mesa.porAssento[3];
    ClienteTeste *bia = mesa.porAssento[2];
    ClienteTeste *caio = mesa.porAssento[1];
    QVERIFY(ana && bia && caio);

    // Long chat lines, a few from each player: well under any rate a chat allows, and each is
    // relayed to everybody, the peer that never reads included.
    const QByteArray linha = "CH \"" + QByteArray(60000, 'x') + "\";";
    const QString aviso = QStringLiteral("Assento %1: mais de %2 bytes esperando envio; conexão encerrada.")
                                  .arg(assentoSurdo)
                                  .arg(limite);
    // One line at a time, each read by the others before the next, so that only the peer that
    // never reads falls behind.
    QList<ClienteTeste *> inundam {ana, bia, caio};
    int linhas = 0;
    for (int rodada = 0; rodada < 20 && !mesa.linhas.contains(aviso); ++rodada) {
        for (int k = 0; k < (surdoInunda ? 4 : 3) && !mesa.linhas.contains(aviso); ++k) {
            if (k == 3)
                surdo.envia(linha);
            else
                inundam[k]->envia(linha);
            ++linhas;
            for (ClienteTeste *c : {ana, bia, caio})
                QTRY_VERIFY(c->pendente().size() >= linhas * 60000);
        }
    }
    QVERIFY2(mesa.linhas.contains(aviso), "the queue of a peer that never reads grew without bound");
    QCOMPARE(mesa.linhas.at(mesa.linhas.indexOf(aviso) + 1), QStringLiteral("conexão perdida."));
    QTRY_VERIFY(!mesa.servidor->ocupado(assentoSurdo));
    QCOMPARE(mesa.servidor->conectados(), 3);

    // The others are told the seat is free, behind whatever was relayed before, and play on.
    for (auto [c, assento] : {std::pair {ana, 3}, std::pair {bia, 2}, std::pair {caio, 1}}) {
        const QByteArray fc = "FC " + QByteArray::number(numeroRelat(assento, assentoSurdo)) + ";";
        QTRY_VERIFY_WITH_TIMEOUT(c->pendente().contains(fc), 20000);
    }
    ana->envia("CH \"ainda aqui\";");
    for (auto [c, assento] : {std::pair {ana, 3}, std::pair {bia, 2}, std::pair {caio, 1}}) {
        const QByteArray ch = "CH " + QByteArray::number(numeroRelat(assento, 3)) + " \"ainda aqui\";";
        QTRY_VERIFY(c->pendente().endsWith(ch));
    }
}

QTEST_GUILESS_MAIN(tst_FilaEnvio)
#include "tst_filaenvio.moc"
