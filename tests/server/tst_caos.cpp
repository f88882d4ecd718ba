/*
 * Drives a live server through a seeded burst of connections, closes, resets, operator actions and
 * random command text, waits until it counts no connection, then requires that four new players
 * can still sit, be dealt and play one full hand that every seat reads the same way. comando
 * builds the text of one to several commands from the generator, bagunca runs the chaos loop and
 * drains the connections, and jogaMao seats the players and plays. caosDepoisUmaMaoInteira runs
 * bagunca and then jogaMao on the same MesaTeste, and skips the hand if the chaos phase already
 * failed. The seed feeds both the server's deal and the chaos generator, so a row repeats the same
 * sequence of choices.
 */
#include "mesateste.h"

#include "protocol/assentos.h"
#include "protocol/token.h"
#include "regras/regras.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>

// Chaos at the table: several connections send a seeded, grammar-aware mix of valid, malformed,
// split and out-of-order commands, connect, close and reset, for a bounded number of steps. Then
// four fresh players sit down and play a whole hand, and every one of them sees the same tricks.
// Run under the sanitizers, any fault in the server ends the process.
class tst_Caos : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one seed.
    void caosDepoisUmaMaoInteira_data();
    void caosDepoisUmaMaoInteira();

private:
    static QByteArray comando(QRandomGenerator &g);
    static void bagunca(MesaTeste &mesa, quint32 semente);
    static void jogaMao(MesaTeste &mesa);
};

QByteArray tst_Caos::comando(QRandomGenerator &g)
{
    // The names mix empty text, lone backslashes and quotes, a byte above 127, a 200-byte run and
    // names equal to command words.
    static const QByteArray nomes[] = {"Ana", "", "Ana Rosa", "a\\", "x\\\"y", "\"", "Jos\xe9",
                                       QByteArray(200, 'n'), "DS", "NM"};
    static const QByteArray textos[] = {"oi", "a;b", "diz \\\"oi\\\"", "fim\\", "", " ; ; ",
                                        "\\\\\\", QByteArray(300, 'c')};
    // Besides seats 1 to 4 there are zero, five, a negative, a leading zero, a non-digit, empty
    // text and a value too big for a 32-bit int.
    static const QByteArray numeros[] = {"1", "2", "3", "4", "0", "5", "-1", "03", "x", "",
                                         "99999999999", "14", "7", "11"};
    // Each call draws anew, so the two numbers of an SN are picked independently.
    auto num = [&] { return numeros[g.bounded(int(std::size(numeros)))]; };
    // bounded(14) yields 0 to 13, so OK and SN, with two cases each, come up twice as often as the
    // rest, and only 13 reaches the default.
    switch (g.bounded(14)) {
    case 0:
        return "NM \"" + nomes[g.bounded(int(std::size(nomes)))] + "\" " + num() + ";";
    case 1:
    case 2:
        return "OK;";
    case 3:
    case 4:
        return "SN " + num() + " " + num() + ";";
    case 5:
        return "CH \"" + textos[g.bounded(int(std::size(textos)))] + "\";";
    case 6:
        return "DS;";
    case 7:
        return "RE;";
    case 8:
        return "AR " + num() + ";";
    case 9: {   // random bytes
        // The length is 1 to 39, and any byte may appear, ';', '"' and NUL included.
        QByteArray b(g.bounded(1, 40), '\0');
        for (char &c : b)
            c = char(g.bounded(256));
        return b;
    }
    case 10:   // an unknown word, or a known one without its ";"
        // "SN 1 " has no ';', so the next command sent on this connection is appended to an
        // unfinished one.
        return g.bounded(2) ? QByteArray("XX 1 2;") : QByteArray("SN 1 ");
    case 11:   // an open quote
        // The quote is never closed, so whatever follows on this connection arrives after an open
        // string.
        return "CH \"" + textos[g.bounded(int(std::size(textos)))];
    case 12:   // several at once
        return "SN 1 14;RE;OK;CH \"x\";";
    default:
        // A name followed by four OKs in one write, as a player sitting and acknowledging at once.
        return "NM \"" + nomes[g.bounded(int(std::size(nomes)))] + "\" 1;OK;OK;OK;OK;";
    }
}

