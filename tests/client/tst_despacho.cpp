/*
 * Runs a real TForm1 player window against ServidorFalso over loopback and checks how the command
 * dispatcher reacts to raw server bytes. init replaces the window's caixa hook with a lambda that
 * records each box and answers Ok, so no dialog ever blocks, and then connects through the connect
 * button. Tests wait for the dispatcher in one of three ways: QTRY on visible state, espera on
 * exactly what the window sent back, or marca, a server chat line whose arrival shows that
 * everything before it was handled. cleanup deletes both objects, so each test begins on a fresh
 * connection.
 */
#include "servidorfalso.h"

#include "client/velca.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/deck.h"
#include "client/mesa.h"
#include "cardcontrol/epicard.h"
#include "sessao/sessao.h"

#include <QMessageBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QLabel>
#include <QToolButton>

using velca::TForm1;

// One message box the window asked to show, recorded by the hook in place of a dialog.
struct Caixa
{
    TForm1::Caixa tipo;
    QString texto;
};

// The command dispatcher, fed raw bytes by a fake server on loopback.
class tst_Despacho : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void okRespondeNM_data();
    void okRespondeNM();
    void variosComandosNumaLeitura();
    void primeiroSentado();
    void textoEmWindows1252();
    void dkERe_data();
    void dkERe();
    void dkCarregaMaoETrunfo();
    void novaDistribuicaoLimpaMesa();
    void distribuicaoComCartaRuim();
    void palavrasDesconhecidas_data();
    void palavrasDesconhecidas();
    void numeroMalformado();
    void umaCaixaDeErroDeCadaVez();
    void comandoPartido_data();
    void comandoPartido();
    void foraDeFaixa_data();
    void foraDeFaixa();
    void lotado();
    void estouro();
    void botaoDistribuir_data();
    void botaoDistribuir();

private:
    void nadaMaisEnviado();
    // Per dkCarregaMaoETrunfo's checks, this is ten suit/value pairs for the hand, then the seat,
    // suit and value of the trump card: seat 2, hearts, 5.
    const char *dk = "DK 1 2 1 3 2 2 2 3 2 4 3 2 3 3 4 2 4 3 4 4 2 3 5;";
    TForm1 *j = nullptr;
    ServidorFalso *s = nullptr;
    QList<Caixa> caixas;
};

void tst_Despacho::init()
{
    caixas.clear();
    j = new TForm1;
    // Answering Ok at once lets code that waits on the box's answer carry on.
    j->caixa = [this](TForm1::Caixa tipo, const QString &texto, TForm1::Botoes) {
        caixas.append({tipo, texto});
        return int(QMessageBox::Ok);
    };
    s = new ServidorFalso;
    // A failed connection fails in init, before the test body runs.
    QVERIFY(s->conecta(*j));
}

void tst_Despacho::cleanup()
{
    delete j;
    delete s;
}

// The window sends a word of its own; receiving exactly it shows that nothing went before it.
void tst_Despacho::nadaMaisEnviado()
{
    // espera compares the whole received buffer, so any byte the window sent earlier makes it
    // fail.
    j->sessao->envia(QStringLiteral("ZZ;"));
    QVERIFY(s->espera("ZZ;"));
}

// The nickname is trimmed of blanks and control characters, then sent in Windows-1252. The team is
// the combo index plus one, so index 1 sends 2 and index 0 sends 1.
void tst_Despacho::okRespondeNM_data()
{
    QTest::addColumn<QString>("apelido");
    QTest::addColumn<int>("dupla");
    QTest::addColumn<QByteArray>("enviado");
    QTest::newRow("trimmed of blanks and control characters")
        << QStringLiteral("\t Ana Rosa\x01 ") << 1 << QByteArray("NM \"Ana Rosa\" 2;");
    QTest::newRow("blanks only") << QStringLiteral("   ") << 0 << QByteArray("NM \"\" 1;");
    // Otherwise the closing quote would read as escaped and swallow the team.
    QTest::newRow("trailing backslash") << QString::fromUtf8("Zé\\") << 0
                                        << QByteArray("NM \"Z\xe9\\ \" 1;");
}

