#include "tests/client/servidorfalso.h"

#include "protocol/extensao.h"
#include "sessao/reconexao.h"
#include "sessao/sessao.h"

#include <QLoggingCategory>
#include <QSignalSpy>

using regras::Carta;

Q_LOGGING_CATEGORY(lcTeste, "velca.teste")

// The session's side of the rejoin extension, fed by a fake server on loopback: the announcement,
// the token, the names that change without a new match, and the state of the table it loads on
// coming back.
class tst_SessaoRetorno : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void anunciaDepoisDoNM_data();
    void anunciaDepoisDoNM();
    void servidorQueNaoAnunciouNaoEhOuvido();
    void carregaAMesa();
    void retornaComAFicha();
    void saidaDeProposito_data();
    void saidaDeProposito();
    void quedaNoMeioDaMao_data();
    void quedaNoMeioDaMao();
    void desisteQuandoNinguemEscuta();

private:
    Sessao *s = nullptr;
    ServidorFalso *f = nullptr;
};

namespace {

const QString ficha = QStringLiteral("1234567890123456789012345678901234567890");

// Bia, seat 1 here, comes back in the fourth trick: seat 4 led the king of spades and seat 1 is
// to play; the match stands 2 - 1 after a tie. Her hand still holds six cards.
extensao::Retrato meioDaVaza()
{
    extensao::Retrato r;
    r.vez = 1;
    r.vazasJogadas = 3;
    r.pontosDupla1 = 21;
    r.pontosDupla2 = 14;
    r.jogosDupla1 = 2;
    r.jogosDupla2 = 1;
    r.valorBase = 2;
    r.lider = true;
    r.renunciaPermitida = true;
    r.donoTrunfo = 3;
    r.trunfo = {3, 5};
    r.saida = 4;
    r.mesa[4] = {4, 13};
    r.anterior = {Carta{}, Carta{1, 2}, Carta{1, 14}, Carta{1, 3}, Carta{1, 7}};
    r.mao = {{3, 2}, {4, 2}, {4, 14}, {2, 11}, {3, 13}, {2, 6}};
    return r;
}

} // namespace

void tst_SessaoRetorno::init()
{
    s = new Sessao(lcTeste);
    s->setApelido(QStringLiteral("Bia"));
    s->setDupla(2);
    f = new ServidorFalso;
    QVERIFY(f->conecta(*s));
}

void tst_SessaoRetorno::cleanup()
{
    delete s;
    delete f;
}

void tst_SessaoRetorno::anunciaDepoisDoNM_data()
{
    QTest::addColumn<bool>("anuncia");
    QTest::addColumn<QByteArray>("enviado");
    QTest::newRow("announcing") << true << QByteArray("NM \"Bia\" 2;EX 1;");
    QTest::newRow("not announcing") << false << QByteArray("NM \"Bia\" 2;");
}

void tst_SessaoRetorno::anunciaDepoisDoNM()
{
    QFETCH(bool, anuncia);
    QFETCH(QByteArray, enviado);
    s->setAnunciaExtensao(anuncia);
    f->envia("OK;");
    QVERIFY(f->espera(enviado));
}

// Until the server has said that it speaks the extension, its words are nobody's commands.
void tst_SessaoRetorno::servidorQueNaoAnunciouNaoEhOuvido()
{
    QSignalSpy retornou(s, &Sessao::retornou);
    f->envia("NM 1 \"Bia\" 2 \"Caio\";");
    f->envia("TK " + ficha.toLatin1() + ";RN 2 \"Zé\";" + extensao::textoRetrato(meioDaVaza()).toLatin1());
    QVERIFY(f->marca(*s));
    QVERIFY(s->ficha().isEmpty());
    QCOMPARE(s->nome(2), QStringLiteral("Caio"));
    QCOMPARE(s->vazasJogadas(), -1);
    QVERIFY(retornou.isEmpty());
    QVERIFY(!s->servidorFalaExtensao());
}

