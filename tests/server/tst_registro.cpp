/*
 * Tests the hand log, which writes one JSON object per line to a file. Hands are played by
 * automatic players against an in-process server or against the built server program, and the file
 * is then read back with leLinhas. repete replays each recorded hand through the regras functions
 * independently of the server. Its results and the players' own tallies must match what the line
 * records. RegistroMaos must be opened on its path before acompanha ties it to a server; only then
 * do players connect.
 */
#include "jogadorauto.h"
#include "mesateste.h"

#include "protocol/assentos.h"
#include "server/registro.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <set>

// The record of hands: hands played through the real server, written one JSON line each, read
// back and replayed through the rules, and held against what the players themselves saw.
class tst_Registro : public QObject
{
    Q_OBJECT

private slots:
    void partidaInteira();
    void acusacaoRegistrada();
    void acrescentaAoQueJaExiste();
    void programaSemJanelaGravaAntesDeEncerrar();
    void caminhoRuim_data();
    void caminhoRuim();
};

namespace {

using regras::Carta;

// Returns the parsed lines, skipping empty ones, or an empty list if the file cannot be opened or
// any line is not a JSON object. When asked, completas reports whether the file is empty or ends
// with a newline, so a half-written last line can be told apart: "{…}\n{…" gives false.
QList<QJsonObject> leLinhas(const QString &caminho, bool *completas = nullptr)
{
    QFile f(caminho);
    QList<QJsonObject> linhas;
    if (!f.open(QIODevice::ReadOnly))
        return linhas;
    const QByteArray tudo = f.readAll();
    if (completas)
        *completas = tudo.isEmpty() || tudo.endsWith('\n');
    for (const QByteArray &l : tudo.split('\n')) {
        if (l.isEmpty())
            continue;
        QJsonParseError erro;
        const QJsonDocument d = QJsonDocument::fromJson(l, &erro);
        if (erro.error != QJsonParseError::NoError || !d.isObject())
            return {};
        linhas << d.object();
    }
    return linhas;
}

// A card is stored as a two-element array, with the suit first and the value second, matching
// Carta's member order.
Carta carta(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return {a.at(0).toInt(), a.at(1).toInt()};
}

// Reads a [team 1, team 2] pair, as used for the points and games fields.
QPair<int, int> par(const QJsonValue &v)
{
    const QJsonArray a = v.toArray();
    return {a.at(0).toInt(), a.at(1).toInt()};
}

// Replays one recorded hand that ran to its tenth trick through the rules: the deal is a whole
// deck, every play is its player's own card in turn and follows suit, and each trick goes to the
// card the rules say, with its points. Returns the card points of teams 1 and 2.
QPair<int, int> repete(const QJsonObject &mao)
{
    // Index 0 of the seat arrays is unused; seats run from 1 to 4.
    std::array<std::array<Carta, 10>, 5> maos {};
    std::set<std::pair<int, int>> baralho;
    const QJsonArray ms = mao.value("maos").toArray();
    if (ms.size() != 4)
        return {-1, -1};
    for (int s = 1; s <= 4; ++s) {
        const QJsonArray m = ms.at(s - 1).toArray();
        for (int k = 0; k < 10 && k < m.size(); ++k) {
            maos[s][k] = carta(m.at(k));
            if (regras::naipeValido(maos[s][k].naipe) && regras::valorValido(maos[s][k].valor))
                baralho.insert({maos[s][k].naipe, maos[s][k].valor});
        }
    }
    // The set keeps only distinct, valid (suit, value) pairs, so exactly 40 means the four hands
    // make up a whole deck with no repeats.
    if (baralho.size() != 40)
        return {-2, -2};
    const Carta trunfo = carta(mao.value("trunfo"));
    const int distribuidor = mao.value("distribuidor").toInt();
    const auto &maoDist = maos[distribuidor];
    // The trump card shown must be one of the dealer's own ten cards.
    if (std::find(maoDist.begin(), maoDist.end(), trunfo) == maoDist.end())
        return {-3, -3};

    const QJsonArray jogadas = mao.value("jogadas").toArray();
    const QJsonArray vazas = mao.value("vazas").toArray();
    if (jogadas.size() != 40 || vazas.size() != 10)
        return {-4, -4};
    // Marks each card as it is played, so the same card cannot be played twice.
    std::array<std::array<bool, 10>, 5> jogada {};
    int lider = mao.value("primeiro").toInt();
    // The first leader must be the seat after the dealer; for example, dealer 4 gives 4 % 4 + 1 =
    // 1.
    if (lider != distribuidor % 4 + 1)
        return {-5, -5};
    int pontos[3] = {};
    for (int v = 0; v < 10; ++v) {
        std::array<Carta, 5> naMesa {};
        for (int k = 0; k < 4; ++k) {
            const QJsonObject j = jogadas.at(4 * v + k).toObject();
            const int s = j.value("assento").toInt();
            const Carta c = carta(j.value("carta"));
            // Play k of a trick belongs to the seat k places after the leader; for example, leader
            // 3 and k = 2 gives (3 + 2 − 1) % 4 + 1 = 1. For per-trick failures the second value
            // is the trick index.
            if (s != (lider + k - 1) % 4 + 1)
                return {-6, v};
            // The leading play has no suit to follow and passes 0; the later plays follow the suit
            // of the leader's card already on the table.
            const int naipeSaida = k == 0 ? 0 : naMesa[lider].naipe;
            bool temNaipe = false;
            int achada = -1;
            for (int i = 0; i < 10; ++i) {
                if (jogada[s][i])
                    continue;
                // Only cards not yet played count toward holding the led suit, and the card being
                // played is included.
                temNaipe = temNaipe || maos[s][i].naipe == naipeSaida;
                if (maos[s][i] == c)
                    achada = i;
            }
            // Any play marked as a revoke fails the replay, since only complete, lawful hands are
            // expected here.
            if (achada < 0 || !regras::seguePossivel(c.naipe, naipeSaida, temNaipe) || j.contains("renuncia"))
                return {-7, v};
            jogada[s][achada] = true;
            naMesa[s] = c;
        }
        const int vencedor = regras::vencedorVaza(naMesa, lider, trunfo.naipe);
        const QJsonObject vz = vazas.at(v).toObject();
        if (vz.value("saida").toInt() != lider || vz.value("vencedor").toInt() != vencedor
            || vz.value("pontos").toInt() != regras::pontosVaza(naMesa))
            return {-8, v};
        // Odd seats score for team 1 and even seats for team 2, and the trick's winner leads the
        // next one.
        pontos[vencedor % 2 == 1 ? 1 : 2] += regras::pontosVaza(naMesa);
        lider = vencedor;
    }
    return {pontos[1], pontos[2]};
}

} // namespace

