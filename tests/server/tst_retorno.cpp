#include "mesateste.h"

#include "protocol/assentos.h"
#include "protocol/extensao.h"
#include "protocol/token.h"
#include "server/guarda.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

using regras::Carta;

// Holding the seat of a player whose connection dropped mid-match, and taking it back with the
// rejoin token, through the real server on loopback with raw clients.
class tst_Retorno : public QObject
{
    Q_OBJECT

private slots:
    void anuncioDaFicha_data();
    void anuncioDaFicha();
    void quedaNoMeioDaVazaERetorno();
    void fichaRecusada_data();
    void fichaRecusada();
    void clienteAntigoSoVeMensagensAntigas();
    void liberaNaHora_data();
    void liberaNaHora();
    void prazoEsgotadoLiberaAssento();
    void expulsarLugarGuardado();
    void distribuicaoEsperaRetorno();
    void quedaAntesDeConfirmar();
};

namespace {

const QSet<QByteArray> comandosAntigosDoServidor = {"OK", "FL", "NM", "LI", "DK", "RE", "IN",
                                                    "SN", "CH", "RR", "FC"};

// The server's keywords found in a stream of commands, each as it would be taken by a reader
// that follows the old commands (the arguments of each are skipped by count).
QList<QByteArray> palavrasChave(const QByteArray &recebido)
{
    QList<QByteArray> chaves;
    TToken t;
    t.SetText(QString::fromLatin1(recebido));
    const QMap<QString, int> argumentos = {{"DK", 23}, {"IN", 1}, {"SN", 3}, {"CH", 2},
                                           {"RR", 3}, {"FC", 1}};
    while (t.HasMore) {
        const QString chave = t.NextToken();
        if (chave.isEmpty())
            continue;
        chaves << chave.toLatin1();
        if (chave == QLatin1String("NM")) {
            t.EndOfCommand = false;
            while (!t.EndOfCommand && t.HasMore)
                t.NextToken();
        }
        for (int i = 0; i < argumentos.value(chave); ++i)
            t.NextToken();
    }
    return chaves;
}

// The hand as the test counts it from the plays it sends, apart from the server's account.
struct Contagem
{
    std::array<std::array<Carta, 10>, 5> maos {};   // as dealt, by absolute seat
    std::array<QList<Carta>, 5> jogadas;
    int trunfo = 0;
    int distribuidor = 0;
    Carta cartaTrunfo;
    int saida = 0;
    int naMesa = 0;
    std::array<Carta, 5> mesa {};
    std::array<Carta, 5> anterior {};
    int vazas = 0;
    std::array<int, 3> pontos {};
    int vez = 0;

    void joga(int assento, Carta c)
    {
        jogadas[assento] << c;
        if (naMesa == 0) {
            mesa = {};
            saida = assento;
        }
        mesa[assento] = c;
        ++naMesa;
        vez = assento % 4 + 1;
        if (naMesa == 4) {
            const int vencedor = regras::vencedorVaza(mesa, saida, trunfo);
            pontos[vencedor % 2 == 1 ? 1 : 2] += regras::pontosVaza(mesa);
            anterior = mesa;
            mesa = {};
            naMesa = 0;
            saida = 0;
            ++vazas;
            vez = vencedor;
        }
    }

    extensao::Retrato retrato(int s, int lider) const
    {
        extensao::Retrato r;
        const int minha = s % 2 == 1 ? 1 : 2;
        r.vez = numeroRelat(s, vez);
        r.vazasJogadas = vazas;
        r.pontosDupla1 = pontos[minha];
        r.pontosDupla2 = pontos[3 - minha];
        r.lider = s == lider;
        r.donoTrunfo = numeroRelat(s, distribuidor);
        r.trunfo = cartaTrunfo;
        r.saida = saida == 0 ? 0 : numeroRelat(s, saida);
        for (int i = 1; i <= 4; ++i) {
            r.mesa[numeroRelat(s, i)] = mesa[i];
            r.anterior[numeroRelat(s, i)] = anterior[i];
        }
        for (const Carta &c : maos[s])
            if (!jogadas[s].contains(c))
                r.mao << c;
        return r;
    }
};

struct Mesa : MesaTeste
{
    std::array<QString, 5> fichas;
    std::array<bool, 5> estendido {};
    Contagem contagem;

