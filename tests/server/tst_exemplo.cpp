#include "clienteteste.h"

#include "protocol/assentos.h"
#include "protocol/token.h"
#include "server/distribuicao.h"
#include "server/servidor.h"
#include "server/velcaserver.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

// The protocol's worked exchange, from four players joining to two of them leaving, played
// against the server with raw loopback connections and compared byte for byte. The operator's
// part (allowing revokes, the kick) goes through the console window's menu actions.
class tst_Exemplo : public QObject
{
    Q_OBJECT

private slots:
    void trocaCompleta();

private:
    static QByteArray dkEsperado(const Distribuicao &d, int receptor, int lider);
    static void confereForma(const QByteArray &dk, int assentoLider, const Distribuicao &d, int receptor);
};

QByteArray tst_Exemplo::dkEsperado(const Distribuicao &d, int receptor, int lider)
{
    QByteArray s = "DK";
    for (const regras::Carta &c : d.maos[receptor - 1])
        s += ' ' + QByteArray::number(c.naipe) + ' ' + QByteArray::number(c.valor);
    s += ' ' + QByteArray::number(numeroRelat(receptor, lider)) + ' ' + QByteArray::number(d.trunfo.naipe)
            + ' ' + QByteArray::number(d.trunfo.valor) + ';';
    return s;
}

// What the example's DK lines show, checked on the received text itself: ten cards grouped by
// suit in the deal's suit order with rising values, the dealer's relative seat, and a trump card
// that is one of the dealer's cards.
void tst_Exemplo::confereForma(const QByteArray &dk, int assentoLider, const Distribuicao &d, int receptor)
{
    TToken t;
    t.SetText(QString::fromLatin1(dk));
    QCOMPARE(t.NextToken(), QStringLiteral("DK"));
    QList<int> n;
    while (t.HasMore)
        n << t.NextToken().toInt();
    QCOMPARE(n.size(), 23);
    int ultimoLugar = -1;
    int ultimoNaipe = 0;
    int ultimaOrdem = -1;
    for (int k = 0; k < 10; ++k) {
        const int naipe = n[2 * k];
        const int valor = n[2 * k + 1];
        const int lugar = int(std::find(d.ordemNaipes.begin(), d.ordemNaipes.end(), naipe) - d.ordemNaipes.begin());
        const int ordem = int(std::find(regras::ordemValores.begin(), regras::ordemValores.end(), valor)
                              - regras::ordemValores.begin());
        QVERIFY(lugar < 4 && ordem < 10);
        QVERIFY(lugar > ultimoLugar || (naipe == ultimoNaipe && ordem > ultimaOrdem));
        ultimoLugar = lugar;
        ultimoNaipe = naipe;
        ultimaOrdem = ordem;
    }
    QCOMPARE(n[20], numeroRelat(receptor, assentoLider));
    const regras::Carta trunfo {n[21], n[22]};
    const auto &maoLider = d.maos[assentoLider - 1];
    QVERIFY(std::find(maoLider.begin(), maoLider.end(), trunfo) != maoLider.end());
}