// Four players that play by themselves go through a whole match. Every hand's line replays to the
// same winners and points, its hands are those the players received, its trick winners and card
// points are those each player worked out, and the match totals follow the scoring rule to the end
// of the match.
void tst_Registro::partidaInteira()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString caminho = dir.filePath(QStringLiteral("maos.jsonl"));

    MesaTeste mesa;
    // A fixed seed makes the deals repeatable from run to run.
    mesa.servidor->setSemente(4242);
    RegistroMaos registro;
    QVERIFY2(registro.abre(caminho), qPrintable(registro.erro()));
    registro.acompanha(mesa.servidor.get());

    const QByteArray nomes[4] = {"Ana", "Bia", "Caio", "Duda"};
    std::vector<std::unique_ptr<JogadorAuto>> jogadores;
    for (int k = 0; k < 4; ++k) {
        // Alternating the team numbers 1, 2, 1, 2 puts two players on each team.
        jogadores.push_back(std::make_unique<JogadorAuto>(nomes[k], k % 2 + 1));
        QVERIFY(jogadores.back()->conecta(mesa.servidor->porta()));
        QTRY_VERIFY(jogadores.back()->sentado());
    }
    // The server chooses the seats, so each player is matched to its absolute seat by name.
    std::array<JogadorAuto *, 5> porAssento {};
    for (int s = 1; s <= 4; ++s)
        for (auto &j : jogadores)
            if (mesa.servidor->nome(s) == QString::fromLatin1(j->nome()))
                porAssento[s] = j.get();
    for (int s = 1; s <= 4; ++s)
        QVERIFY(porAssento[s]);

    // Returns the 1-based number of the first line that ends the match, or 0 if there is none yet.
    auto fimDaPartida = [&] {
        const QList<QJsonObject> linhas = leLinhas(caminho);
        for (int h = 0; h < linhas.size(); ++h)
            if (linhas[h].value("fimDePartida").toBool())
                return h + 1;
        return 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(fimDaPartida() > 0, 120000);
    const int n = fimDaPartida();
    // Stopping the deals keeps the players from starting another match while their per-hand
    // tallies are read.
    for (auto &j : jogadores)
        j->setDistribui(false);
    for (int s = 1; s <= 4; ++s)
        QTRY_VERIFY(porAssento[s]->pontosPorMao().size() >= n);

    const QList<QJsonObject> linhas = leLinhas(caminho);
    // The scoring state at the start of a match: no games on either side and a base value of 1.
    int jogos1 = 0, jogos2 = 0, valorBase = 1;
    int distribuidor = linhas[0].value("distribuidor").toInt();
    for (int h = 0; h < n; ++h) {
        const QJsonObject &l = linhas[h];
        const QString onde = QStringLiteral("hand %1").arg(h + 1);
        QVERIFY2(QDateTime::fromString(l.value("hora").toString(), Qt::ISODateWithMs).isValid(), qPrintable(onde));
        QCOMPARE(l.value("mao").toInt(), h + 1);
        QCOMPARE(l.value("nivel").toInt(), 3);
        QCOMPARE(l.value("renunciaPermitida").toBool(), false);
        QCOMPARE(l.value("fim").toString(), QStringLiteral("vazas"));
        QVERIFY(!l.contains("acusacao"));
        for (int s = 1; s <= 4; ++s)
            QCOMPARE(l.value("nomes").toArray().at(s - 1).toString(), mesa.servidor->nome(s));
        QCOMPARE(l.value("distribuidor").toInt(), distribuidor);
        // The deal passes to the previous seat number, wrapping from 1 to 4; for example, 3 is
        // followed by 2.
        distribuidor = distribuidor == 1 ? 4 : distribuidor - 1;

        for (int s = 1; s <= 4; ++s) {
            const QJsonArray m = l.value("maos").toArray().at(s - 1).toArray();
            const auto &recebida = porAssento[s]->maosRecebidas().at(h);
            for (int k = 0; k < 10; ++k)
                QCOMPARE(carta(m.at(k)), recebida[k]);
        }

        const QPair<int, int> pontos = repete(l);
        QVERIFY2(pontos.first >= 0, qPrintable(onde + QStringLiteral(": replay failed %1 %2").arg(pontos.first).arg(pontos.second)));
        // The card points of a full hand always add up to 120.
        QCOMPARE(pontos.first + pontos.second, 120);
        QCOMPARE(par(l.value("pontosVazas")), pontos);
        QCOMPARE(par(l.value("pontos")), pontos);

        // What each player worked out from the relays, turned into absolute seats and teams.
        const QJsonArray vazas = l.value("vazas").toArray();
        for (int s = 1; s <= 4; ++s) {
            const QPair<int, int> visto = porAssento[s]->pontosPorMao().at(h);
            // Each player records its own team's points first, so the pair is swapped back for
            // seats 2 and 4.
            QCOMPARE(s % 2 == 1 ? visto : qMakePair(visto.second, visto.first), pontos);
            for (int v = 0; v < 10; ++v)
                QCOMPARE(numeroAbsoluto(s, porAssento[s]->vencedores().at(10 * h + v)),
                         vazas.at(v).toObject().value("vencedor").toInt());
        }

        // pontuaMao is fed the running totals, so the games and base value written on each line
        // are checked against the scoring rule, hand after hand.
        const regras::Placar p = regras::pontuaMao(pontos.first, pontos.second, jogos1, jogos2, valorBase);
        QCOMPARE(par(l.value("jogos")), qMakePair(p.mostrado1, p.mostrado2));
        QCOMPARE(l.value("fimDePartida").toBool(), p.fimDePartida);
        QCOMPARE(l.value("valorBase").toInt(), p.valorBase);
        jogos1 = p.jogos1;
        jogos2 = p.jogos2;
        valorBase = p.valorBase;
    }
    // After the hand that ends the match, the running game counts come back as zero.
    QCOMPARE(jogos1, 0);
    QCOMPARE(jogos2, 0);
}