// Runs at most 3000 steps or about 20 s, whichever ends first; each step draws k from 0 to 99 to
// pick an action, then all connections still open are dropped.
void tst_Caos::bagunca(MesaTeste &mesa, quint32 semente)
{
    QRandomGenerator g(semente);
    std::vector<std::unique_ptr<ClienteTeste>> pares;
    QElapsedTimer relogio;
    relogio.start();
    for (int passo = 0; passo < 3000 && relogio.elapsed() < 20000; ++passo) {
        const int k = g.bounded(100);
        // With no connection a new one is always tried, so the send branch below has a target; k
        // from 0 to 5 adds one while fewer than seven are open. A failed connect adds nothing and
        // a later step tries again.
        if (pares.empty() || (pares.size() < 7 && k < 6)) {
            auto c = std::make_unique<ClienteTeste>();
            if (c->conecta(mesa.servidor->porta()))
                pares.push_back(std::move(c));
        } else if (k < 9) {
            // Reached for k 6 to 8, or 0 to 8 once seven are open; the chosen connection is reset
            // or closed and leaves the list, so it is not used again.
            const int i = g.bounded(int(pares.size()));
            if (g.bounded(2))
                pares[i]->reinicia();
            else
                pares[i]->fecha();
            pares.erase(pares.begin() + i);
        } else if (k < 10) {
            // The operator's hand in it too.
            if (g.bounded(2))
                mesa.servidor->distBtClick();
            else
                mesa.servidor->expulsa(g.bounded(1, 5));
        } else {
            // For k 10 to 99 one to three commands go in a single write to a random connection.
            ClienteTeste *c = pares[g.bounded(int(pares.size()))].get();
            QByteArray bytes;
            for (int n = g.bounded(1, 4); n > 0; --n)
                bytes += comando(g);
            // A quarter of the time the bytes are cut at a point from 1 to size-1, so both parts
            // are non-empty, and the event loop runs between them so the server can read the first
            // part alone.
            if (g.bounded(4) == 0 && bytes.size() > 1) {
                // Split where it falls, with the server's turn in between.
                const int corte = g.bounded(1, bytes.size());
                c->envia(bytes.left(corte));
                QCoreApplication::processEvents();
                c->envia(bytes.mid(corte));
            } else {
                c->envia(bytes);
            }
        }
        // Every eighth step lets queued socket events be handled, so the server accepts and reads
        // while the loop still runs.
        if (passo % 8 == 0)
            QCoreApplication::processEvents();
    }
    for (auto &c : pares) {
        if (g.bounded(2))
            c->reinicia();
        else
            c->fecha();
    }
    pares.clear();
    // Everyone has gone once the server counts no connection.
    const auto alguemConectado = [&] {
        for (int i = 1; i <= 4; ++i)
            if (mesa.servidor->entradaConectada(i))
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!alguemConectado(), 10000);
    QTRY_COMPARE(mesa.servidor->conectados(), 0);
}