    // Sits a player; one that speaks the extension reads its token.
    ClienteTeste *sentaComo(const QByteArray &nome, int time, bool extensao)
    {
        ClienteTeste *c = conecta();
        if (!c)
            return nullptr;
        const int antes = servidor->conectados();
        c->envia("NM \"" + nome + "\" " + QByteArray::number(time) + ";" + (extensao ? "EX 1;" : ""));
        if (!QTest::qWaitFor([&] { return servidor->conectados() == antes + 1; }))
            return nullptr;
        int s = 0;
        for (int i = 1; i <= 4; ++i)
            if (servidor->ocupado(i) && servidor->nome(i) == QString::fromLatin1(nome))
                s = i;
        porAssento[s] = c;
        estendido[s] = extensao;
        if (extensao) {
            const QByteArray tk = ateComando(c, "TK ");
            fichas[s] = QString::fromLatin1(tk.mid(3, tk.size() - 4));
        }
        return c;
    }

    // Ana, Bia, Caio and Duda at seats 3, 2, 1 and 4; Duda's program follows the old commands
    // only. Every seat's deal is read and the hand started.
    bool completaEComeca(quint32 semente = 7)
    {
        servidor->setSemente(semente);
        if (!sentaComo("Ana", 1, true) || !sentaComo("Bia", 2, true) || !sentaComo("Caio", 1, true)
            || !sentaComo("Duda", 2, false))
            return false;
        for (int i = 1; i <= 4; ++i) {
            const QByteArray dk = ateComando(porAssento[i], "DK ");
            const QList<QByteArray> n = dk.mid(3, dk.size() - 4).split(' ');
            if (n.size() != 23)
                return false;
            for (int k = 0; k < 10; ++k)
                contagem.maos[i][k] = {n[2 * k].toInt(), n[2 * k + 1].toInt()};
            contagem.distribuidor = numeroAbsoluto(i, n[20].toInt());
            contagem.cartaTrunfo = {n[21].toInt(), n[22].toInt()};
            contagem.trunfo = n[21].toInt();
        }
        for (int i = 1; i <= 4; ++i)
            porAssento[i]->envia("OK;");
        if (!QTest::qWaitFor([&] { return servidor->arbitro().emJogo(); }))
            return false;
        contagem.vez = contagem.distribuidor % 4 + 1;
        return true;
    }

    // The player whose turn it is plays the first card it may; the server must take it.
    bool joga()
    {
        const int vez = servidor->arbitro().vez();
        if (vez != contagem.vez || !porAssento[vez])
            return false;
        const Carta c = cartaLegal(vez);
        const auto antes = servidor->arbitro().jogadas().size();
        porAssento[vez]->envia(textoJogada(c));
        if (!QTest::qWaitFor([&] { return servidor->arbitro().jogadas().size() == antes + 1; }))
            return false;
        contagem.joga(vez, c);
        return true;
    }

    // Drops a player's connection abruptly and waits until the server has seen it.
    bool cai(int s)
    {
        ClienteTeste *c = porAssento[s];
        porAssento[s] = nullptr;
        c->fecha();
        return QTest::qWaitFor([&] { return !servidor->entradaConectada(s); });
    }

    // A new connection presents the seat's token; returns it once it holds the seat again.
    ClienteTeste *volta(int s, const QString &ficha)
    {
        ClienteTeste *c = conecta();
        if (!c)
            return nullptr;
        c->envia("VT " + ficha.toLatin1() + ";");
        if (!QTest::qWaitFor([&] { return servidor->entradaConectada(s) && !servidor->guarda()->guardado(s); }))
            return nullptr;
        porAssento[s] = c;
        return c;
    }
};

} // namespace