void tst_Despacho::okRespondeNM()
{
    QFETCH(QString, apelido);
    QFETCH(int, dupla);
    QFETCH(QByteArray, enviado);
    j->nomeJogadorTxt->setText(apelido);
    j->duplaEsc->setCurrentIndex(dupla);
    // Receiving OK is what makes the window send its NM.
    s->envia("OK;");
    // Right after its NM, the player program announces that it speaks the rejoin extension.
    QVERIFY(s->espera(enviado + "EX 1;"));
    // Right after logging in, it is not the player's turn, and the status bar says so.
    QVERIFY(!j->sessao->minhaVez());
    QCOMPARE(j->textoStatus(), QStringLiteral("Aguarde sua vez de jogar."));
}

void tst_Despacho::variosComandosNumaLeitura()
{
    // Both commands in one read must act: IN 4 turns seat 4's label yellow, and LI enables
    // Distribuir.
    s->envia("IN 4;LI;");
    QTRY_VERIFY(j->distBt->isEnabled());
    QCOMPARE(j->jog4->palette().color(QPalette::WindowText), QColor(255, 255, 0));
}

void tst_Despacho::primeiroSentado()
{
    // An NM naming a single seat fills only that seat; seat 2 stays empty.
    s->envia("NM 1 \"Ana\";LI;");
    QTRY_VERIFY(j->distBt->isEnabled());
    QCOMPARE(j->sessao->nome(1), QStringLiteral("Ana"));
    QCOMPARE(j->jog1->text(), QStringLiteral("Ana"));
    QVERIFY(j->sessao->nome(2).isEmpty());
}

void tst_Despacho::textoEmWindows1252()
{
    // The bytes are read as Windows-1252, so 0x80 becomes the euro sign. A chat line shows as
    // "<name> text".
    s->envia("NM 1 \"Jo\xe3o\" 2 \"\x80uro\";CH 2 \"a\xe7\xe3o\";");
    QTRY_VERIFY(j->chatBox->toPlainText().endsWith(QStringLiteral("<€uro> ação")));
    QCOMPARE(j->jog1->text(), QStringLiteral("João"));
}

// Renunciation is allowed only when RE follows DK, in the same read or the next one. DK alone, or
// an RE left over from the last hand before the DK, leaves it off.
void tst_Despacho::dkERe_data()
{
    QTest::addColumn<QList<QByteArray>>("leituras");
    QTest::addColumn<bool>("permitida");
    QTest::newRow("DK and RE in one read") << QList<QByteArray>{QByteArray(dk) + "RE;"} << true;
    QTest::newRow("DK and RE in two reads") << QList<QByteArray>{dk, "RE;"} << true;
    QTest::newRow("DK alone") << QList<QByteArray>{dk} << false;
    QTest::newRow("RE of the last hand, then DK") << QList<QByteArray>{"RE;", dk} << false;
}

void tst_Despacho::dkERe()
{
    QFETCH(QList<QByteArray>, leituras);
    for (const QByteArray &l : leituras) {
        s->envia(l);
        // marca after each piece makes the two reads arrive and be handled separately, in order.
        QVERIFY(s->marca(*j));
    }
    QTEST(j->sessao->renunciaPermitida(), "permitida");
    // Every DK is answered with OK, whatever RE does.
    QVERIFY(s->espera("OK;"));
}