// A revoke without RE, then an accusation: the line is the hand as far as it went, the revoking
// play marked, the verdict, 120 points to the accuser's side and the match that gives.
void tst_Registro::acusacaoRegistrada()
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("maos.jsonl"));
    MesaTeste mesa;
    mesa.servidor->setSemente(5);
    // Revokes are allowed here, so the server takes the off-suit card and waits for an accusation.
    mesa.servidor->setRenunciaPermitida(true);
    RegistroMaos registro;
    QVERIFY(registro.abre(caminho));
    registro.acompanha(mesa.servidor.get());
    mesa.completa();

    Carta saida, fora, segue;
    QVERIFY(mesa.preparaRenuncia(saida, fora, segue));
    const Arbitro &a = mesa.servidor->arbitro();
    const int lider = a.vez();
    // The accused player plays right after the leader, and the accuser right after the accused, so
    // the accuser is on the other team.
    const int acusado = regras::vizinho(lider, 1);
    const int acusador = regras::vizinho(acusado, 1);
    mesa.porAssento[lider]->envia(MesaTeste::textoJogada(saida));
    QCOMPARE(mesa.porAssento[acusado]->leComando(), MesaTeste::relayDe(acusado, lider, saida));
    mesa.porAssento[acusado]->envia(MesaTeste::textoJogada(fora));
    QCOMPARE(mesa.porAssento[acusador]->leComando(), MesaTeste::relayDe(acusador, lider, saida));
    QCOMPARE(mesa.porAssento[acusador]->leComando(), MesaTeste::relayDe(acusador, acusado, fora));
    // Nothing is written while the hand is still going on.
    QCOMPARE(leLinhas(caminho).size(), 0);

    mesa.porAssento[acusador]->envia("AR 4;");
    // The accusation ends the hand, and its line is then written.
    QTRY_COMPARE(leLinhas(caminho).size(), 1);
    const QJsonObject l = leLinhas(caminho).first();
    QCOMPARE(l.value("fim").toString(), QStringLiteral("acusacao"));
    QCOMPARE(l.value("renunciaPermitida").toBool(), true);
    const QJsonObject ac = l.value("acusacao").toObject();
    QCOMPARE(ac.value("acusador").toInt(), acusador);
    QCOMPARE(ac.value("acusado").toInt(), acusado);
    QCOMPARE(ac.value("veredito").toInt(), 1);
    const QJsonArray jogadas = l.value("jogadas").toArray();
    QCOMPARE(jogadas.size(), 2);
    QCOMPARE(jogadas.at(0).toObject().value("assento").toInt(), lider);
    QCOMPARE(carta(jogadas.at(0).toObject().value("carta")), saida);
    QVERIFY(!jogadas.at(0).toObject().contains("renuncia"));
    QCOMPARE(jogadas.at(1).toObject().value("assento").toInt(), acusado);
    QCOMPARE(carta(jogadas.at(1).toObject().value("carta")), fora);
    QCOMPARE(jogadas.at(1).toObject().value("renuncia").toBool(), true);
    QVERIFY(!jogadas.at(1).toObject().contains("declarada"));
    // The hand ended in the middle of the first trick, so no trick was recorded.
    QCOMPARE(l.value("vazas").toArray().size(), 0);

    const bool acusadorNaDupla1 = acusador % 2 == 1;
    QCOMPARE(par(l.value("pontos")), acusadorNaDupla1 ? qMakePair(120, 0) : qMakePair(0, 120));
    // The full 120 points to one side give 4 games and end the match at once.
    QCOMPARE(par(l.value("jogos")), acusadorNaDupla1 ? qMakePair(4, 0) : qMakePair(0, 4));
    QCOMPARE(l.value("fimDePartida").toBool(), true);
}