void tst_Retorno::anuncioDaFicha_data()
{
    QTest::addColumn<QByteArray>("envio");
    QTest::addColumn<bool>("ficha");
    QTest::newRow("announced after NM, same send") << QByteArray("NM \"Bia\" 2;EX 1;") << true;
    QTest::newRow("announced before NM") << QByteArray("EX 1;NM \"Bia\" 2;") << true;
    QTest::newRow("not announced") << QByteArray("NM \"Bia\" 2;") << false;
    QTest::newRow("announced twice") << QByteArray("NM \"Bia\" 2;EX 1;EX 1;") << true;
}

void tst_Retorno::anuncioDaFicha()
{
    QFETCH(QByteArray, envio);
    QFETCH(bool, ficha);
    Mesa mesa;
    ClienteTeste *c = mesa.conecta();
    QVERIFY(c);
    c->envia(envio);
    QVERIFY(QTest::qWaitFor([&] { return mesa.servidor->conectados() == 1; }));
    // A chat line after it marks the end of what the server answered.
    c->envia("CH \"fim\";");
    QByteArray resposta;
    for (QByteArray cmd = c->leComando(); !cmd.isEmpty() && !cmd.startsWith("CH "); cmd = c->leComando())
        resposta += cmd;
    QVERIFY(resposta.contains("NM 1 \"Bia\";LI;"));
    QCOMPARE(resposta.contains("EX 1;"), ficha);
    QCOMPARE(resposta.count("TK "), ficha ? 1 : 0);
    if (ficha) {
        const int i = resposta.indexOf("TK ");
        QVERIFY(extensao::fichaBemFormada(QString::fromLatin1(resposta.mid(i + 3, extensao::digitosFicha))));
        QCOMPARE(resposta.at(i + 3 + extensao::digitosFicha), ';');
    }
    QCOMPARE(mesa.servidor->guarda()->temFicha(2), ficha);
    for (const QString &l : mesa.linhas)
        QVERIFY2(!l.contains(QRegularExpression(QStringLiteral("\\d{40}"))), qPrintable(l));
}

