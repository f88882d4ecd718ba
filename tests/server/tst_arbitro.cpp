#include "mesateste.h"

#include "protocol/assentos.h"

#include <QtTest>

// The server as referee: plays that no honest player program sends are refused with a log line
// and go no further, and an accusation is judged from the cards the accused actually played.
class tst_Arbitro : public QObject
{
    Q_OBJECT

private slots:
    void jogadaIgnorada_data();
    void jogadaIgnorada();
    void acusacaoPelasCartas_data();
    void acusacaoPelasCartas();
    void maoInteiraPeloServidor();
    void renunciaSoQuemTinhaONaipe_data();
    void renunciaSoQuemTinhaONaipe();
    void placarComoOsJogadores();

private:
    enum Caso {
        AntesDoInicio,
        ForaDaVez,
        NaoRecebida,
        CodigosForaDoBaralho,
        JaJogada,
        NaoSegueNaipe,
        DepoisDoVeredito,
        DepoisDaDecimaVaza,
    };
};

using regras::Carta;

void tst_Arbitro::jogadaIgnorada_data()
{
    QTest::addColumn<int>("caso");
    QTest::addColumn<QString>("motivo");

    QTest::newRow("dealt, not yet acknowledged") << int(AntesDoInicio) << "nenhuma mão em jogo";
    QTest::newRow("not the sender's turn") << int(ForaDaVez) << "não é a vez desse jogador";
    QTest::newRow("a card of another player") << int(NaoRecebida) << "carta que ele não recebeu";
    QTest::newRow("codes of no card") << int(CodigosForaDoBaralho) << "carta que ele não recebeu";
    QTest::newRow("a card already played") << int(JaJogada) << "carta que ele já jogou";
    QTest::newRow("off suit, revoking forbidden")
            << int(NaoSegueNaipe) << "não seguiu o naipe e a renúncia não é permitida";
    QTest::newRow("after a verdict") << int(DepoisDoVeredito) << "nenhuma mão em jogo";
    QTest::newRow("after the tenth trick") << int(DepoisDaDecimaVaza) << "nenhuma mão em jogo";
}

// The play is logged with the player's name and the reason, nobody receives it, a revoke
// announced with it is dropped, and the table goes on: the next legal play is relayed as usual.
void tst_Arbitro::jogadaIgnorada()
{
    QFETCH(int, caso);
    QFETCH(QString, motivo);

    MesaTeste mesa;
    mesa.servidor->setSemente(7);
    mesa.servidor->setRenunciaPermitida(caso == DepoisDoVeredito);
    mesa.completa();
    const Arbitro &a = mesa.servidor->arbitro();

    int s = 0;
    Carta c;
    switch (caso) {
    case AntesDoInicio:
        s = mesa.servidor->distribuidor() % 4 + 1;
        c = a.maoDistribuida(s)[0];
        break;
    case ForaDaVez:
        QVERIFY(mesa.comeca());
        s = regras::vizinho(a.vez(), 1);
        c = mesa.cartaLegal(s);
        break;
    case NaoRecebida:
        QVERIFY(mesa.comeca());
        s = a.vez();
        c = a.maoDistribuida(regras::vizinho(s, 1))[0];
        break;
    case CodigosForaDoBaralho:
        QVERIFY(mesa.comeca());
        s = a.vez();
        c = {9, 99};
        break;
    case JaJogada:
        QVERIFY(mesa.comeca());
        for (int k = 0; k < 4; ++k)
            QVERIFY(mesa.jogaLegal());
        s = a.vez();
        c = a.vazaAnterior()->cartas[s];
        break;
    case NaoSegueNaipe: {
        Carta saida, segue;
        QVERIFY(mesa.preparaRenuncia(saida, c, segue));
        s = regras::vizinho(a.vez(), 1);
        QVERIFY(mesa.jogaLegal());
        QCOMPARE(a.vez(), s);
        break;
    }
    case DepoisDoVeredito:
        QVERIFY(mesa.comeca());
        s = a.vez();
        mesa.porAssento[s]->envia("AR 2;");
        for (int i = 1; i <= 4; ++i)
            QVERIFY(mesa.porAssento[i]->leComando().startsWith("RR "));
        c = mesa.cartaLegal(s);
        break;
    case DepoisDaDecimaVaza:
        QVERIFY(mesa.comeca());
        for (int k = 0; k < 40; ++k)
            QVERIFY(mesa.jogaLegal());
        QCOMPARE(a.fase(), Arbitro::Fase::Encerrada);
        s = a.vez();
        c = a.maoDistribuida(s)[9];
        break;
    }
    const bool emJogo = a.emJogo();
    const auto jogadasAntes = a.jogadas().size();

    const int linhasAntes = mesa.linhas.size();
    mesa.porAssento[s]->envia(MesaTeste::textoJogada(c) + "RE;");
    QTRY_COMPARE(mesa.linhas.size(), linhasAntes + 1);
    const QString linha = mesa.linhas.last();
    QVERIFY2(linha.startsWith(QStringLiteral("%1 (assento %2): jogada ").arg(mesa.servidor->nome(s)).arg(s)),
             qPrintable(linha));
    QVERIFY2(linha.endsWith(QStringLiteral(" ignorada, %1.").arg(motivo)), qPrintable(linha));
    if (caso == CodigosForaDoBaralho)
        QCOMPARE(linha, QStringLiteral("%1 (assento %2): jogada naipe 9 valor 99 ignorada, carta que ele não recebeu.")
                                .arg(mesa.servidor->nome(s)).arg(s));

    QCOMPARE(a.jogadas().size(), jogadasAntes);
    QVERIFY(!mesa.servidor->renunciou(s));
    for (const Arbitro::Jogada &j : a.jogadas())
        QVERIFY(!j.declarada);

    // Nothing went out: a chat from the same player is the next thing everybody sees.
    mesa.porAssento[s]->envia("CH \"e agora\";");
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(mesa.porAssento[i]->leComando(), "CH " + QByteArray::number(numeroRelat(i, s)) + " \"e agora\";");
    if (emJogo)
        QVERIFY(mesa.jogaLegal());
    QVERIFY(mesa.porAssento[s]->conectado());
}