// The file is appended to: what an earlier run wrote stays.
void tst_Registro::acrescentaAoQueJaExiste()
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("maos.jsonl"));
    {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A line written before the log is opened must still be the first line afterwards.
        f.write("{\"mao\":1}\n");
    }
    RegistroMaos registro;
    QVERIFY(registro.abre(caminho));
    QVERIFY(registro.anota(QJsonObject {{"mao", 2}}));
    const QList<QJsonObject> linhas = leLinhas(caminho);
    QCOMPARE(linhas.size(), 2);
    QCOMPARE(linhas[0].value("mao").toInt(), 1);
    QCOMPARE(linhas[1].value("mao").toInt(), 2);
}

// The program without a window, stopped by SIGTERM right after a hand ends: the hand is in the
// file, whole.
void tst_Registro::programaSemJanelaGravaAntesDeEncerrar()
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(QStringLiteral("maos.jsonl"));
    QProcess servidor;
    // The server's error output passes straight through, while its standard output is collected to
    // find the port.
    servidor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray saida;
    connect(&servidor, &QProcess::readyReadStandardOutput, this, [&] { saida += servidor.readAllStandardOutput(); });
    // Port 0 has the server pick a free port, which it prints as "Porta: N".
    servidor.start(QStringLiteral(VELCA_SERVIDOR_BIN), {"--headless", "--port", "0", "--record", caminho});
    QVERIFY(servidor.waitForStarted());
    const QRegularExpression portaRe(QStringLiteral("Porta: (\\d+)"));
    QTRY_VERIFY_WITH_TIMEOUT(portaRe.match(QString::fromUtf8(saida)).hasMatch(), 20000);
    const quint16 porta = portaRe.match(QString::fromUtf8(saida)).captured(1).toUShort();

    const QByteArray nomes[4] = {"Ana", "Bia", "Caio", "Duda"};
    std::vector<std::unique_ptr<JogadorAuto>> jogadores;
    for (int k = 0; k < 4; ++k) {
        jogadores.push_back(std::make_unique<JogadorAuto>(nomes[k], k % 2 + 1));
        // With deals turned off before connecting, only the first hand is played, so exactly one
        // line is expected.
        jogadores.back()->setDistribui(false);
        QVERIFY(jogadores.back()->conecta(porta));
        QTRY_VERIFY(jogadores.back()->sentado());
    }
    QTRY_VERIFY_WITH_TIMEOUT(jogadores[0]->pontosPorMao().size() == 1, 20000);
    // On Unix terminate sends SIGTERM; the program must finish the write and then exit with code
    // 0.
    servidor.terminate();
    QVERIFY(servidor.waitForFinished(20000));
    QCOMPARE(servidor.exitStatus(), QProcess::NormalExit);
    QCOMPARE(servidor.exitCode(), 0);

    bool completas = false;
    const QList<QJsonObject> linhas = leLinhas(caminho, &completas);
    // The file must end with a newline, which shows the last line was written completely.
    QVERIFY(completas);
    QCOMPARE(linhas.size(), 1);
    const QPair<int, int> pontos = repete(linhas[0]);
    QVERIFY(pontos.first >= 0);
    QCOMPARE(par(linhas[0].value("pontos")), pontos);
    // The recorded hand is the full ten cards dealt, not what was left at the end.
    QCOMPARE(linhas[0].value("maos").toArray().at(0).toArray().size(), 10);
}