void tst_Despacho::dkCarregaMaoETrunfo()
{
    // This state is set beforehand so the test can watch DK reset it. Index 0 of the name list is
    // not a seat, and seat 2 is named so the trump label can be checked.
    j->sessao->setNomes({QString(), QString(), QStringLiteral("Bia"), QString(), QString()});
    j->souLider(true);
    j->renunciaPanel->show();
    j->antBt->setEnabled(true);
    j->sessao->setPontos(40, 0);
    // trump hearts: the two hearts at positions 6 and 7 move to the right end
    s->envia(dk);
    QVERIFY(s->espera("OK;"));
    const QList<QPair<int, int>> esperado = {{1, 2}, {1, 3}, {2, 2}, {2, 3}, {2, 4},
                                             {4, 2}, {4, 3}, {4, 4}, {3, 2}, {3, 3}};
    for (int i = 1; i <= 10; ++i) {
        TEPCard *c = j->mao->cartas[i];
        // Suit() counts from zero, so adding one matches the protocol's suit number.
        QCOMPARE(int(c->Suit()) + 1, esperado[i - 1].first);
        QCOMPARE(int(c->Value()), esperado[i - 1].second);
        QCOMPARE(c->Face(), TEPCard::Up);
        QVERIFY(!c->isHidden());
    }
    QCOMPARE(j->sessao->trunfo(), 3);
    QCOMPARE(j->trunfoCard->Suit(), TEPCard::hearts);
    QCOMPARE(int(j->trunfoCard->Value()), 5);
    QCOMPARE(j->trunfoCard->Face(), TEPCard::Up);
    QCOMPARE(j->jogTrunfoLb->text(), QStringLiteral("Bia"));
    QVERIFY(!j->distBt->isEnabled());
    QVERIFY(!j->antBt->isEnabled());
    QVERIFY(j->renunciaPanel->isHidden());
    QCOMPARE(j->sessao->vazasJogadas(), 0);
    QCOMPARE(j->sessao->pontosDupla1(), 0);
    QVERIFY(!j->sessao->minhaVez());
}

// After one full trick of four SN commands, each giving seat, suit and value, a new DK must hide
// all four table cards and reset the trick count and the score.
void tst_Despacho::novaDistribuicaoLimpaMesa()
{
    s->envia(dk);
    QVERIFY(s->espera("OK;"));
    s->envia("SN 2 1 5;SN 3 1 6;SN 4 1 7;SN 1 1 14;");
    QTRY_COMPARE(j->sessao->vazasJogadas(), 1);
    QVERIFY(!j->mesa->cartas[1]->isHidden());
    s->envia(dk);
    QVERIFY(s->espera("OK;"));
    for (int i = 1; i <= 4; ++i)
        QVERIFY(j->mesa->cartas[i]->isHidden());
    QCOMPARE(j->sessao->vazasJogadas(), 0);
    QCOMPARE(j->sessao->pontosDupla1(), 0);
}

// A card out of range is left out of the hand (its place stays empty) and the deal is answered.
void tst_Despacho::distribuicaoComCartaRuim()
{
    // QTest fails the test if this warning is not emitted, so the bad pair must be reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("carta inválida na distribuição: 5 2")));
    s->envia("DK 5 2 1 3 2 2 2 3 2 4 3 2 3 3 4 2 4 3 4 4 2 3 5;");
    QVERIFY(s->espera("OK;"));
    // Only the slot of the bad pair stays hidden; the other nine and the trump are shown face up,
    // and no box opens.
    QVERIFY(j->mao->cartas[1]->isHidden());
    for (int i = 2; i <= 10; ++i) {
        QVERIFY(!j->mao->cartas[i]->isHidden());
        QCOMPARE(j->mao->cartas[i]->Face(), TEPCard::Up);
    }
    QCOMPARE(j->trunfoCard->Suit(), TEPCard::hearts);
    QCOMPARE(j->trunfoCard->Face(), TEPCard::Up);
    QCOMPARE(j->sessao->vazasJogadas(), 0);
    QVERIFY(caixas.isEmpty());
}

// vez is the seat whose label should be yellow, with 0 meaning none. An unknown upper-case word
// skips its numbers, and a lower-case name is dropped together with its argument. A word spelled
// like a command still acts even when it sits in an argument position.
void tst_Despacho::palavrasDesconhecidas_data()
{
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<int>("vez");
    QTest::addColumn<bool>("permitida");
    QTest::newRow("unknown command with two arguments, then IN") << QByteArray("XX 1 2;IN 3;") << 3 << false;
    QTest::newRow("lower-case name dropped") << QByteArray("in 2;") << 0 << false;
    QTest::newRow("lower-case name, its argument dropped too, then IN") << QByteArray("in 2;IN 4;") << 4 << false;
    QTest::newRow("an argument spelled like a command acts") << QByteArray("XX RE;") << 0 << true;
}