void tst_Retorno::quedaNoMeioDaVazaERetorno()
{
    Mesa mesa;
    QVERIFY(mesa.completaEComeca());
    // Four whole tricks and two cards of the fifth.
    for (int k = 0; k < 18; ++k)
        QVERIFY(mesa.joga());
    const int bia = 2;
    const QString ficha = mesa.fichas[bia];
    QVERIFY(mesa.cai(bia));

    // Everybody else is told, by the server, and the seat is not freed.
    for (int i : {1, 3, 4})
        QCOMPARE(MesaTeste::ateComando(mesa.porAssento[i], "CH "),
                 QByteArray("CH 0 \"- Bia caiu; aguardando retorno -\";"));
    QVERIFY(mesa.servidor->ocupado(bia));
    QCOMPARE(mesa.servidor->conectados(), 4);
    QVERIFY(mesa.servidor->guarda()->guardado(bia));
    QVERIFY(mesa.linhas.contains(QStringLiteral("Assento 2: Bia caiu; lugar guardado por 120 s.")));

    // The table waits for her: a newcomer finds it full.
    ClienteTeste *novato = mesa.conecta();
    QVERIFY(novato);
    novato->envia("NM \"Zé\" 2;");
    ESPERA(*novato, "FL;");
    QCOMPARE(mesa.servidor->nome(bia), QStringLiteral("Bia"));

    // She comes back with her token: the table as it is, then a new token.
    while (mesa.contagem.vez != bia)
        QVERIFY(mesa.joga());
    ClienteTeste *volta = mesa.volta(bia, ficha);
    QVERIFY(volta);
    ESPERA(*volta, "EX 1;");
    QCOMPARE(volta->leComando(), QByteArray("RN 4 \"Caio\" 1 \"Bia\" 2 \"Ana\" 3 \"Duda\";"));
    const QByteArray es = volta->leComando();
    TToken t;
    t.SetText(QString::fromLatin1(es));
    QCOMPARE(t.NextToken(), extensao::estado);
    const std::optional<extensao::Retrato> r = extensao::leRetrato(t);
    QVERIFY(r);
    const extensao::Retrato esperado = mesa.contagem.retrato(bia, mesa.servidor->distribuidor());
    QCOMPARE(extensao::textoRetrato(*r), extensao::textoRetrato(esperado));
    QCOMPARE(r->vez, 1);
    const QByteArray tk = volta->leComando();
    QVERIFY(tk.startsWith("TK "));
    const QString nova = QString::fromLatin1(tk.mid(3, tk.size() - 4));
    QVERIFY(extensao::fichaBemFormada(nova));
    QVERIFY(nova != ficha);
    for (int i : {1, 3, 4})
        QCOMPARE(MesaTeste::ateComando(mesa.porAssento[i], "CH "), QByteArray("CH 0 \"- Bia voltou -\";"));
    QVERIFY(!mesa.servidor->guarda()->guardado(bia));
    QVERIFY(mesa.linhas.contains(QStringLiteral("Assento 2: Bia voltou.")));

    // The hand goes on to its end as if nothing had happened.
    while (mesa.contagem.vazas < 10)
        QVERIFY(mesa.joga());
    QCOMPARE(mesa.servidor->arbitro().fase(), Arbitro::Fase::Encerrada);
    QCOMPARE(mesa.servidor->arbitro().pontos(1), mesa.contagem.pontos[1]);
    QCOMPARE(mesa.servidor->arbitro().pontos(2), mesa.contagem.pontos[2]);
    for (const QString &l : mesa.linhas)
        QVERIFY2(!l.contains(ficha) && !l.contains(nova), qPrintable(l));
}

void tst_Retorno::fichaRecusada_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::newRow("one digit changed") << "digito";
    QTest::newRow("not forty digits") << "curta";
    QTest::newRow("another seat's token") << "outra";
    QTest::newRow("the old token after a rejoin") << "velha";
}

void tst_Retorno::fichaRecusada()
{
    QFETCH(QString, tipo);
    Mesa mesa;
    QVERIFY(mesa.completaEComeca());
    QVERIFY(mesa.joga());
    const int bia = 2;
    QString ficha = mesa.fichas[bia];
    if (tipo == QLatin1String("velha")) {
        QVERIFY(mesa.cai(bia));
        ClienteTeste *v = mesa.volta(bia, ficha);
        QVERIFY(v);
        (void)MesaTeste::ateComando(v, "TK ");
    } else if (tipo == QLatin1String("digito")) {
        ficha[17] = ficha[17] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    } else if (tipo == QLatin1String("curta")) {
        ficha.chop(1);
    } else {
        ficha = mesa.fichas[1];   // Caio's: he is at the table, his seat is not held
    }
    QVERIFY(mesa.cai(bia));

    ClienteTeste *c = mesa.conecta();
    QVERIFY(c);
    c->envia("VT " + ficha.toLatin1() + ";");
    ESPERA(*c, "EX 1;VN;");
    QVERIFY(c->esperaFechar());
    QVERIFY(mesa.servidor->guarda()->guardado(bia));
    QVERIFY(!mesa.servidor->entradaConectada(bia));
    QVERIFY(mesa.linhas.contains(QStringLiteral("Conexão sem assento: retorno recusado.")));
}