void tst_Registro::caminhoRuim_data()
{
    QTest::addColumn<QStringList>("modo");
    QTest::newRow("without a window") << QStringList {"--headless", "--port", "0"};
    QTest::newRow("console") << QStringList {};
}

// A file that cannot be opened stops the program at once with a message naming it.
void tst_Registro::caminhoRuim()
{
    QFETCH(QStringList, modo);
    QTemporaryDir dir;
    // The directories in this path do not exist, so the file cannot be opened.
    const QString caminho = dir.filePath(QStringLiteral("nao/existe/maos.jsonl"));
    QProcess servidor;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the console mode start its Qt application without a display.
    ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    servidor.setProcessEnvironment(ambiente);
    servidor.start(QStringLiteral(VELCA_SERVIDOR_BIN), modo + QStringList {"--record", caminho});
    QVERIFY(servidor.waitForFinished(20000));
    QCOMPARE(servidor.exitStatus(), QProcess::NormalExit);
    // Exit code 2 marks the failure to open the log, in both modes.
    QCOMPARE(servidor.exitCode(), 2);
    const QString erro = QString::fromUtf8(servidor.readAllStandardError());
    QVERIFY2(erro.contains(QStringLiteral("Não foi possível abrir o registro de mãos '%1'").arg(caminho)), qPrintable(erro));
}

QTEST_GUILESS_MAIN(tst_Registro)
#include "tst_registro.moc"