// Four players sit down; the fourth seating deals. Each plays a legal card in turn, the first of
// the led suit it holds, and each reads the whole hand from what the server relays.
void tst_Caos::jogaMao(MesaTeste &mesa)
{
    // 1 + k % 2 gives the choices 1, 2, 1, 2.
    const QByteArray nomes[] = {"Ana", "Bia", "Caio", "Duda"};
    for (int k = 0; k < 4; ++k)
        QVERIFY(mesa.senta(nomes[k], 1 + k % 2));
    for (int i = 1; i <= 4; ++i)
        QVERIFY2(mesa.porAssento[i], qPrintable(QStringLiteral("nobody at seat %1").arg(i)));

    // Index 0 is unused; hands are kept by absolute seat.
    std::array<std::vector<regras::Carta>, 5> maos;
    int trunfo = 0;
    for (int i = 1; i <= 4; ++i) {
        // After the word come ten suit/value pairs, then the dealer and then the trump suit;
        // trunfo is overwritten by each seat, all reading the same deal.
        const QByteArray dk = MesaTeste::ateComando(mesa.porAssento[i], "DK ");
        QVERIFY2(dk.startsWith("DK "), dk.constData());
        TToken t;
        t.SetText(QString::fromLatin1(dk));
        t.NextToken();
        for (int c = 0; c < 10; ++c) {
            const int naipe = t.NextToken().toInt();
            const int valor = t.NextToken().toInt();
            maos[i].push_back({naipe, valor});
        }
        t.NextToken();   // the dealer
        trunfo = t.NextToken().toInt();
    }
    // Stays 0 until the first IN is read; every later seat must name the same absolute first
    // player.
    int vez = 0;
    for (int i = 1; i <= 4; ++i)
        mesa.porAssento[i]->envia("OK;");
    for (int i = 1; i <= 4; ++i) {
        const QByteArray in = MesaTeste::ateComando(mesa.porAssento[i], "IN ");
        QVERIFY2(in.startsWith("IN "), in.constData());
        // Only the single digit after "IN " is read, a relative number turned absolute for seat i.
        const int primeiro = numeroAbsoluto(i, in.mid(3, 1).toInt());
        QVERIFY(vez == 0 || vez == primeiro);
        vez = primeiro;
    }

    // What each player reads: the vazas' winners, by absolute seat, and their points.
    std::array<std::vector<std::pair<int, int>>, 5> vistas;
    // vazas[i] is seat i's view of the current trick by absolute seat; each trick overwrites all
    // four entries.
    std::array<std::array<regras::Carta, 5>, 5> vazas {};
    for (int vaza = 0; vaza < 10; ++vaza) {
        const int saida = vez;
        int naipeSaida = 0;
        for (int n = 0; n < 4; ++n) {
            std::vector<regras::Carta> &mao = maos[vez];
            // On the first card naipeSaida is still 0, so nothing matches and the first card of
            // the hand is led; afterwards the first card of the led suit is taken, or the first
            // card if there is none.
            auto it = std::find_if(mao.begin(), mao.end(), [&](const regras::Carta &c) { return c.naipe == naipeSaida; });
            if (it == mao.end())
                it = mao.begin();
            const regras::Carta carta = *it;
            mao.erase(it);
            if (n == 0)
                naipeSaida = carta.naipe;
            mesa.porAssento[vez]->envia("SN " + QByteArray::number(carta.naipe) + " "
                                        + QByteArray::number(carta.valor) + ";");
            for (int i = 1; i <= 4; ++i) {
                const QByteArray sn = MesaTeste::ateComando(mesa.porAssento[i], "SN ");
                TToken t;
                t.SetText(QString::fromLatin1(sn));
                t.NextToken();
                // The relay names the player by the reader's relative number; turning it absolute
                // lets all four readers be checked against vez.
                const int quem = numeroAbsoluto(i, t.NextToken().toInt());
                const int naipe = t.NextToken().toInt();
                const int valor = t.NextToken().toInt();
                QCOMPARE(quem, vez);
                vazas[i][quem] = {naipe, valor};
            }
            // Turn passes 1, 2, 3, 4 and then back to 1.
            vez = vez % 4 + 1;
        }
        for (int i = 1; i <= 4; ++i) {
            const int vencedor = regras::vencedorVaza(vazas[i], saida, trunfo);
            vistas[i].push_back({vencedor, regras::pontosVaza(vazas[i])});
        }
        // The next leader comes from seat 1's view; the final check requires the other views to
        // agree.
        vez = vistas[1].back().first;
    }
    int pontos = 0;
    for (const auto &v : vistas[1])
        pontos += v.second;
    // A whole hand's card points sum to 120.
    QCOMPARE(pontos, 120);
    for (int i = 2; i <= 4; ++i)
        QCOMPARE(vistas[i], vistas[1]);
}

void tst_Caos::caosDepoisUmaMaoInteira_data()
{
    QTest::addColumn<quint32>("semente");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 20261216") << 20261216u;
    QTest::newRow("seed 777") << 777u;
}

void tst_Caos::caosDepoisUmaMaoInteira()
{
    QFETCH(quint32, semente);
    MesaTeste mesa;
    mesa.servidor->setSemente(semente);
    bagunca(mesa, semente);
    // A failed QTRY inside bagunca returns only from bagunca, so the failure is checked here
    // before any hand is played.
    if (QTest::currentTestFailed())
        return;
    jogaMao(mesa);
}

QTEST_GUILESS_MAIN(tst_Caos)
#include "tst_caos.moc"