void tst_Exemplo::trocaCompleta()
{
    // The server only relays cards a player holds, so the seed is one whose first deal gives each
    // player the cards the example plays: Duda the 6 of hearts, Caio the ace of clubs beside
    // hearts, Bia the king and Ana the queen of hearts; the trump is the 6 of clubs, as in the
    // example.
    constexpr quint32 semente = 20276284;
    ServidorVelca servidor;
    velcaServer::TForm1 janela(&servidor);
    servidor.setSemente(semente);
    janela.renPermBt->trigger();
    QVERIFY(servidor.renunciaPermitida());
    QVERIFY(servidor.inicia(0, QHostAddress::LocalHost));
    const quint16 porta = servidor.porta();

    // The deals the pinned seed gives: request k uses semente + k, and the table's level is 3.
    const auto deal = [](quint32 s, int lider) {
        QRandomGenerator g(s);
        return distribui([&g](int n) { return int(g.bounded(n)); }, 3, lider);
    };

    ClienteTeste ana, bia, caio, duda;

    QVERIFY(ana.conecta(porta));                               // 1
    ESPERA(ana, "OK;");
    ana.envia("NM \"Ana\" 1;");                                // 2
    ESPERA(ana, "NM 1 \"Ana\";LI;");                           // 3

    QVERIFY(bia.conecta(porta));                               // 4
    ESPERA(bia, "OK;");
    bia.envia("NM \"Bia\" 2;");                                // 5
    ESPERA(ana, "NM 4 \"Bia\";");                              // 6
    ESPERA(bia, "NM 1 \"Bia\" 2 \"Ana\";");                    // 7

    QVERIFY(caio.conecta(porta));                              // 8
    ESPERA(caio, "OK;");
    caio.envia("NM \"Caio\" 1;");                              // 9
    ESPERA(bia, "NM 4 \"Caio\";");                             // 10
    ESPERA(ana, "NM 3 \"Caio\";");
    ESPERA(caio, "NM 1 \"Caio\" 2 \"Bia\" 3 \"Ana\";");        // 11

    QVERIFY(duda.conecta(porta));                              // 12
    ESPERA(duda, "OK;");
    duda.envia("NM \"Duda\" 2;");                              // 13
    ESPERA(caio, "NM 4 \"Duda\";");                            // 14
    ESPERA(bia, "NM 3 \"Duda\";");
    ESPERA(ana, "NM 2 \"Duda\";");
    ESPERA(duda, "NM 2 \"Caio\" 3 \"Bia\" 4 \"Ana\" 1 \"Duda\";");   // 15

    QCOMPARE(janela.jog1ch->text(), QStringLiteral("Caio"));
    QCOMPARE(janela.jog2ch->text(), QStringLiteral("Bia"));
    QCOMPARE(janela.jog3ch->text(), QStringLiteral("Ana"));
    QCOMPARE(janela.jog4ch->text(), QStringLiteral("Duda"));

    // 16 to 19: Ana (seat 3) deals; each player gets its own DK and then RE.
    const Distribuicao primeira = deal(semente, 3);
    ClienteTeste *porAssento[5] = {nullptr, &caio, &bia, &ana, &duda};
    for (int i = 1; i <= 4; ++i) {
        const QByteArray dk = porAssento[i]->leComando();
        confereForma(dk, 3, primeira, i);
        QCOMPARE(dk, dkEsperado(primeira, i, 3));
        ESPERA(*porAssento[i], "RE;");
    }

    duda.envia("OK;");                                         // 20
    caio.envia("OK;");
    ana.envia("OK;");
    bia.envia("OK;");
    ESPERA(caio, "IN 4;");                                     // 21
    ESPERA(bia, "IN 3;");
    ESPERA(ana, "IN 2;");
    ESPERA(duda, "IN 1;");
    ESPERA(bia, "LI;");                                        // 22

    duda.envia("SN 3 6;");                                     // 23
    ESPERA(caio, "SN 4 3 6;");                                 // 24
    ESPERA(bia, "SN 3 3 6;");
    ESPERA(ana, "SN 2 3 6;");
    ESPERA(duda, "SN 1 3 6;");
    caio.envia("SN 1 14;RE;");                                 // 25
    ESPERA(caio, "SN 1 1 14;");                                // 26
    ESPERA(bia, "SN 4 1 14;");
    ESPERA(ana, "SN 3 1 14;");
    ESPERA(duda, "SN 2 1 14;");
    bia.envia("SN 3 13;");                                     // 27
    ESPERA(caio, "SN 2 3 13;");                                // 28
    ESPERA(bia, "SN 1 3 13;");
    ESPERA(ana, "SN 4 3 13;");
    ESPERA(duda, "SN 3 3 13;");
    ana.envia("SN 3 12;");                                     // 29
    ESPERA(caio, "SN 3 3 12;");                                // 30
    ESPERA(bia, "SN 2 3 12;");
    ESPERA(ana, "SN 1 3 12;");
    ESPERA(duda, "SN 4 3 12;");

    bia.envia("AR 4;");                                        // 31
    ESPERA(caio, "RR 2 1 1;");                                 // 32
    ESPERA(bia, "RR 1 4 1;");
    ESPERA(ana, "RR 4 3 1;");
    ESPERA(duda, "RR 3 2 1;");

    ana.envia("CH \"oi \\\"pessoal\\\"\";");                   // 33
    ESPERA(caio, "CH 3 \"oi \\\"pessoal\\\"\";");              // 34
    ESPERA(bia, "CH 2 \"oi \\\"pessoal\\\"\";");
    ESPERA(ana, "CH 1 \"oi \\\"pessoal\\\"\";");
    ESPERA(duda, "CH 4 \"oi \\\"pessoal\\\"\";");

    bia.envia("DS;");                                          // 35
    const Distribuicao segunda = deal(semente + 1, 2);         // 36: Bia deals
    for (int i = 1; i <= 4; ++i) {
        const QByteArray dk = porAssento[i]->leComando();
        confereForma(dk, 2, segunda, i);
        QCOMPARE(dk, dkEsperado(segunda, i, 2));
        ESPERA(*porAssento[i], "RE;");
    }
    QVERIFY(!servidor.renunciou(1));

    caio.envia("OK;");                                         // 37
    bia.envia("OK;");
    ana.envia("OK;");
    duda.envia("OK;");
    ESPERA(caio, "IN 3;");                                     // 38
    ESPERA(bia, "IN 2;");
    ESPERA(ana, "IN 1;");
    ESPERA(duda, "IN 4;");
    ESPERA(caio, "LI;");                                       // 39

    QVERIFY(janela.jog4ch->isEnabled());
    janela.jog4ch->trigger();                                  // 40
    ESPERA(caio, "CH 4 \"-Jogador expulso-\";");
    ESPERA(bia, "CH 3 \"-Jogador expulso-\";");
    ESPERA(ana, "CH 2 \"-Jogador expulso-\";");
    ESPERA(duda, "CH 1 \"-Jogador expulso-\";");
    QVERIFY(duda.esperaFechar());
    ESPERA(caio, "FC 4;");                                     // 41
    ESPERA(bia, "FC 3;");
    ESPERA(ana, "FC 2;");
    QVERIFY(!janela.jog4ch->isEnabled());
    QCOMPARE(janela.jog4ch->text(), QStringLiteral("Duda"));

    caio.fecha();                                              // 42
    ESPERA(bia, "FC 4;");                                      // 43
    ESPERA(ana, "FC 3;");
    ESPERA(bia, "LI;");                                        // 44

    // Nothing else went out: a last chat is the next thing both remaining players see.
    ana.envia("CH \"fim\";");
    ESPERA(bia, "CH 2 \"fim\";");
    ESPERA(ana, "CH 1 \"fim\";");
    QCOMPARE(bia.pendente(), QByteArray());
    QCOMPARE(ana.pendente(), QByteArray());
    QCOMPARE(duda.pendente(), QByteArray());
    QCOMPARE(servidor.conectados(), 2);
    QCOMPARE(servidor.distribuidor(), 2);

    const QStringList log = janela.display->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(log.mid(0, 1), QStringList {QStringLiteral("Servidor Ativo. Aguardando jogadores.")});
    QVERIFY(log.value(1).startsWith(QStringLiteral("IP desse servidor: ")));
    QCOMPARE(log.mid(2), (QStringList {
            QStringLiteral("Aceitando conexão"), QStringLiteral("1 pessoa(s) conectadas"),
            QStringLiteral("Aceitando conexão"), QStringLiteral("2 pessoa(s) conectadas"),
            QStringLiteral("Aceitando conexão"), QStringLiteral("3 pessoa(s) conectadas"),
            QStringLiteral("Aceitando conexão"), QStringLiteral("4 pessoa(s) conectadas")}));
}

QTEST_MAIN(tst_Exemplo)
#include "tst_exemplo.moc"