// Duda's program knows only the old commands: through a drop and a rejoin at its table it sees
// nothing else, and the drop reads as a line of the server in its chat.
void tst_Retorno::clienteAntigoSoVeMensagensAntigas()
{
    Mesa mesa;
    QVERIFY(mesa.completaEComeca());
    for (int k = 0; k < 6; ++k)
        QVERIFY(mesa.joga());
    QVERIFY(mesa.cai(2));
    ClienteTeste *volta = mesa.volta(2, mesa.fichas[2]);
    QVERIFY(volta);
    while (mesa.contagem.vazas < 10)
        QVERIFY(mesa.joga());
    ClienteTeste *duda = mesa.porAssento[4];
    duda->envia("CH \"fim\";");
    QVERIFY(QTest::qWaitFor([&] { return duda->pendente().contains("CH 1 \"fim\";"); }));
    const QByteArray recebido = duda->pendente();
    for (const QByteArray &chave : palavrasChave(recebido))
        QVERIFY2(comandosAntigosDoServidor.contains(chave), chave.constData());
    QVERIFY(recebido.contains("CH 0 \"- Bia caiu; aguardando retorno -\";"));
    QVERIFY(recebido.contains("CH 0 \"- Bia voltou -\";"));
    QVERIFY(!recebido.contains("FC "));
    QVERIFY(!recebido.contains("NM "));
}

// A seat that cannot be held is freed at once, as before.
void tst_Retorno::liberaNaHora_data()
{
    QTest::addColumn<int>("assento");
    QTest::addColumn<QByteArray>("antes");
    QTest::addColumn<int>("prazo");
    QTest::addColumn<bool>("comDistribuicao");
    QTest::newRow("a program that did not announce") << 4 << QByteArray() << 120 << true;
    QTest::newRow("leaving on purpose") << 2 << QByteArray("SA;") << 120 << true;
    QTest::newRow("no grace period") << 2 << QByteArray() << 0 << true;
    QTest::newRow("before the first deal") << 2 << QByteArray() << 120 << false;
}

void tst_Retorno::liberaNaHora()
{
    QFETCH(int, assento);
    QFETCH(QByteArray, antes);
    QFETCH(int, prazo);
    QFETCH(bool, comDistribuicao);
    Mesa mesa;
    mesa.servidor->guarda()->setPrazo(prazo);
    if (comDistribuicao) {
        QVERIFY(mesa.completaEComeca());
        QVERIFY(mesa.joga());
    } else {
        QVERIFY(mesa.sentaComo("Ana", 1, true));
        QVERIFY(mesa.sentaComo("Bia", 2, true));
    }
    if (!antes.isEmpty())
        mesa.porAssento[assento]->envia(antes);
    QVERIFY(mesa.cai(assento));
    ClienteTeste *ana = mesa.porAssento[3];
    QCOMPARE(MesaTeste::ateComando(ana, "FC "), "FC " + QByteArray::number(numeroRelat(3, assento)) + ";");
    QVERIFY(!mesa.servidor->ocupado(assento));
    QVERIFY(!mesa.servidor->guarda()->guardado(assento));
    QVERIFY(mesa.servidor->entradaVazia(assento));
}

void tst_Retorno::prazoEsgotadoLiberaAssento()
{
    Mesa mesa;
    mesa.servidor->guarda()->setPrazo(1);
    QVERIFY(mesa.completaEComeca());
    QVERIFY(mesa.joga());
    QSignalSpy esgotou(mesa.servidor->guarda(), &GuardaAssentos::prazoEsgotado);
    const int lider = mesa.servidor->distribuidor();
    QVERIFY(mesa.cai(lider));
    QVERIFY(mesa.servidor->guarda()->guardado(lider));
    QVERIFY(esgotou.wait(5000));
    // As if the connection had closed just now: FC to everybody, and the leadership handed on.
    QVERIFY(!mesa.servidor->ocupado(lider));
    QCOMPARE(mesa.servidor->conectados(), 3);
    QVERIFY(mesa.servidor->entradaVazia(lider));
    for (int i = 1; i <= 4; ++i)
        if (i != lider)
            QCOMPARE(MesaTeste::ateComando(mesa.porAssento[i], "FC "),
                     "FC " + QByteArray::number(numeroRelat(i, lider)) + ";");
    QVERIFY(mesa.servidor->distribuidor() != lider);
    QVERIFY(mesa.linhas.contains(QStringLiteral("Assento %1: %2 não voltou; lugar liberado.")
                                         .arg(lider).arg(mesa.servidor->nome(lider))));
    // The token is no good any more, and the seat is free for a newcomer.
    QVERIFY(!mesa.servidor->guarda()->temFicha(lider));
    ClienteTeste *c = mesa.conecta();
    QVERIFY(c);
    c->envia("VT " + mesa.fichas[lider].toLatin1() + ";");
    ESPERA(*c, "EX 1;VN;");
}