void tst_SessaoRetorno::carregaAMesa()
{
    f->envia("EX 1;TK " + ficha.toLatin1() + ";NM 1 \"Bia\" 2 \"Caio\" 3 \"Duda\" 4 \"Ana\";");
    QVERIFY(f->marca(*s));
    QVERIFY(s->servidorFalaExtensao());
    QCOMPARE(s->ficha(), ficha);
    QVERIFY(!s->podeVoltar());   // no match under way yet

    QSignalSpy retornou(s, &Sessao::retornou);
    QSignalSpy trocados(s, &Sessao::nomesTrocados);
    QSignalSpy colocadas(s, &Sessao::cartaColocada);
    f->envia(extensao::textoRetrato(meioDaVaza()).toLatin1() + "RN 2 \"Caio (bot)\";");
    QVERIFY(f->marca(*s));
    QCOMPARE(retornou.count(), 1);
    QCOMPARE(trocados.count(), 1);
    QCOMPARE(s->nome(2), QStringLiteral("Caio (bot)"));
    QCOMPARE(s->nome(4), QStringLiteral("Ana"));

    // The hand, trumps grouped to the right as after a deal.
    const QList<Carta> mao = {{4, 2}, {4, 14}, {2, 11}, {2, 6}, {3, 2}, {3, 13}};
    QCOMPARE(s->cartasNaMao(), mao);
    QCOMPARE(s->cartaTrunfo(), (Carta{3, 5}));
    QCOMPARE(s->trunfo(), 3);
    QCOMPARE(s->donoTrunfo(), 3);
    QCOMPARE(s->saida(), 4);
    QCOMPARE(s->naMesa(), 1);
    QCOMPARE(s->cartasMesa()[4], (Carta{4, 13}));
    QCOMPARE(colocadas.count(), 1);
    QCOMPARE(s->rodadaAnterior()[2], (Carta{1, 14}));
    QCOMPARE(s->vez(), 1);
    QVERIFY(s->minhaVez());
    QCOMPARE(s->vazasJogadas(), 3);
    QCOMPARE(s->pontosDupla1(), 21);
    QCOMPARE(s->pontosDupla2(), 14);
    QCOMPARE(s->jogosDupla1(), 2);
    QCOMPARE(s->jogosDupla2(), 1);
    QCOMPARE(s->valorBase(), 2);
    QVERIFY(s->lider());
    QVERIFY(s->renunciaPermitida());
    QVERIFY(s->maoEmJogo());
    QVERIFY(s->podeVoltar());

    // The hand goes on from there: her ace of spades takes the trick, worth 4 + 11 + 10 + 0.
    QVERIFY(s->jogaCarta(s->posicaoDe({4, 14})));
    QVERIFY(f->espera("SN 4 14;"));
    QSignalSpy fechada(s, &Sessao::vazaFechada);
    f->envia("SN 1 4 14;SN 2 4 7;SN 3 4 3;");
    QVERIFY(fechada.wait());
    QCOMPARE(fechada.first().at(0).toInt(), 1);
    QCOMPARE(s->pontosDupla1(), 21 + 25);
    QCOMPARE(s->vazasJogadas(), 4);
    QCOMPARE(s->cartasNaMao().size(), 5);
}

void tst_SessaoRetorno::retornaComAFicha()
{
    s->fechaConexao();
    QSignalSpy recusado(s, &Sessao::retornoRecusado);
    s->retorna(QStringLiteral("127.0.0.1"), f->servidor.serverPort(), ficha);
    QVERIFY(QTest::qWaitFor([&] { return f->servidor.hasPendingConnections(); }));
    f->par = f->servidor.nextPendingConnection();
    QObject::connect(f->par, &QTcpSocket::readyRead, f->par, [this] { f->recebido += f->par->readAll(); });
    f->envia("OK;");
    QVERIFY(f->espera("VT " + ficha.toLatin1() + ";"));
    f->envia("EX 1;VN;");
    QVERIFY(recusado.wait());
}

void tst_SessaoRetorno::saidaDeProposito_data()
{
    QTest::addColumn<bool>("servidorFala");
    QTest::addColumn<QByteArray>("enviado");
    QTest::newRow("server speaks the extension") << true << QByteArray("SA;");
    QTest::newRow("server does not") << false << QByteArray();
}

void tst_SessaoRetorno::saidaDeProposito()
{
    QFETCH(bool, servidorFala);
    QFETCH(QByteArray, enviado);
    if (servidorFala) {
        f->envia("EX 1;TK " + ficha.toLatin1() + ";");
        QVERIFY(f->marca(*s));
    }
    QSignalSpy desconectou(s, &Sessao::desconectou);
    s->saiDeProposito();
    QVERIFY(desconectou.count() == 1 || desconectou.wait());
    QVERIFY(QTest::qWaitFor([&] { return f->par->state() != QAbstractSocket::ConnectedState; }));
    f->recebido += f->par->readAll();
    QCOMPARE(f->recebido, enviado);
    QVERIFY(s->ficha().isEmpty());
}