void tst_Despacho::palavrasDesconhecidas()
{
    QFETCH(QByteArray, texto);
    QFETCH(int, vez);
    s->envia(texto);
    QVERIFY(s->marca(*j));
    // Slot 0 is null so the array can be indexed by seat number 1 to 4.
    QLabel *rotulos[5] = {nullptr, j->jog1, j->jog2, j->jog3, j->jog4};
    for (int a = 1; a <= 4; ++a)
        QCOMPARE(rotulos[a]->palette().color(QPalette::WindowText) == QColor(255, 255, 0), a == vez);
    QTEST(j->sessao->renunciaPermitida(), "permitida");
    QVERIFY(caixas.isEmpty());
}

// A malformed number opens one error box quoting the token and drops the rest of that read, so the
// LI after it has no effect. The connection stays up, and the next LI works without a second box.
void tst_Despacho::numeroMalformado()
{
    s->envia("IN x;LI;");
    QTRY_COMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Erro);
    QVERIFY(caixas[0].texto.contains(QLatin1String("'x'")));
    QVERIFY(!j->distBt->isEnabled());
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::ConnectedState);
    s->envia("LI;");
    QTRY_VERIFY(j->distBt->isEnabled());
    QCOMPARE(caixas.size(), 1);
}

void tst_Despacho::umaCaixaDeErroDeCadaVez()
{
    // The box stays open while the server sends another bad number.
    int abertas = 0;
    // While this hook runs, the box counts as open. Waiting inside it lets the second bad number
    // arrive, but that number must not open another box: abertas counts every call, and caixas
    // stays at one.
    j->caixa = [&](TForm1::Caixa tipo, const QString &texto, TForm1::Botoes) {
        caixas.append({tipo, texto});
        if (++abertas > 1)
            return int(QMessageBox::Ok);
        // LI is handled before the bad number of the same read, so it shows the read was handled
        s->envia("LI;SN 1 y 2;");
        (void)QTest::qWaitFor([&] { return j->distBt->isEnabled(); }, 5000);
        return int(QMessageBox::Ok);
    };
    s->envia("IN x;");
    QTRY_COMPARE(abertas, 1);
    QVERIFY(j->distBt->isEnabled());
    QVERIFY(s->marca(*j));
    QCOMPARE(caixas.size(), 1);
    // once closed, the next error shows again
    s->envia("IN z;");
    QTRY_COMPARE(caixas.size(), 2);
}

void tst_Despacho::comandoPartido_data()
{
    QTest::addColumn<QList<QByteArray>>("partes");
    QTest::addColumn<QString>("linha");
    QTest::newRow("split in the middle of a number")
        << QList<QByteArray>{"CH 1", "0 \"x\";CH 0 \"ok\";"} << "<SERVIDOR> ok";
    QTest::newRow("split after the name") << QList<QByteArray>{"CH ", "0 \"a b\";"} << "<SERVIDOR> a b";
    // A cut right after a ";" inside quotes is the one place a cut changes what is read.
    QTest::newRow("split inside quotes holding ;") << QList<QByteArray>{"CH 0 \"a;b", "c\";"} << "<SERVIDOR> a;bc";
    QTest::newRow("three pieces") << QList<QByteArray>{"C", "H 0 \"", "tres\";"} << "<SERVIDOR> tres";
}

void tst_Despacho::comandoPartido()
{
    QFETCH(QList<QByteArray>, partes);
    QFETCH(QString, linha);
    QByteArray pendente;
    // pendente accumulates the bytes sent so far. Comparing addresses with partes.last()
    // identifies the final piece, after which nothing should be held back.
    for (const QByteArray &p : partes) {
        s->envia(p);
        pendente += p;
        // every piece but the last leaves an unfinished command held for the next read
        if (&p != &partes.last())
            QTRY_COMPARE(j->sessao->enquadramento().pendente(), pendente);
    }
    QTRY_VERIFY(j->chatBox->toPlainText().endsWith(linha));
    QVERIFY(caixas.isEmpty());
}

void tst_Despacho::foraDeFaixa_data()
{
    // Reuses the shared table of out-of-range commands from servidorfalso.h.
    linhasForaDeFaixa();
}