void tst_Retorno::expulsarLugarGuardado()
{
    Mesa mesa;
    QVERIFY(mesa.completaEComeca());
    QVERIFY(mesa.joga());
    QVERIFY(mesa.cai(2));
    QVERIFY(mesa.servidor->expulsarHabilitado(2));
    mesa.servidor->expulsa(2);
    QVERIFY(!mesa.servidor->guarda()->guardado(2));
    QVERIFY(!mesa.servidor->ocupado(2));
    QCOMPARE(MesaTeste::ateComando(mesa.porAssento[3], "FC "), QByteArray("FC 4;"));
}

// Between two hands of a match the seat is held too, and no deal goes out without its player.
void tst_Retorno::distribuicaoEsperaRetorno()
{
    Mesa mesa;
    QVERIFY(mesa.completaEComeca());
    while (mesa.contagem.vazas < 10)
        QVERIFY(mesa.joga());
    const int lider = mesa.servidor->distribuidor();
    const int quem = lider % 4 + 1 == 4 ? 1 : lider % 4 + 1;   // not the leader, not Duda
    QVERIFY(mesa.cai(quem));
    QVERIFY(mesa.servidor->guarda()->guardado(quem));
    mesa.porAssento[lider]->envia("DS;");
    QTRY_VERIFY(mesa.linhas.contains(QStringLiteral("Distribuição adiada: há um lugar aguardando retorno.")));
    QCOMPARE(mesa.servidor->arbitro().fase(), Arbitro::Fase::Encerrada);

    ClienteTeste *v = mesa.volta(quem, mesa.fichas[quem]);
    QVERIFY(v);
    mesa.porAssento[lider]->envia("DS;");
    QVERIFY(MesaTeste::ateComando(v, "DK ").startsWith("DK "));
}

// Dropped after the deal, before acknowledging it: coming back counts as the acknowledgement.
void tst_Retorno::quedaAntesDeConfirmar()
{
    Mesa mesa;
    mesa.servidor->setSemente(3);
    QVERIFY(mesa.sentaComo("Ana", 1, true));
    QVERIFY(mesa.sentaComo("Bia", 2, true));
    QVERIFY(mesa.sentaComo("Caio", 1, true));
    QVERIFY(mesa.sentaComo("Duda", 2, false));
    for (int i = 1; i <= 4; ++i)
        (void)MesaTeste::ateComando(mesa.porAssento[i], "DK ");
    for (int i : {1, 3, 4})
        mesa.porAssento[i]->envia("OK;");
    QTRY_COMPARE(mesa.servidor->confirmacoes(), 3);
    QVERIFY(mesa.cai(2));
    ClienteTeste *v = mesa.volta(2, mesa.fichas[2]);
    QVERIFY(v);
    QVERIFY(MesaTeste::ateComando(v, "ES ").startsWith("ES 0 0 "));
    QCOMPARE(MesaTeste::ateComando(v, "IN "),
             "IN " + QByteArray::number(numeroRelat(2, mesa.servidor->primeiro())) + ";");
    QVERIFY(mesa.servidor->arbitro().emJogo());
}

QTEST_GUILESS_MAIN(tst_Retorno)
#include "tst_retorno.moc"