namespace {

// A deal for seat 1 here; seat 4 dealt and holds the trump card.
const QByteArray distribuicao = "DK 1 2 1 3 1 4 1 5 1 6 2 2 2 3 2 4 2 5 2 6 4 3 7;";

} // namespace

// A drop in the middle of a hand is taken back only from a server that said it speaks the
// extension; a server that never did sees nothing but the commands it knows, before and after.
void tst_SessaoRetorno::quedaNoMeioDaMao_data()
{
    QTest::addColumn<bool>("servidorFala");
    QTest::newRow("server speaks the extension") << true;
    QTest::newRow("server does not") << false;
}

void tst_SessaoRetorno::quedaNoMeioDaMao()
{
    QFETCH(bool, servidorFala);
    s->setAnunciaExtensao(true);
    Reconexao reconexao(s);
    reconexao.setDestino(QStringLiteral("127.0.0.1"), f->servidor.serverPort());
    f->envia("OK;");
    QVERIFY(f->espera("NM \"Bia\" 2;EX 1;"));
    if (servidorFala)
        f->envia("EX 1;TK " + ficha.toLatin1() + ";");
    f->envia("NM 1 \"Bia\" 2 \"Caio\" 3 \"Duda\" 4 \"Ana\";" + distribuicao);
    QVERIFY(f->espera("OK;"));
    QVERIFY(s->maoEmJogo());
    QCOMPARE(s->podeVoltar(), servidorFala);

    QSignalSpy desconectou(s, &Sessao::desconectou);
    f->par->abort();
    QVERIFY(desconectou.wait());
    QCOMPARE(reconexao.reconectando(), servidorFala);
    if (!servidorFala) {
        QVERIFY(!s->socketAtivo());
        QVERIFY(!f->servidor.hasPendingConnections());
        return;
    }

    // The next attempt presents the token it was given, in place of a nickname.
    QSignalSpy tentando(&reconexao, &Reconexao::tentando);
    QVERIFY(tentando.wait());
    QVERIFY(QTest::qWaitFor([&] { return f->servidor.hasPendingConnections(); }));
    f->par = f->servidor.nextPendingConnection();
    QObject::connect(f->par, &QTcpSocket::readyRead, f->par, [this] { f->recebido += f->par->readAll(); });
    f->envia("OK;");
    QVERIFY(f->espera("VT " + ficha.toLatin1() + ";"));
    QSignalSpy voltou(&reconexao, &Reconexao::voltou);
    extensao::Retrato r = meioDaVaza();
    f->envia("EX 1;RN 1 \"Bia\" 2 \"Caio\" 3 \"Duda\" 4 \"Ana\";" + extensao::textoRetrato(r).toLatin1()
             + "TK 9999999999999999999999999999999999999999;");
    QVERIFY(voltou.wait());
    QVERIFY(!reconexao.reconectando());
    QCOMPARE(reconexao.tentativas(), 1);
    QCOMPARE(s->vazasJogadas(), 3);
    QVERIFY(f->marca(*s));
    QCOMPARE(s->ficha(), QStringLiteral("9999999999999999999999999999999999999999"));
}

// Nothing listens at the server's address any more: a stopped server keeps no seat, so the first
// refused attempt ends the trying, with the session closed.
void tst_SessaoRetorno::desisteQuandoNinguemEscuta()
{
    s->setAnunciaExtensao(true);
    Reconexao reconexao(s);
    reconexao.setDestino(QStringLiteral("127.0.0.1"), f->servidor.serverPort());
    f->envia("OK;EX 1;TK " + ficha.toLatin1() + ";NM 1 \"Bia\" 2 \"Caio\" 3 \"Duda\" 4 \"Ana\";"
             + distribuicao);
    QVERIFY(f->espera("NM \"Bia\" 2;EX 1;OK;"));
    QVERIFY(s->podeVoltar());
    QSignalSpy desistiu(&reconexao, &Reconexao::desistiu);
    f->servidor.close();
    f->par->abort();
    QVERIFY(desistiu.wait(10000));
    QCOMPARE(desistiu.first().at(0).toString(),
             QStringLiteral("Não foi possível voltar à mesa: o servidor recusou a conexão."));
    QCOMPARE(reconexao.tentativas(), 1);
    QVERIFY(!reconexao.reconectando());
    QVERIFY(!s->socketAtivo());
}

QTEST_GUILESS_MAIN(tst_SessaoRetorno)
#include "tst_sessaoretorno.moc"