void tst_Arbitro::acusacaoPelasCartas_data()
{
    QTest::addColumn<bool>("renuncia");
    QTest::addColumn<bool>("anuncia");
    QTest::addColumn<int>("veredito");

    QTest::newRow("revoke announced with RE") << true << true << 1;
    QTest::newRow("revoke without RE") << true << false << 1;
    QTest::newRow("followed suit, no RE") << false << false << 0;
    QTest::newRow("RE with a card that followed suit") << false << true << 0;
}

// The player after the first one revokes or not, announcing it or not; the next player accuses
// it. Every seat receives the verdict that the cards give, and the hand is over.
void tst_Arbitro::acusacaoPelasCartas()
{
    QFETCH(bool, renuncia);
    QFETCH(bool, anuncia);
    QFETCH(int, veredito);

    MesaTeste mesa;
    mesa.servidor->setSemente(31);
    mesa.servidor->setRenunciaPermitida(true);
    mesa.completa();
    const Arbitro &a = mesa.servidor->arbitro();
    Carta saida, fora, segue;
    QVERIFY(mesa.preparaRenuncia(saida, fora, segue));
    const int lider = a.vez();
    const int acusado = regras::vizinho(lider, 1);
    const int acusador = regras::vizinho(acusado, 1);

    mesa.porAssento[lider]->envia(MesaTeste::textoJogada(saida));
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(mesa.porAssento[i]->leComando(), MesaTeste::relayDe(i, lider, saida));
    const Carta jogada = renuncia ? fora : segue;
    mesa.porAssento[acusado]->envia(MesaTeste::textoJogada(jogada) + (anuncia ? "RE;" : ""));
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(mesa.porAssento[i]->leComando(), MesaTeste::relayDe(i, acusado, jogada));
    QTRY_COMPARE(a.jogadas().size(), size_t(2));
    QCOMPARE(a.jogadas().back().renuncia, renuncia);
    QCOMPARE(a.jogadas().back().declarada, anuncia);

    mesa.porAssento[acusador]->envia("AR 4;");   // the player before the accuser
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(mesa.porAssento[i]->leComando(),
                 QByteArray("RR %1 %2 %3;")
                         .replace("%1", QByteArray::number(numeroRelat(i, acusador)))
                         .replace("%2", QByteArray::number(numeroRelat(i, acusado)))
                         .replace("%3", QByteArray::number(veredito)));
    QCOMPARE(mesa.servidor->renunciou(acusado), renuncia);
    QCOMPARE(a.fase(), Arbitro::Fase::Encerrada);

    // The verdict ended the hand: the next player's card goes nowhere.
    const int linhasAntes = mesa.linhas.size();
    const int proximo = regras::vizinho(acusado, 1);
    mesa.porAssento[proximo]->envia(MesaTeste::textoJogada(mesa.cartaLegal(proximo)));
    QTRY_COMPARE(mesa.linhas.size(), linhasAntes + 1);
    QVERIFY(mesa.linhas.last().endsWith(QStringLiteral("nenhuma mão em jogo.")));

    // The same accusation gives the same verdict until the next deal, which clears it.
    mesa.porAssento[acusador]->envia("AR 4;");
    QVERIFY(mesa.porAssento[1]->leComando().endsWith(QByteArray::number(veredito) + ';'));
    QVERIFY(mesa.redistribui());
    mesa.porAssento[acusador]->envia("AR 4;");
    QVERIFY(mesa.porAssento[1]->leComando().endsWith(" 0;"));
}