void tst_Despacho::foraDeFaixa()
{
    QFETCH(QByteArray, texto);
    // Names and trick count are set beforehand so the test can show that the dropped command
    // changed none of them.
    j->sessao->setNomes({QString(), QStringLiteral("Ana"), QStringLiteral("Bia"), QString(), QString()});
    j->sessao->setVazasJogadas(3);
    const QString chatAntes = j->chatBox->toPlainText();
    // the bad command is read whole and dropped; the next one is handled
    s->envia(texto + "LI;");
    QTRY_VERIFY(j->distBt->isEnabled());
    // Every visible part must stay as it was: the table, the names, the chat, the score, the turn,
    // and the hand left face down.
    QCOMPARE(j->sessao->naMesa(), 0);
    QCOMPARE(j->sessao->vazasJogadas(), 3);
    QCOMPARE(j->sessao->nome(1), QStringLiteral("Ana"));
    QCOMPARE(j->sessao->nome(2), QStringLiteral("Bia"));
    QVERIFY(j->jog1->text().isEmpty());
    QCOMPARE(j->chatBox->toPlainText(), chatAntes);
    QCOMPARE(j->pontos1Tot->text(), QStringLiteral("0"));
    QVERIFY(!j->sessao->minhaVez());
    QCOMPARE(j->mao->cartas[1]->Face(), TEPCard::Down);
    QVERIFY(caixas.isEmpty());
    // The dropped command must also make the window send nothing back.
    nadaMaisEnviado();
}

// FL opens an error box and closes the connection, which turns the connect button back on and the
// end button off.
void tst_Despacho::lotado()
{
    s->envia("FL;");
    QTRY_COMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Erro);
    QCOMPARE(caixas[0].texto, QStringLiteral("Servidor lotado."));
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão ao servidor fechada."));
    QVERIFY(j->conBt->isEnabled());
    QVERIFY(!j->termBt->isEnabled());
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::UnconnectedState);
}

void tst_Despacho::estouro()
{
    s->envia("CH 0 \"ok\";");
    // The chat line before is handled first. Then a run of bytes with no ';', longer than
    // Enquadramento::limite, closes the connection.
    s->envia(QByteArray(Enquadramento::limite + 100, 'a'));
    QTRY_COMPARE(j->sessao->socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(j->chatBox->toPlainText().endsWith(QLatin1String("<SERVIDOR> ok")));
    QVERIFY2(j->textoStatus().startsWith(QStringLiteral("Conexão fechada:")), qPrintable(j->textoStatus()));
    QVERIFY(j->conBt->isEnabled());
}

// vazas is the trick count forced on the session. A value of -1, meaning no hand yet, or 10,
// meaning the hand is over, lets Distribuir send DS. Values from 0 to 9 mean a hand is under way
// and open a warning box instead.
void tst_Despacho::botaoDistribuir_data()
{
    QTest::addColumn<int>("vazas");
    QTest::addColumn<bool>("envia");
    QTest::newRow("connected, no hand yet") << -1 << true;
    QTest::newRow("hand just dealt") << 0 << false;
    QTest::newRow("hand under way") << 9 << false;
    QTest::newRow("hand over") << 10 << true;
}

void tst_Despacho::botaoDistribuir()
{
    QFETCH(int, vazas);
    QFETCH(bool, envia);
    // A fresh connection starts at -1, which the first row depends on.
    QCOMPARE(j->sessao->vazasJogadas(), -1);
    j->sessao->setVazasJogadas(vazas);
    j->distBtClick();
    if (envia) {
        QVERIFY(s->espera("DS;"));
        QVERIFY(caixas.isEmpty());
    } else {
        QCOMPARE(caixas.size(), 1);
        QCOMPARE(caixas[0].tipo, TForm1::Caixa::Aviso);
        QCOMPARE(caixas[0].texto, QStringLiteral("Rodada em andamento"));
        nadaMaisEnviado();
    }
}

// The window needs a full application object, so this uses QTEST_MAIN and not the GUI-less
// variant.
QTEST_MAIN(tst_Despacho)
#include "tst_despacho.moc"
