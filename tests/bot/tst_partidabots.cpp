#include "bot/mesalocal.h"

#include <QSignalSpy>
#include <QTest>

// Four bots play whole matches through the real server on a loopback port. No score travels on
// the wire: each bot decides every trick and keeps the score by itself, so the four must agree.
class tst_PartidaBots : public QObject
{
    Q_OBJECT

private slots:
    void partidaInteira_data();
    void partidaInteira();
};

void tst_PartidaBots::partidaInteira_data()
{
    QTest::addColumn<bool>("aleatoriosNaDupla2");
    QTest::addColumn<quint32>("semente");

    QTest::newRow("four strategic bots") << false << 11u;
    QTest::newRow("strategic pair against a random pair") << true << 12u;
    QTest::newRow("another deal sequence") << false << 2026u;
}

void tst_PartidaBots::partidaInteira()
{
    QFETCH(bool, aleatoriosNaDupla2);
    QFETCH(quint32, semente);

    const auto modo2 = aleatoriosNaDupla2 ? JogadorBot::Modo::Aleatorio : JogadorBot::Modo::Estrategia;
    MesaLocal mesa({MesaLocal::Lugar{QStringLiteral("Ana"), 1, JogadorBot::Modo::Estrategia},
                    MesaLocal::Lugar{QStringLiteral("Bia"), 2, modo2},
                    MesaLocal::Lugar{QStringLiteral("Caio"), 1, JogadorBot::Modo::Estrategia},
                    MesaLocal::Lugar{QStringLiteral("Duda"), 2, modo2}},
                   semente);

    std::array<std::unique_ptr<QSignalSpy>, 4> maos;
    std::array<std::unique_ptr<QSignalSpy>, 4> partidas;
    for (int i = 0; i < 4; ++i) {
        maos[i] = std::make_unique<QSignalSpy>(mesa.bot(i), &JogadorBot::maoEncerrada);
        partidas[i] = std::make_unique<QSignalSpy>(mesa.bot(i), &JogadorBot::partidaEncerrada);
    }
    QSignalSpy sentados(&mesa, &MesaLocal::sentados);
    QVERIFY(mesa.inicia());
    QVERIFY(sentados.wait(10000));

    // Every bot sits in the team it asked for.
    for (int i = 0; i < 4; ++i)
        QCOMPARE((mesa.assentoDe(i) + 1) % 2 + 1, mesa.bot(i)->dupla());

    QTRY_VERIFY_WITH_TIMEOUT(partidas[0]->count() >= 1 && partidas[1]->count() >= 1 && partidas[2]->count() >= 1
                                 && partidas[3]->count() >= 1,
                             120000);

    // Each bot reports its own side first; turn every report into (team 1, team 2).
    auto porDupla = [&](int i, const QList<QVariant> &args) {
        const int a = args.at(0).toInt();
        const int b = args.at(1).toInt();
        return mesa.bot(i)->dupla() == 1 ? qMakePair(a, b) : qMakePair(b, a);
    };
    const QPair<int, int> fim = porDupla(0, partidas[0]->first());
    QVERIFY2(qMax(fim.first, fim.second) >= 4, qPrintable(QStringLiteral("%1 - %2").arg(fim.first).arg(fim.second)));
    QVERIFY(fim.first != fim.second);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(porDupla(i, partidas[i]->first()), fim);

    // The hands up to the end of the match, hand by hand.
    const int n = int(maos[0]->count());
    QVERIFY(n >= 1);
    int jogos1 = 0;
    int jogos2 = 0;
    int valorBase = 1;
    int maosDaPartida = 0;
    for (int h = 0; h < n; ++h) {
        const QPair<int, int> pontos = porDupla(0, maos[0]->at(h));
        QCOMPARE(pontos.first + pontos.second, 120);
        for (int i = 1; i < 4; ++i) {
            if (h < maos[i]->count())
                QCOMPARE(porDupla(i, maos[i]->at(h)), pontos);
        }
        const regras::Placar p = regras::pontuaMao(pontos.first, pontos.second, jogos1, jogos2, valorBase);
        jogos1 = p.jogos1;
        jogos2 = p.jogos2;
        valorBase = p.valorBase;
        if (p.fimDePartida) {
            QCOMPARE(qMakePair(p.mostrado1, p.mostrado2), fim);
            maosDaPartida = h + 1;
            break;
        }
    }
    QVERIFY(maosDaPartida > 0);
    for (int i = 0; i < 4; ++i)
        QVERIFY(maos[i]->count() >= maosDaPartida);
}

QTEST_GUILESS_MAIN(tst_PartidaBots)
#include "tst_partidabots.moc"