// A whole hand of legal plays: the server's account agrees with the relays everybody received,
// closes each trick for the strongest card and gives the turn to its winner.
void tst_Arbitro::maoInteiraPeloServidor()
{
    MesaTeste mesa;
    mesa.servidor->setSemente(99);
    mesa.completa();
    QVERIFY(mesa.comeca());
    const Arbitro &a = mesa.servidor->arbitro();
    QCOMPARE(a.fase(), Arbitro::Fase::EmJogo);
    QCOMPARE(a.vez(), a.distribuidor() % 4 + 1);
    int pontos[3] = {};
    for (int vaza = 0; vaza < 10; ++vaza) {
        const int lider = a.vez();
        std::array<Carta, 5> mesaVaza {};
        for (int k = 0; k < 4; ++k) {
            const int s = a.vez();
            QCOMPARE(s, (lider + k - 1) % 4 + 1);
            mesaVaza[s] = mesa.cartaLegal(s);
            QVERIFY(mesa.jogaLegal());
        }
        const int vencedor = regras::vencedorVaza(mesaVaza, lider, a.trunfo().naipe);
        QCOMPARE(a.vazas().back().vencedor, vencedor);
        QCOMPARE(a.vez(), vencedor);
        pontos[vencedor % 2 == 1 ? 1 : 2] += regras::pontosVaza(mesaVaza);
    }
    QCOMPARE(a.fase(), Arbitro::Fase::Encerrada);
    QCOMPARE(a.pontos(1), pontos[1]);
    QCOMPARE(a.pontos(2), pontos[2]);
    QCOMPARE(pontos[1] + pontos[2], 120);
    for (int i = 1; i <= 4; ++i)
        QVERIFY(a.maoRestante(i).empty());
}

namespace {

// Seat 1 holds low clubs and low diamonds, seat 2 the high ones, seat 3 all the hearts and seat 4,
// the dealer, all the spades; the trump is the 2 of spades. Seat 1 plays first.
Arbitro::Maos maosFeitas()
{
    Arbitro::Maos m {};
    for (int k = 0; k < 5; ++k) {
        m[0][k] = {1, regras::ordemValores[k]};
        m[0][k + 5] = {2, regras::ordemValores[k]};
        m[1][k] = {1, regras::ordemValores[k + 5]};
        m[1][k + 5] = {2, regras::ordemValores[k + 5]};
    }
    for (int k = 0; k < 10; ++k) {
        m[2][k] = {3, regras::ordemValores[k]};
        m[3][k] = {4, regras::ordemValores[k]};
    }
    return m;
}

} // namespace

void tst_Arbitro::renunciaSoQuemTinhaONaipe_data()
{
    QTest::addColumn<int>("acusado");
    QTest::addColumn<int>("veredito");
    QTest::newRow("off suit while holding it") << 2 << 1;
    QTest::newRow("off suit, void in it") << 3 << 0;
    QTest::newRow("trumped, void in it") << 4 << 0;
    QTest::newRow("led the trick") << 1 << 0;
}

// Clubs are led; seat 2 plays a diamond while it holds clubs, seats 3 and 4 have no clubs. Only
// seat 2 revoked, and a verdict ends the hand with 120 points to one side.
void tst_Arbitro::renunciaSoQuemTinhaONaipe()
{
    QFETCH(int, acusado);
    QFETCH(int, veredito);
    Arbitro a;
    a.distribui(maosFeitas(), 4, {4, 2}, true, 3);
    QCOMPARE(a.avalia(1, {1, 2}), Arbitro::Recusa::SemMao);
    a.comeca(1);
    const Carta jogadas[] = {{1, 2}, {2, 12}, {3, 2}, {4, 2}};
    for (int s = 1; s <= 4; ++s) {
        QCOMPARE(a.avalia(s, jogadas[s - 1]), Arbitro::Recusa::Nenhuma);
        a.joga(s, jogadas[s - 1]);
    }
    QCOMPARE(a.vazas().size(), size_t(1));
    QCOMPARE(a.vazas()[0].vencedor, 4);       // the 2 of trumps
    QCOMPARE(a.vazas()[0].pontos, 2);         // the queen of diamonds
    QCOMPARE(a.pontos(2), 2);
    QCOMPARE(a.vez(), 4);
    QCOMPARE(a.renunciou(2), true);

    const int acusador = regras::vizinho(acusado, 1);
    QCOMPARE(a.julga(acusador, acusado), veredito);
    QCOMPARE(a.fase(), Arbitro::Fase::Encerrada);
    QCOMPARE(a.avalia(4, {4, 3}), Arbitro::Recusa::SemMao);
    const int duplaAcusado = acusado % 2 == 1 ? 1 : 2;
    const int ganha = veredito == 1 ? 3 - duplaAcusado : duplaAcusado;
    QCOMPARE(a.pontosMarcados(ganha), 120);
    QCOMPARE(a.pontosMarcados(3 - ganha), 0);
    QCOMPARE(a.placar().mostrado1, ganha == 1 ? 4 : 0);
    QCOMPARE(a.placar().mostrado2, ganha == 2 ? 4 : 0);
    QVERIFY(a.placar().fimDePartida);
    QCOMPARE(a.jogos(1) + a.jogos(2), 0);
}

// The match as the player programs keep it: the tenth trick scores the card points, a verdict
// scores 120 to 0 even before the first play, a new deal keeps the totals and a seating starts the
// match again.
void tst_Arbitro::placarComoOsJogadores()
{
    Arbitro a;
    a.distribui(maosFeitas(), 4, {4, 2}, false, 3);
    a.comeca(1);
    QCOMPARE(a.avalia(2, {1, 12}), Arbitro::Recusa::ForaDaVez);
    a.joga(1, {1, 2});
    QCOMPARE(a.avalia(2, {2, 12}), Arbitro::Recusa::NaoSegueNaipe);
    QCOMPARE(a.avalia(2, {3, 2}), Arbitro::Recusa::NaoRecebida);
    QCOMPARE(a.avalia(2, {1, 12}), Arbitro::Recusa::Nenhuma);
    while (a.emJogo()) {
        const int s = a.vez();
        const std::vector<Carta> mao = a.maoRestante(s);
        const auto c = std::find_if(mao.begin(), mao.end(),
                                    [&](Carta c) { return a.avalia(s, c) == Arbitro::Recusa::Nenhuma; });
        QVERIFY(c != mao.end());
        a.joga(s, *c);
    }
    QCOMPARE(a.vazasJogadas(), 10);
    QCOMPARE(a.jogadas().size(), size_t(40));
    QCOMPARE(a.pontos(1) + a.pontos(2), 120);
    QCOMPARE(a.pontosMarcados(1), a.pontos(1));
    regras::Placar esperado = regras::pontuaMao(a.pontos(1), a.pontos(2), 0, 0, 1);
    QCOMPARE(a.jogos(1), esperado.jogos1);
    QCOMPARE(a.jogos(2), esperado.jogos2);
    QCOMPARE(a.placar().mostrado1, esperado.mostrado1);

    a.distribui(maosFeitas(), 3, {4, 2}, false, 3);
    QCOMPARE(a.numero(), 2);
    QVERIFY(a.jogadas().empty());
    QCOMPARE(a.jogos(1), esperado.jogos1);
    QCOMPARE(a.jogos(2), esperado.jogos2);
    QCOMPARE(a.julga(3, 4), 0);   // before the first play: seat 4's side gets the points
    esperado = regras::pontuaMao(0, 120, esperado.jogos1, esperado.jogos2, esperado.valorBase);
    QCOMPARE(a.placar().mostrado2, esperado.mostrado2);
    QCOMPARE(a.jogos(2), esperado.jogos2);
    QCOMPARE(a.fase(), Arbitro::Fase::Encerrada);

    a.zeraPartida();
    QCOMPARE(a.jogos(1), 0);
    QCOMPARE(a.jogos(2), 0);
    QCOMPARE(a.valorBase(), 1);
}

QTEST_GUILESS_MAIN(tst_Arbitro)
#include "tst_arbitro.moc"
