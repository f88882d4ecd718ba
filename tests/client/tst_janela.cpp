/*
 * Qt Test suite for the game client's main window TForm1. It checks widget layout, fonts and
 * colours, how session commands fill in names, teams and chat, and the turn alerts in the title.
 * It also covers chat sending and the accusation, connecting and disconnecting, command-line
 * options, remembered settings and where windows are placed. init builds a fresh window before
 * every test and replaces its message-box hook with a lambda that records each box in caixas and
 * answers with resposta, so no modal dialog blocks a test. Tests either drive the Sessao readers
 * directly through comando or exchange protocol text with a ServidorFalso, then compare widget
 * state; tests that need real boxes, several windows or settings files build their own TForm1.
 */
#include "servidorfalso.h"

#include "client/velca.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include "client/anterior.h"
#include "client/deck.h"
#include "client/endereco.h"
#include "client/lembranca.h"
#include "client/lugarjanela.h"
#include "client/linhacomando.h"
#include "client/mesa.h"
#include "client/sobre.h"
#include "cardcontrol/epicard.h"
#include "sessao/sessao.h"
#include "protocol/token.h"

#include <QMessageBox>
#include <QAction>
#include <QComboBox>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QRegularExpression>
#include <QToolButton>

#include <sys/socket.h>

using velca::TForm1;

// One message box the window asked for, as captured by the hook installed in init: its kind, text
// and buttons, appended in order to caixas so tests can count and inspect them.
struct Caixa
{
    TForm1::Caixa tipo;
    QString texto;
    TForm1::Botoes botoes;
};

// The main window: layout, names and teams, turn display, chat, accusation, connection states.
class tst_Janela : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Each *_data slot fills the rows that the slot of the same name without the suffix runs once
    // per row.
    void geometria_data();
    void geometria();
    void cores_data();
    void cores();
    void janela();
    void maoEMesaIniciais();
    void nomesAoEntrar();
    void nomeQueChegaDepois();
    void saidaDaMesa();
    void vez();
    void vezRestauraJanela();
    void tituloDaJanelaNaVez();
    void legendasDasCaixas_data();
    void legendasDasCaixas();
    void linhasDeChat_data();
    void linhasDeChat();
    void envioDeChat_data();
    void envioDeChat();
    void enterSemConexao();
    void acusacao_data();
    void acusacao();
    void apelidoSemAspas();
    void apelidoVazio();
    void conexaoRecusada();
    void enderecoInvalido_data();
    void enderecoInvalido();
    void endereco_data();
    void endereco();
    void enderecoComPorta_data();
    void enderecoComPorta();
    void conectaComPorta();
    void conectaPorNome();
    void servidorNaoEncontrado();
    void linhaDeChatVisivel();
    void nomesLongos();
    void nomesCurtosInteiros();
    void lembraConexao();
    void lembrancaEstragada();
    void lugarDaJanela_data();
    void lugarDaJanela();
    void lugaresOcupados();
    void segundaJanelaAoLado();
    void fimDaMaoNaoPassaDaConexao();
    void outroErroDeSocket();
    void conectaEDesconecta();
    void servidorFecha();
    void servidorReinicia();
    void janelasModais();
    void sobre();
    void sair();
    void linhaDeComando();
    void linhaDeComandoInvalida_data();
    void linhaDeComandoInvalida();

private:
    // Calls one Sessao reader with argumentos as its token text, the way it is called when a
    // command arrives.
    void comando(void (Sessao::*f)(TToken &), const QString &argumentos);
    // Seats the four standard names used by several tests.
    void nomesDaMesa();
    // Recreated by init before every test function and deleted by cleanup, so no window state
    // carries from one test to the next.
    TForm1 *j = nullptr;
    // Every box requested through the hook since init, oldest first; tests check its size to prove
    // that exactly one box appeared, or none.
    QList<Caixa> caixas;
    // What the hook returns for each box; acusacao sets it to Cancel to take the refusing branch,
    // and init resets it to Ok.
    int resposta = QMessageBox::Ok;
};

// The test object and its fields outlive each test function, so the recorded boxes and the answer
// are reset here. Then the window's caixa hook is replaced, so any box becomes an entry in caixas
// and returns resposta at once instead of opening a modal dialog.
void tst_Janela::init()
{
    caixas.clear();
    resposta = QMessageBox::Ok;
    j = new TForm1;
    j->caixa = [this](TForm1::Caixa tipo, const QString &texto, TForm1::Botoes botoes) {
        caixas.append({tipo, texto, botoes});
        return resposta;
    };
}

void tst_Janela::cleanup()
{
    delete j;
}

// Runs one of the session's command readers, as the dispatcher would.
void tst_Janela::comando(void (Sessao::*f)(TToken &), const QString &argumentos)
{
    // The reader parses its arguments from the token's text, so the strings passed in end in ';'
    // like the protocol text the fake server sends.
    TToken t;
    t.SetText(argumentos);
    Sessao &sessao = *j->sessao;
    (sessao.*f)(t);
}

void tst_Janela::nomesDaMesa()
{
    // Seats 1 to 4 become Ana, Bia, Caio and Duda. Ana and Caio (seats 1 and 3) make up the first
    // team and Bia and Duda (seats 2 and 4) the second, which is why dupla1Nome reads 'Ana/Caio'
    // in nomesCurtosInteiros.
    comando(&Sessao::colocaNomes, QStringLiteral("1 \"Ana\" 2 \"Bia\" 3 \"Caio\" 4 \"Duda\";"));
}

// Expected geometry of each named widget, relative to its parent. Most sit directly on
// areaCliente. Label8, Label9, Label10, conBt and termBt sit inside Panel1, Label1 inside
// painelChat, and jogRenCmb and acusaBt inside renunciaPanel. Panel1 and Bevel1 share the same
// rectangle, (8, 8, 230, 57).
void tst_Janela::geometria_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("pai");
    QTest::addColumn<QRect>("lugar");
    const QString area = QStringLiteral("areaCliente");
    auto linha = [](const char *nome, const QString &pai, int x, int y, int w, int h) {
        QTest::newRow(nome) << QString::fromLatin1(nome) << pai << QRect(x, y, w, h);
    };
    linha("Image1", area, 0, 0, 540, 417);
    linha("Bevel1", area, 8, 8, 230, 57);
    linha("jog2", area, 8, 225, 101, 16);
    linha("jog4", area, 247, 225, 104, 16);
    linha("jog3", area, 4, 124, 357, 16);
    linha("jog1", area, 0, 402, 361, 16);
    linha("jogTrunfoLb", area, 466, 103, 65, 18);
    linha("Bevel2", area, 241, 4, 150, 104);
    linha("Label5", area, 253, 12, 129, 18);
    linha("Label6", area, 253, 58, 129, 18);
    linha("dupla1Nome", area, 246, 28, 140, 13);
    linha("dupla2Nome", area, 246, 74, 140, 13);
    linha("pontos1", area, 253, 40, 132, 20);
    linha("pontos2", area, 253, 87, 132, 18);
    linha("antBt", area, 178, 67, 61, 44);
    linha("pontos1Tot", area, 365, 40, 23, 20);
    linha("pontos2Tot", area, 365, 87, 23, 20);
    linha("distBt", area, 115, 67, 61, 44);
    linha("trunfoCard", area, 463, 17, 71, 88);
    linha("Panel1", area, 8, 8, 230, 57);
    linha("Label8", QStringLiteral("Panel1"), 12, 32, 46, 16);
    linha("Label9", QStringLiteral("Panel1"), 8, 8, 50, 16);
    linha("Label10", QStringLiteral("Panel1"), 156, 9, 34, 16);
    linha("conBt", QStringLiteral("Panel1"), 156, 30, 33, 22);
    linha("termBt", QStringLiteral("Panel1"), 193, 30, 31, 22);
    linha("status", area, 0, 418, 539, 19);
    linha("servTxt", area, 68, 13, 92, 21);
    linha("nomeJogadorTxt", area, 68, 37, 92, 21);
    linha("msgEnvio", area, 363, 392, 170, 21);
    linha("duplaEsc", area, 199, 13, 33, 19);
    linha("chatBox", area, 363, 138, 170, 255);
    linha("historico", area, 394, 16, 67, 92);
    linha("painelChat", area, 363, 121, 170, 17);
    linha("Label1", QStringLiteral("painelChat"), 8, 1, 153, 13);
    linha("renunciaPanel", area, 7, 66, 104, 44);
    linha("jogRenCmb", QStringLiteral("renunciaPanel"), 3, 19, 99, 21);
    linha("acusaBt", QStringLiteral("renunciaPanel"), 4, 4, 96, 14);
}

// Looks the widget up by object name anywhere below areaCliente and requires exactly one match, so
// a duplicated name fails here instead of silently checking the first hit. The parent check
// catches a widget put in the wrong container even when its coordinates agree.
void tst_Janela::geometria()
{
    QFETCH(QString, nome);
    QFETCH(QString, pai);
    QFETCH(QRect, lugar);
    const QList<QWidget *> achados = j->areaCliente()->findChildren<QWidget *>(nome);
    QCOMPARE(achados.size(), 1);
    QWidget *w = achados.first();
    QCOMPARE(w->parentWidget()->objectName(), pai);
    QCOMPARE(w->geometry(), lugar);
}

// Colour, font and initial text of each label. Seat labels start in team colours: seats 1 and 3
// blue, seats 2 and 4 green (0, 186, 0). After a turn change, vez expects the green seats at (0,
// 128, 0). Sizes are compared through QFont::pixelSize, so a font set in points would read as -1
// and fail.
void tst_Janela::cores_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QColor>("cor");
    QTest::addColumn<QString>("familia");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("negrito");
    QTest::newRow("jog1") << "jog1" << "" << QColor(0, 0, 255) << "Tahoma" << 13 << true;
    QTest::newRow("jog2") << "jog2" << "" << QColor(0, 186, 0) << "Tahoma" << 13 << true;
    QTest::newRow("jog3") << "jog3" << "" << QColor(0, 0, 255) << "Tahoma" << 13 << true;
    QTest::newRow("jog4") << "jog4" << "" << QColor(0, 186, 0) << "Tahoma" << 13 << true;
    QTest::newRow("jogTrunfoLb") << "jogTrunfoLb" << "" << QColor(192, 192, 192) << "MS Sans Serif" << 11 << true;
    QTest::newRow("Label5") << "Label5" << "SUA DUPLA" << QColor(127, 150, 152) << "Trebuchet MS" << 12 << true;
    QTest::newRow("Label6") << "Label6" << "DUPLA ADVERSÁRIA" << QColor(127, 150, 152) << "Trebuchet MS" << 12 << true;
    QTest::newRow("dupla1Nome") << "dupla1Nome" << "" << QColor(0, 0, 255) << "MS Sans Serif" << 11 << true;
    QTest::newRow("dupla2Nome") << "dupla2Nome" << "" << QColor(0, 128, 0) << "MS Sans Serif" << 11 << true;
    QTest::newRow("pontos1") << "pontos1" << "" << QColor(255, 255, 255) << "Gautami" << 16 << true;
    QTest::newRow("pontos1Tot") << "pontos1Tot" << "0" << QColor(192, 192, 192) << "Gautami" << 16 << true;
    QTest::newRow("pontos2Tot") << "pontos2Tot" << "0" << QColor(192, 192, 192) << "Gautami" << 16 << true;
    QTest::newRow("Label8") << "Label8" << "Apelido:" << QColor(255, 255, 255) << "Trebuchet MS" << 12 << true;
    QTest::newRow("Label9") << "Label9" << "Servidor:" << QColor(255, 255, 255) << "Trebuchet MS" << 12 << true;
    QTest::newRow("Label10") << "Label10" << "Dupla:" << QColor(255, 255, 255) << "Trebuchet MS" << 11 << true;
    QTest::newRow("Label1") << "Label1" << "Chat" << QColor(0, 128, 0) << "MS Sans Serif" << 13 << true;
}

// findChild searches recursively, so labels inside Panel1 or painelChat are found too; each QTEST
// reads its expected value from the column of the same name.
void tst_Janela::cores()
{
    QFETCH(QString, nome);
    auto *l = j->areaCliente()->findChild<QLabel *>(nome);
    QVERIFY(l);
    QTEST(l->text(), "texto");
    QTEST(l->palette().color(QPalette::WindowText), "cor");
    QTEST(l->font().family(), "familia");
    QTEST(l->font().pixelSize(), "pixels");
    QTEST(l->font().bold(), "negrito");
}

// Startup state before any connection: a fixed-size window with no maximize button, a Jogo menu
// holding Conecta, Desconecta and Sair, and only the connect controls enabled.
void tst_Janela::janela()
{
    QCOMPARE(j->windowTitle(), QStringLiteral("Quilar's Velca Online 1.65"));
    QCOMPARE(j->tituloAplicacao(), QStringLiteral("Velca Online"));
    QCOMPARE(j->windowIconText(), QStringLiteral("Velca Online"));
    // A display name would be appended to every caption by the platform.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // The client area is 539 x 437, which is exactly where the status line in geometria_data ends:
    // 418 + 19 = 437.
    QCOMPARE(j->areaCliente()->size(), QSize(539, 437));
    QCOMPARE(j->centralWidget(), j->areaCliente());
    QVERIFY(!(j->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(j->windowFlags() & Qt::WindowMinimizeButtonHint);
    // The window is shown before the platform-title and size checks because windowHandle() only
    // exists once the window has been shown.
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    QCOMPARE(j->windowHandle()->title(), QStringLiteral("Quilar's Velca Online 1.65"));
    QCOMPARE(j->minimumSize(), j->maximumSize());
    QCOMPARE(j->areaCliente()->palette().color(QPalette::Window), QColor(Qt::black));

    QList<QAction *> menus = j->menuBar()->actions();
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->text(), QStringLiteral("Jogo"));
    // The About entry is an action placed directly on the menu bar, with no submenu.
    QCOMPARE(menus[1], j->Sobre1);
    QCOMPARE(j->Sobre1->text(), QStringLiteral("Sobre"));
    const QList<QAction *> jogo = menus[0]->menu()->actions();
    QCOMPARE(jogo, (QList<QAction *>{j->conMenuBt, j->termMenuBt, j->Sair1}));
    QCOMPARE(j->conMenuBt->text(), QStringLiteral("Conecta"));
    QCOMPARE(j->termMenuBt->text(), QStringLiteral("Desconecta"));
    QCOMPARE(j->Sair1->text(), QStringLiteral("Sair"));
    QVERIFY(j->conMenuBt->isEnabled());
    QVERIFY(!j->termMenuBt->isEnabled());

    QVERIFY(j->conBt->isEnabled());
    QVERIFY(!j->termBt->isEnabled());
    QVERIFY(!j->antBt->isEnabled());
    QVERIFY(!j->distBt->isEnabled());
    QCOMPARE(j->conBt->toolTip(), QStringLiteral("Conectar"));
    QCOMPARE(j->termBt->toolTip(), QStringLiteral("Desconectar"));
    QCOMPARE(j->antBt->toolTip(), QStringLiteral("Ver Rodada Anterior"));
    QCOMPARE(j->distBt->toolTip(), QStringLiteral("Distribuir"));
    QCOMPARE(j->acusaBt->text(), QStringLiteral("Acusar Renúncia"));
    QVERIFY(j->renunciaPanel->isHidden());
    // The nickname field starts as 'seuApelido' and holds at most 12 characters; the server field
    // holds up to 255 and starts empty.
    QCOMPARE(j->nomeJogadorTxt->text(), QStringLiteral("seuApelido"));
    QCOMPARE(j->nomeJogadorTxt->maxLength(), 12);
    QCOMPARE(j->servTxt->maxLength(), 255);
    QVERIFY(j->servTxt->text().isEmpty());
    QCOMPARE(j->duplaEsc->count(), 2);
    QCOMPARE(j->duplaEsc->currentText(), QStringLiteral("1"));
    QCOMPARE(j->duplaEsc->itemText(1), QStringLiteral("2"));
    QCOMPARE(j->jogRenCmb->count(), 2);
    QCOMPARE(j->jogRenCmb->currentIndex(), 0);
    QVERIFY(j->chatBox->isReadOnly());
    QVERIFY(j->textoStatus().isEmpty());
    // At startup the trump card lies face down with the standard cover.
    QCOMPARE(j->trunfoCard->Face(), TEPCard::Down);
    QCOMPARE(j->trunfoCard->CoverBmp(), TEPCard::Standard);
}

// Ten hand cards, indexed 1 to 10, each 71 x 96 and 20 pixels right of the previous one. Card 1 is
// at x 54 and card 10 at x 234, so each card covers most of the one before it.
void tst_Janela::maoEMesaIniciais()
{
    for (int i = 1; i <= 10; ++i) {
        TEPCard *c = j->mao->cartas[i];
        QCOMPARE(c->parentWidget(), j->areaCliente());
        QCOMPARE(c->geometry(), QRect(34 + 20 * i, 307, 71, 96));
        QCOMPARE(c->Face(), TEPCard::Down);
        QVERIFY(!c->isHidden());
        QCOMPARE(c->cursor().shape(), Qt::PointingHandCursor);
    }
    // The table cards are also indexed by seat from 1, so lugares[0] is a placeholder. Seat 1 is
    // lowest at y 200, seat 3 highest at y 145, and seats 2 and 4 sit left (x 117) and right (x
    // 182).
    const QPoint lugares[5] = {{}, {147, 200}, {117, 170}, {147, 145}, {182, 170}};
    for (int s = 1; s <= 4; ++s) {
        QCOMPARE(j->mesa->cartas[s]->pos(), lugares[s]);
        QVERIFY(j->mesa->cartas[s]->isHidden());
    }
    // Counters start at zero and no card is raised.
    QCOMPARE(j->sessao->naMesa(), 0);
    QCOMPARE(j->sessao->saida(), 0);
    QVERIFY(!j->cartaLevantada);
}

// setJogos and the '3' in pontos1Tot plant earlier totals. The test then shows that this
// colocaNomes call resets them: both totals read 0, jogosDupla1 returns to 0 and valorBase to 1.
// Each arriving name gets its own chat line, in seat order.
void tst_Janela::nomesAoEntrar()
{
    j->sessao->setJogos(3, 0, 2);
    j->pontos1Tot->setText(QStringLiteral("3"));
    comando(&Sessao::colocaNomes, QStringLiteral("1 \"Caio\" 2 \"Bia\" 3 \"Ana\";"));
    QCOMPARE(j->jog1->text(), QStringLiteral("Caio"));
    QCOMPARE(j->jog2->text(), QStringLiteral("Bia"));
    QCOMPARE(j->jog3->text(), QStringLiteral("Ana"));
    QVERIFY(j->jog4->text().isEmpty());
    QCOMPARE(j->chatBox->toPlainText(),
             QStringLiteral("- Caio ativo -\n- Bia ativo -\n- Ana ativo -"));
    // jogRenCmb lists seats 2 and 4 only, in that order; with seat 4 still empty, item 0 is Bia.
    QCOMPARE(j->jogRenCmb->itemText(0), QStringLiteral("Bia"));
    QCOMPARE(j->jogRenCmb->currentIndex(), 0);
    // Team lines join seats 1/3 and 2/4 with '/' and leave an empty seat's side blank, as in
    // 'Bia/'.
    QCOMPARE(j->dupla1Nome->text(), QStringLiteral("Caio/Ana"));
    QCOMPARE(j->dupla2Nome->text(), QStringLiteral("Bia/"));
    QCOMPARE(j->pontos1Tot->text(), QStringLiteral("0"));
    QCOMPARE(j->pontos2Tot->text(), QStringLiteral("0"));
    QCOMPARE(j->sessao->jogosDupla1(), 0);
    QCOMPARE(j->sessao->valorBase(), 1);
    QCOMPARE(j->sessao->nome(3), QStringLiteral("Ana"));
}

// A fourth player seated by a later command fills the second accusation entry and makes it
// current. It also resets the second team's total and game count planted by setJogos and
// pontos2Tot, and adds only the newcomer's line to the chat.
void tst_Janela::nomeQueChegaDepois()
{
    comando(&Sessao::colocaNomes, QStringLiteral("1 \"Caio\" 2 \"Bia\" 3 \"Ana\";"));
    j->sessao->setJogos(0, 2, 1);
    j->pontos2Tot->setText(QStringLiteral("2"));
    comando(&Sessao::colocaNomes, QStringLiteral("4 \"Duda Rosa\";"));
    QCOMPARE(j->jog4->text(), QStringLiteral("Duda Rosa"));
    QCOMPARE(j->jogRenCmb->itemText(1), QStringLiteral("Duda Rosa"));
    QCOMPARE(j->jogRenCmb->currentIndex(), 1);
    QCOMPARE(j->pontos2Tot->text(), QStringLiteral("0"));
    QCOMPARE(j->sessao->jogosDupla2(), 0);
    QCOMPARE(j->dupla2Nome->text(), QStringLiteral("Bia/Duda Rosa"));
    QVERIFY(j->chatBox->toPlainText().endsWith(QStringLiteral("- Duda Rosa ativo -")));
}

// A departure clears the seat label and the stored name and rebuilds the team line: with Caio gone
// from seat 3, dupla1Nome becomes 'Ana/'.
void tst_Janela::saidaDaMesa()
{
    nomesDaMesa();
    j->sessao->jogadorDesconectou(3);
    QVERIFY(j->chatBox->toPlainText().endsWith(QStringLiteral("\n- Caio saiu da mesa -")));
    QVERIFY(j->jog3->text().isEmpty());
    QVERIFY(j->sessao->nome(3).isEmpty());
    QCOMPARE(j->dupla1Nome->text(), QStringLiteral("Ana/"));
    // A second departure for the now-empty seat adds no chat line, so a repeated notice leaves the
    // chat unchanged.
    const QString antes = j->chatBox->toPlainText();
    j->sessao->jogadorDesconectou(3);
    QCOMPARE(j->chatBox->toPlainText(), antes);
    // the player's own seat keeps its label
    j->sessao->jogadorDesconectou(1);
    QVERIFY(j->chatBox->toPlainText().endsWith(QStringLiteral("\n- Ana saiu da mesa -")));
    QCOMPARE(j->jog1->text(), QStringLiteral("Ana"));
}

// ehVezDo colours the seat whose turn it is yellow and returns the others to their team colour,
// with team 2 in (0, 128, 0). Seat 1 is the player's own, so only ehVezDo(1) makes minhaVez true
// and sets the status and the SUA VEZ title. ehVezDo(0) ends every turn.
void tst_Janela::vez()
{
    const QColor amarelo(255, 255, 0), azul(0, 0, 255), verde(0, 128, 0);
    j->sessao->ehVezDo(2);
    QCOMPARE(j->jog2->palette().color(QPalette::WindowText), amarelo);
    QCOMPARE(j->jog4->palette().color(QPalette::WindowText), verde);
    QVERIFY(!j->sessao->minhaVez());
    j->sessao->ehVezDo(1);
    QCOMPARE(j->jog1->palette().color(QPalette::WindowText), amarelo);
    QCOMPARE(j->jog2->palette().color(QPalette::WindowText), verde);
    QCOMPARE(j->jog3->palette().color(QPalette::WindowText), azul);
    QVERIFY(j->sessao->minhaVez());
    QCOMPARE(j->textoStatus(), QStringLiteral("Sua vez de jogar."));
    QCOMPARE(j->tituloAplicacao(), QStringLiteral("Velca Online - SUA VEZ"));
    // The application display name must stay equal to the plain name, or the platform would append
    // it to every caption, as janela also checks.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    j->sessao->ehVezDo(0);
    for (QLabel *l : {j->jog1, j->jog3})
        QCOMPARE(l->palette().color(QPalette::WindowText), azul);
    for (QLabel *l : {j->jog2, j->jog4})
        QCOMPARE(l->palette().color(QPalette::WindowText), verde);
    QVERIFY(!j->sessao->minhaVez());
    QCOMPARE(j->textoStatus(), QStringLiteral("Aguarde sua vez de jogar."));
    QCOMPARE(j->tituloAplicacao(), QStringLiteral("Velca Online"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

// The taskbar of an X11 or Wayland desktop shows the main window's own title: the turn alert must
// reach it, on the window the platform shows, and go away when the turn ends.
void tst_Janela::tituloDaJanelaNaVez()
{
    // The window is shown first so the platform window exists and its title can be read.
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    QWindow *w = j->windowHandle();
    QCOMPARE(w->title(), QStringLiteral("Quilar's Velca Online 1.65"));
    // During the player's turn the widget title itself becomes the short alert and the icon text
    // follows it; the full versioned title comes back when the turn passes to another seat.
    j->sessao->ehVezDo(1);
    QCOMPARE(j->windowTitle(), QStringLiteral("Velca Online - SUA VEZ"));
    QCOMPARE(w->title(), QStringLiteral("Velca Online - SUA VEZ"));
    QCOMPARE(j->windowIconText(), QStringLiteral("Velca Online - SUA VEZ"));
    j->sessao->ehVezDo(3);
    QCOMPARE(w->title(), QStringLiteral("Quilar's Velca Online 1.65"));
    QCOMPARE(j->windowIconText(), QStringLiteral("Velca Online"));
    // a card played ends the turn at once, before the relay
    j->sessao->ehVezDo(1);
    j->naoMinhaVez();
    QCOMPARE(w->title(), QStringLiteral("Quilar's Velca Online 1.65"));
}

// The real boxes (not the test's seam): the caption of each kind, with nothing appended.
void tst_Janela::legendasDasCaixas_data()
{
    // The kind is stored as an int and cast back with TForm1::Caixa(tipo) in the test.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<bool>("suaVez");
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QMessageBox::Icon>("icone");
    QTest::newRow("warning") << int(TForm1::Caixa::Aviso) << false << "Warning" << QMessageBox::Warning;
    QTest::newRow("error") << int(TForm1::Caixa::Erro) << false << "Error" << QMessageBox::Critical;
    QTest::newRow("plain") << int(TForm1::Caixa::Simples) << false << "Velca Online" << QMessageBox::NoIcon;
    // During the turn a plain box takes the alert caption, so its title follows tituloAplicacao as
    // set by vez.
    QTest::newRow("plain during the turn") << int(TForm1::Caixa::Simples) << true << "Velca Online - SUA VEZ"
                                           << QMessageBox::NoIcon;
}

// A local TForm1 is used instead of j, so its caixa is the window's own and opens a real
// QMessageBox. A timer fires every 10 ms while the box's event loop runs. It skips ticks until the
// box is visible with a native window, then records the widget title, the platform window title
// and the icon, and clicks Ok so caixa returns Ok.
void tst_Janela::legendasDasCaixas()
{
    QFETCH(int, tipo);
    QFETCH(bool, suaVez);
    TForm1 janela;
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    if (suaVez)
        janela.sessao->ehVezDo(1);
    QString legenda, legendaMostrada;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QTimer fecha;
    fecha.setInterval(10);
    connect(&fecha, &QTimer::timeout, &fecha, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->windowHandle() || !box->isVisible())
            return;
        legenda = box->windowTitle();
        legendaMostrada = box->windowHandle()->title();
        icone = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    fecha.start();
    const int r = janela.caixa(TForm1::Caixa(tipo), QStringLiteral("texto"), TForm1::Botoes::Ok);
    QCOMPARE(r, int(QMessageBox::Ok));
    QTEST(legenda, "legenda");
    QTEST(legendaMostrada, "legenda");
    QTEST(icone, "icone");
}

// A turn for seat 1 brings a minimized window back. QTRY_ polls because window state changes reach
// the widget asynchronously through the platform.
void tst_Janela::vezRestauraJanela()
{
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    j->showMinimized();
    QTRY_VERIFY(j->windowState() & Qt::WindowMinimized);
    j->sessao->ehVezDo(1);
    QTRY_VERIFY(!(j->windowState() & Qt::WindowMinimized));
    QVERIFY(j->isVisible());
}

// Each row gives the chat reader's arguments, a seat and a quoted text, and the single chat line
// expected. A player's \" is unescaped, while seat 0 is shown as SERVIDOR with its text left as
// received. An unnamed seat gives '<>', and a ';' or blanks inside the quotes are kept.
void tst_Janela::linhasDeChat_data()
{
    QTest::addColumn<QString>("argumentos");
    QTest::addColumn<QString>("linha");
    QTest::newRow("escaped quotes") << R"(2 "oi \"pessoal\"";)" << R"(<Bia> oi "pessoal")";
    QTest::newRow("server, text as received") << R"(0 "a \"b\"";)" << R"(<SERVIDOR> a \"b\")";
    QTest::newRow("seat with no name") << "3 \"x\";" << "<> x";
    QTest::newRow("kick notice") << "4 \"-Jogador expulso-\";" << "<Duda> -Jogador expulso-";
    QTest::newRow("semicolon and blanks") << R"(1 " a; b ";)" << "<Ana>  a; b ";
}

void tst_Janela::linhasDeChat()
{
    QFETCH(QString, argumentos);
    // Names by seat index: index 0 empty, Ana at 1, Bia at 2, seat 3 empty and Duda at 4.
    j->sessao->setNomes({QString(), QStringLiteral("Ana"), QStringLiteral("Bia"), QString(), QStringLiteral("Duda")});
    comando(&Sessao::chat, argumentos);
    QTEST(j->chatBox->toPlainText(), "linha");
}

void tst_Janela::envioDeChat_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QByteArray>("enviado");   // empty: nothing
    QTest::newRow("plain") << "oi" << QByteArray("CH \"oi\";");
    QTest::newRow("two double quotes") << R"(diz "oi")" << QByteArray(R"(CH "diz \"oi\"";)");
    QTest::newRow("blanks kept") << "  oi ; x " << QByteArray("CH \"  oi ; x \";");
    QTest::newRow("ends in a backslash") << R"(C:\)" << QByteArray(R"(CH "C:\ ";)");
    QTest::newRow("quote then backslash") << R"(a"\)" << QByteArray(R"(CH "a\"\ ";)");
    QTest::newRow("accents in Windows-1252") << "ação" << QByteArray("CH \"a\xe7\xe3o\";");
    QTest::newRow("only blanks") << "   " << QByteArray();
    QTest::newRow("only blanks and control characters") << " \t\x01 " << QByteArray();
    QTest::newRow("a no-break space is not trimmed") << "\u00a0" << QByteArray("CH \"\xa0\";");
}

// Enter must empty the line. Then the marker 'ZZ;' is sent through the session, and expecting the
// fake server to receive enviado followed by the marker pins down what went out before it. An
// empty enviado leaves only 'ZZ;' to match, which proves nothing was sent.
void tst_Janela::envioDeChat()
{
    QFETCH(QString, texto);
    QFETCH(QByteArray, enviado);
    ServidorFalso s;
    QVERIFY(s.conecta(*j));
    j->msgEnvio->setText(texto);
    QTest::keyClick(j->msgEnvio, Qt::Key_Return);
    QVERIFY(j->msgEnvio->text().isEmpty());
    j->sessao->envia(QStringLiteral("ZZ;"));
    QVERIFY(s.espera(enviado + "ZZ;"));
}

// Without a connection, Enter neither sends nor clears the line, and typing goes on after it: 'oi'
// plus A reads 'oia'.
void tst_Janela::enterSemConexao()
{
    j->msgEnvio->setText(QStringLiteral("oi"));
    QTest::keyClick(j->msgEnvio, Qt::Key_Return);
    QCOMPARE(j->msgEnvio->text(), QStringLiteral("oi"));
    QTest::keyClick(j->msgEnvio, Qt::Key_A);
    QCOMPARE(j->msgEnvio->text(), QStringLiteral("oia"));
}

// After nomesDaMesa, item 0 of jogRenCmb is seat 2 and item 1 is seat 4. So the question names Bia
// or Duda, OK sends AR with that seat number, and Cancel sends nothing.
void tst_Janela::acusacao_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("resposta");
    QTest::addColumn<QString>("pergunta");
    QTest::addColumn<QByteArray>("enviado");
    QTest::newRow("next player, OK") << 0 << int(QMessageBox::Ok) << "Acusar Bia de ter renunciado?" << QByteArray("AR 2;");
    QTest::newRow("previous player, OK") << 1 << int(QMessageBox::Ok) << "Acusar Duda de ter renunciado?" << QByteArray("AR 4;");
    QTest::newRow("Cancel sends nothing") << 1 << int(QMessageBox::Cancel) << "Acusar Duda de ter renunciado?" << QByteArray();
}

void tst_Janela::acusacao()
{
    QFETCH(int, item);
    QFETCH(QString, pergunta);
    QFETCH(QByteArray, enviado);
    QFETCH(int, resposta);
    // The member resposta is what the hook returns for the warning box with OK and Cancel, so it
    // decides whether AR is sent.
    this->resposta = resposta;
    ServidorFalso s;
    QVERIFY(s.conecta(*j));
    nomesDaMesa();
    j->jogRenCmb->setCurrentIndex(item);
    // The panel starts hidden (see janela), so it is shown here for the mouse click to reach
    // acusaBt.
    j->renunciaPanel->show();
    QTest::mouseClick(j->acusaBt, Qt::LeftButton);
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Aviso);
    QCOMPARE(caixas[0].botoes, TForm1::Botoes::OkCancel);
    QCOMPARE(caixas[0].texto, pergunta);
    j->sessao->envia(QStringLiteral("ZZ;"));
    QVERIFY(s.espera(enviado + "ZZ;"));
}

// A double quote typed into the nickname is dropped on entry while blanks stay: typing 'a"b c'
// leaves 'ab c'.
void tst_Janela::apelidoSemAspas()
{
    j->nomeJogadorTxt->clear();
    QTest::keyClicks(j->nomeJogadorTxt, QStringLiteral("a\"b c"));
    QCOMPARE(j->nomeJogadorTxt->text(), QStringLiteral("ab c"));
}

// An empty nickname is refused with a warning before any socket activity: the socket stays
// unconnected and the status line stays empty.
void tst_Janela::apelidoVazio()
{
    j->nomeJogadorTxt->clear();
    j->servTxt->setText(QStringLiteral("127.0.0.1"));
    j->ConBtClick();
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Aviso);
    QCOMPARE(caixas[0].texto, QStringLiteral("Digite um apelido."));
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(j->textoStatus().isEmpty());
}

void tst_Janela::conexaoRecusada()
{
    quint16 porta = 0;
    {
        QTcpServer livre;
        QVERIFY(livre.listen(QHostAddress::LocalHost, 0));
        porta = livre.serverPort();
    }
    j->servTxt->setText(QStringLiteral("127.0.0.1"));
    // servTxt carries no port, so the window's porta is the one used.
    j->porta = porta;
    j->ConBtClick();
    QTRY_COMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Simples);
    QCOMPARE(caixas[0].texto, QStringLiteral(" Não foi possivel estabelecer conexão com o Servidor"));
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão não pode ser estabelecida."));
    QVERIFY(j->conBt->isEnabled());
    QVERIFY(j->conMenuBt->isEnabled());
    QVERIFY(!j->termBt->isEnabled());
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::UnconnectedState);
}

// Empty or blank input asks for an address. An IPv6 literal, an IPv4 part above 255, a blank
// inside or an underscore is rejected, with the text echoed back in the message.
void tst_Janela::enderecoInvalido_data()
{
    QTest::addColumn<QString>("endereco");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("empty") << "" << "Digite o endereço do servidor.";
    QTest::newRow("blanks") << "   " << "Digite o endereço do servidor.";
    QTest::newRow("IPv6") << "::1" << "Endereço de servidor inválido: ::1";
    QTest::newRow("IPv4 out of range") << "192.168.0.300" << "Endereço de servidor inválido: 192.168.0.300";
    QTest::newRow("blank inside") << "meu servidor" << "Endereço de servidor inválido: meu servidor";
    QTest::newRow("underscore") << "mesa_1" << "Endereço de servidor inválido: mesa_1";
}

void tst_Janela::enderecoInvalido()
{
    QFETCH(QString, endereco);
    j->servTxt->setText(endereco);
    // jog2 is filled first to show that a rejected address still takes the disconnected path: seat
    // labels emptied, status 'Conexão ao servidor fechada.' and an error box.
    j->jog2->setText(QStringLiteral("Bia"));
    j->ConBtClick();
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Erro);
    QTEST(caixas[0].texto, "mensagem");
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão ao servidor fechada."));
    QVERIFY(j->jog2->text().isEmpty());
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::UnconnectedState);
}

void tst_Janela::outroErroDeSocket()
{
    ServidorFalso s;
    QVERIFY(s.conecta(*j));
    // the server closing the connection is no error of its own
    j->clienteError(QAbstractSocket::RemoteHostClosedError);
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::ConnectedState);
    // Any other socket error drops the connection; the box may come later than the state change,
    // so its count is polled.
    j->clienteError(QAbstractSocket::NetworkError);
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão ao servidor fechada."));
    QTRY_COMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Simples);
    QCOMPARE(caixas[0].texto, QStringLiteral("Erro de conexão desconhecido"));
    QVERIFY(j->conBt->isEnabled());
}

// Once connected, the connect controls are disabled, the disconnect controls enabled, and
// vazasJogadas is -1. The server's NM followed by LI then enables distBt, which the disconnect
// must disable again.
void tst_Janela::conectaEDesconecta()
{
    ServidorFalso s;
    QVERIFY(s.conecta(*j));
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão estabelecida."));
    QVERIFY(!j->conBt->isEnabled());
    QVERIFY(!j->conMenuBt->isEnabled());
    QVERIFY(j->termBt->isEnabled());
    QVERIFY(j->termMenuBt->isEnabled());
    QCOMPARE(j->sessao->vazasJogadas(), -1);
    s.envia("NM 1 \"Ana\" 2 \"Bia\";LI;");
    QTRY_VERIFY(j->distBt->isEnabled());
    // History text is planted to show that it survives the disconnect.
    j->historico->appendPlainText(QStringLiteral("70 - 50"));
    QTest::mouseClick(j->termBt, Qt::LeftButton);
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão ao servidor fechada."));
    QVERIFY(j->conBt->isEnabled());
    QVERIFY(!j->termBt->isEnabled());
    QVERIFY(!j->termMenuBt->isEnabled());
    QVERIFY(!j->distBt->isEnabled());
    QVERIFY(j->jog1->text().isEmpty() && j->jog2->text().isEmpty());
    // only the labels are emptied
    QCOMPARE(j->sessao->nome(2), QStringLiteral("Bia"));
    QCOMPARE(j->dupla1Nome->text(), QStringLiteral("Ana/"));
    QCOMPARE(j->historico->toPlainText(), QStringLiteral("70 - 50"));
    QVERIFY(caixas.isEmpty());
    // and a new connection works
    QVERIFY(s.conecta(*j));
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão estabelecida."));
}

// The server closing its side normally is reported only in the status: labels cleared, connect
// re-enabled and no box. The box check runs after a 50 ms wait, so a queued box would have had
// time to appear.
void tst_Janela::servidorFecha()
{
    ServidorFalso s;
    QVERIFY(s.conecta(*j));
    s.envia("NM 1 \"Ana\";");
    QTRY_COMPARE(j->jog1->text(), QStringLiteral("Ana"));
    s.par->close();
    QTRY_COMPARE(j->textoStatus(), QStringLiteral("Conexão ao servidor fechada."));
    QVERIFY(j->jog1->text().isEmpty());
    QVERIFY(j->conBt->isEnabled());
    QTest::qWait(50);
    QVERIFY(caixas.isEmpty());
}

// A reset by the server (TCP RST) is a lost connection, not the server closing it: the error box.
void tst_Janela::servidorReinicia()
{
    ServidorFalso s;
    QVERIFY(s.conecta(*j));
    s.envia("NM 1 \"Ana\";");
    QTRY_COMPARE(j->jog1->text(), QStringLiteral("Ana"));
    // The client logs a warning containing 'conexão perdida' on the reset. ignoreMessage expects
    // it, and the test fails if it never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("conexão perdida")));
    // l_onoff 1 with l_linger 0 makes the following close reset the connection with RST instead of
    // the normal FIN exchange.
    const linger zero{1, 0};
    QCOMPARE(::setsockopt(int(s.par->socketDescriptor()), SOL_SOCKET, SO_LINGER, &zero, sizeof zero), 0);
    s.par->abort();
    QTRY_COMPARE(caixas.size(), 1);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Simples);
    QCOMPARE(caixas[0].texto, QStringLiteral("Erro de conexão desconhecido"));
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão ao servidor fechada."));
    QVERIFY(j->jog1->text().isEmpty());
    QVERIFY(j->conBt->isEnabled());
    QVERIFY(!j->termBt->isEnabled());
}

// The modal hook collects dialogs instead of running them, so the About action and antBtClick can
// be shown to open Form2 and then Form3 without blocking.
void tst_Janela::janelasModais()
{
    QList<QDialog *> abertas;
    j->modal = [&](QDialog *d) { abertas.append(d); };
    j->Sobre1->trigger();
    j->antBtClick();
    QCOMPARE(abertas.size(), 2);
    QCOMPARE(abertas[0], static_cast<QDialog *>(j->Form2));
    QCOMPARE(abertas[1], static_cast<QDialog *>(j->Form3));
    QCOMPARE(j->Form3->windowTitle(), QStringLiteral("Rodada Anterior"));
    QCOMPARE(j->Form3->size(), QSize(273, 271));
    QCOMPARE(j->Form3->Button1->geometry(), QRect(104, 240, 65, 25));
    QCOMPARE(j->Form3->Button1->text(), QStringLiteral("Fecha"));
    // Form3's title bar has no close button.
    QVERIFY(!(j->Form3->windowFlags() & Qt::WindowCloseButtonHint));
    j->Form3->show();
    QVERIFY(QTest::qWaitForWindowExposed(j->Form3));
    QCOMPARE(j->Form3->windowHandle()->title(), QStringLiteral("Rodada Anterior"));
    j->Form3->hide();
}

// About box texts, layout and dark green background; clicking Button1 hides it.
void tst_Janela::sobre()
{
    sobre::TForm2 *f = j->Form2;
    QCOMPARE(f->windowTitle(), QStringLiteral("Sobre"));
    QCOMPARE(f->Label1->text(), QStringLiteral("Quilar's Velca Online"));
    QCOMPARE(f->Label1->geometry(), QRect(16, 8, 243, 27));
    QCOMPARE(f->Label2->text(), QStringLiteral("v 1.65"));
    QCOMPARE(f->Label3->text(), QStringLiteral("por"));
    QCOMPARE(f->Label5->geometry(), QRect(69, 96, 136, 16));
    QVERIFY(f->Label5->font().underline());
    QCOMPARE(f->Button1->geometry(), QRect(109, 120, 57, 25));
    QCOMPARE(f->palette().color(QPalette::Window), QColor(0, 62, 16));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QCOMPARE(f->windowHandle()->title(), QStringLiteral("Sobre"));
    QTest::mouseClick(f->Button1, Qt::LeftButton);
    QVERIFY(f->isHidden());
}

void tst_Janela::sair()
{
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    // Triggering Sair must leave the window no longer visible.
    j->Sair1->trigger();
    QVERIFY(!j->isVisible());
}

// The options set address, nickname, team and port and ask for a connection. The nickname loses
// its quotes and is cut to 12 characters, so 'Ana Rosa da Silva' keeps 'Ana Rosa da ' with its
// final blank. That blank is trimmed when the name is sent as NM "Ana Rosa da" 2.
void tst_Janela::linhaDeComando()
{
    ServidorFalso s;
    QCommandLineParser parser;
    declaraOpcoes(parser);
    QVERIFY(parser.parse({QStringLiteral("velcaOnline"), QStringLiteral("--server"), QStringLiteral("127.0.0.1"),
                          QStringLiteral("--name"), QStringLiteral("Ana \"Rosa\" da Silva"),
                          QStringLiteral("--team"), QStringLiteral("2"), QStringLiteral("--port"),
                          QString::number(s.servidor.serverPort()), QStringLiteral("--connect")}));
    QVERIFY(aplicaOpcoes(parser, *j).isEmpty());
    QVERIFY(conectaPedido(parser));
    QCOMPARE(j->servTxt->text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(j->nomeJogadorTxt->text(), QStringLiteral("Ana Rosa da "));
    QCOMPARE(j->duplaEsc->currentText(), QStringLiteral("2"));
    // ConBtClick makes the connection here, so the accepted socket is taken from the server by
    // hand and its incoming bytes are appended to s.recebido. After the server's 'OK;', the client
    // sends its name and team, then EX 1.
    j->ConBtClick();
    QTRY_VERIFY(s.servidor.hasPendingConnections());
    s.par = s.servidor.nextPendingConnection();
    QObject::connect(s.par, &QTcpSocket::readyRead, s.par, [&s] { s.recebido += s.par->readAll(); });
    s.envia("OK;");
    QVERIFY(s.espera("NM \"Ana Rosa da\" 2;EX 1;"));
}

// Team must be 1 or 2 and port a number from 1 up; aplicaOpcoes rejects each row with a non-empty
// error text.
void tst_Janela::linhaDeComandoInvalida_data()
{
    QTest::addColumn<QStringList>("opcoes");
    QTest::newRow("team 3") << QStringList{QStringLiteral("--team"), QStringLiteral("3")};
    QTest::newRow("port 0") << QStringList{QStringLiteral("--port"), QStringLiteral("0")};
    QTest::newRow("port text") << QStringList{QStringLiteral("--port"), QStringLiteral("x")};
}

void tst_Janela::linhaDeComandoInvalida()
{
    QFETCH(QStringList, opcoes);
    QCommandLineParser parser;
    declaraOpcoes(parser);
    QVERIFY(parser.parse(QStringList{QStringLiteral("velcaOnline")} + opcoes));
    QVERIFY(!aplicaOpcoes(parser, *j).isEmpty());
    QVERIFY(!conectaPedido(parser));
}

// Host validation without a port. Blanks around the text are trimmed. IPv4 needs four numbers, and
// names may use letters, digits, dots and hyphens but may not start with a hyphen. A label may
// have at most 63 characters, so 64 'a' fail, and IPv6 is refused. A rejected text leaves host
// empty.
void tst_Janela::endereco_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("IPv4") << "192.168.0.10" << "192.168.0.10" << true;
    QTest::newRow("blanks around") << " 10.0.0.1 " << "10.0.0.1" << true;
    QTest::newRow("localhost") << "localhost" << "localhost" << true;
    QTest::newRow("name with dots and hyphen") << "mesa-1.casa.lan" << "mesa-1.casa.lan" << true;
    QTest::newRow("single label") << "servidor" << "servidor" << true;
    QTest::newRow("empty") << "" << "" << false;
    QTest::newRow("three numbers") << "10.0.1" << "" << false;
    QTest::newRow("hyphen first") << "-mesa" << "" << false;
    QTest::newRow("IPv6") << "fe80::1" << "" << false;
    QTest::newRow("label over 63") << QString(64, QLatin1Char('a')) << "" << false;
}

// An optional ':port' may follow the host. The port must be 1 to 65535 (0 and 70000 fail), may not
// be empty, and only one colon is allowed; without a port, porta is 0. Any failure empties host
// and porta, and a bad host fails even with a valid port.
void tst_Janela::enderecoComPorta_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("porta");
    QTest::addColumn<bool>("aceito");
    QTest::newRow("IPv4 and port") << "10.0.0.1:12340" << "10.0.0.1" << 12340 << true;
    QTest::newRow("name and port") << "localhost:5" << "localhost" << 5 << true;
    QTest::newRow("no port") << "10.0.0.1" << "10.0.0.1" << 0 << true;
    QTest::newRow("port 0") << "10.0.0.1:0" << "" << 0 << false;
    QTest::newRow("port too big") << "10.0.0.1:70000" << "" << 0 << false;
    QTest::newRow("empty port") << "mesa:" << "" << 0 << false;
    QTest::newRow("bad address") << "10.0.1:12336" << "" << 0 << false;
    QTest::newRow("two ports") << "10.0.0.1:1:2" << "" << 0 << false;
}

void tst_Janela::enderecoComPorta()
{
    QFETCH(QString, texto);
    const EnderecoServidor e = interpretaEndereco(texto);
    QTEST(e.host, "host");
    QTEST(e.porta, "porta");
    QFETCH(bool, aceito);
    QCOMPARE(e.erro.isEmpty(), aceito);
}

// The port typed after the address wins over the program's port.
void tst_Janela::conectaComPorta()
{
    ServidorFalso s;
    // Port 1 does not lead to the fake server, so a pending connection proves that the port typed
    // in servTxt was used.
    j->porta = 1;
    j->servTxt->setText(QStringLiteral("127.0.0.1:%1").arg(s.servidor.serverPort()));
    j->ConBtClick();
    QTRY_VERIFY(s.servidor.hasPendingConnections());
}

void tst_Janela::endereco()
{
    QFETCH(QString, texto);
    const EnderecoServidor e = interpretaEndereco(texto);
    QTEST(e.host, "host");
    QFETCH(bool, aceito);
    QCOMPARE(e.erro.isEmpty(), aceito);
}

// A host name is resolved: "localhost" reaches the server on 127.0.0.1.
void tst_Janela::conectaPorNome()
{
    ServidorFalso s;
    j->porta = s.servidor.serverPort();
    j->servTxt->setText(QStringLiteral("localhost"));
    j->ConBtClick();
    QTRY_VERIFY(s.servidor.hasPendingConnections());
    // Name lookup and connecting are both asynchronous, so the socket state is polled as well.
    QTRY_COMPARE(j->sessao->socket()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão estabelecida."));
    QVERIFY(caixas.isEmpty());
}

void tst_Janela::servidorNaoEncontrado()
{
    // ".invalid" never resolves
    j->servTxt->setText(QStringLiteral("mesa.invalid"));
    j->ConBtClick();
    // Failing name resolution can take a while, so the wait is raised to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(caixas.size(), 1, 30000);
    QCOMPARE(caixas[0].tipo, TForm1::Caixa::Simples);
    QCOMPARE(caixas[0].texto, QStringLiteral("Servidor não encontrado: mesa.invalid"));
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão não pode ser estabelecida."));
    QCOMPARE(j->sessao->socket()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(j->conBt->isEnabled());
}

// The chat line keeps its black and lime, and a frame shows where it is while it has no focus.
void tst_Janela::linhaDeChatVisivel()
{
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    // Focus is moved to another field so the grab shows the chat line's unfocused look.
    j->nomeJogadorTxt->setFocus();
    QVERIFY(!j->msgEnvio->hasFocus());
    const QImage semFoco = j->msgEnvio->grab().toImage();
    const QPoint meio(semFoco.width() / 2, semFoco.height() / 2);
    // black inside (right of the placeholder text)
    QCOMPARE(QColor(semFoco.pixel(semFoco.width() - 4, meio.y())), QColor(Qt::black));
    for (const QPoint borda : {QPoint(0, meio.y()), QPoint(semFoco.width() - 1, meio.y()), QPoint(meio.x(), 0),
                               QPoint(meio.x(), semFoco.height() - 1)}) {
        const QColor c(semFoco.pixel(borda));
        // A qGray of at least 96 at the four edge midpoints means a light frame around the black
        // field.
        QVERIFY2(qGray(c.rgb()) >= 96, qPrintable(QStringLiteral("frame at %1,%2 is %3")
                                                      .arg(borda.x()).arg(borda.y()).arg(c.name())));
    }
    // whole in the window too, not covered by the chat box above it
    const QImage janela = j->areaCliente()->grab().toImage();
    // msgEnvio's geometry is in areaCliente coordinates, which match the pixels of the areaCliente
    // grab.
    const QRect r = j->msgEnvio->geometry();
    for (const QPoint borda : {QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                               QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y())})
        QVERIFY2(qGray(janela.pixel(borda)) >= 96,
                 qPrintable(QStringLiteral("frame at %1,%2").arg(borda.x()).arg(borda.y())));
    QCOMPARE(j->msgEnvio->placeholderText(), QStringLiteral("Escreva aqui e tecle Enter"));
    j->msgEnvio->setText(QStringLiteral("MMMM"));
    const QImage comTexto = j->msgEnvio->grab().toImage();
    // Searches inside a two-pixel margin for any pixel with strong green and little red and blue,
    // which is how the lime text of 'MMMM' shows up.
    bool lima = false;
    for (int y = 2; y < comTexto.height() - 2 && !lima; ++y)
        for (int x = 2; x < comTexto.width() - 2 && !lima; ++x) {
            const QColor c(comTexto.pixel(x, y));
            lima = c.green() > 150 && c.red() < 100 && c.blue() < 100;
        }
    QVERIFY(lima);
}

// Twelve-character names do not fit in the team line and under the trump: they are cut with "…"
// and the whole names show as the tooltip; names that fit are shown as they are.
void tst_Janela::nomesLongos()
{
    comando(&Sessao::colocaNomes,
            QStringLiteral("1 \"Maximiliano1\" 2 \"Bia\" 3 \"Bartolomeu22\" 4 \"WWWWWWWWWWWW\";"));
    RotuloNome *d1 = j->dupla1Nome;
    QCOMPARE(d1->text(), QStringLiteral("Maximiliano1/Bartolomeu22"));
    QVERIFY(d1->cortado());
    const QString mostrado = d1->textoMostrado();
    // The text shown must fit the label's width in the label's own font.
    QVERIFY2(QFontMetrics(d1->font()).horizontalAdvance(mostrado) <= d1->width(), qPrintable(mostrado));
    const QStringList partes = mostrado.split(QLatin1Char('/'));
    QCOMPARE(partes.size(), 2);
    // Each name is cut separately, keeps its start and ends with U+2026, with the '/' between them
    // kept.
    QVERIFY2(partes[0].startsWith(QStringLiteral("Max")) && partes[0].endsWith(QChar(0x2026)), qPrintable(mostrado));
    QVERIFY2(partes[1].startsWith(QStringLiteral("Bar")) && partes[1].endsWith(QChar(0x2026)), qPrintable(mostrado));
    // a short name beside a long one: only the long one is cut
    QCOMPARE(j->dupla2Nome->text(), QStringLiteral("Bia/WWWWWWWWWWWW"));
    QVERIFY(j->dupla2Nome->textoMostrado().startsWith(QStringLiteral("Bia/W")));

    // The first argument of preparaTrunfo picks the seat whose name fills jogTrunfoLb: seat 4
    // gives the twelve-W name and seat 2 gives 'Bia', which fits uncut.
    j->sessao->preparaTrunfo(4, 1, 14);
    QCOMPARE(j->jogTrunfoLb->text(), QStringLiteral("WWWWWWWWWWWW"));
    QVERIFY(j->jogTrunfoLb->textoMostrado().endsWith(QChar(0x2026)));
    QVERIFY(QFontMetrics(j->jogTrunfoLb->font()).horizontalAdvance(j->jogTrunfoLb->textoMostrado())
            <= j->jogTrunfoLb->width());
    j->sessao->preparaTrunfo(2, 1, 14);
    QCOMPARE(j->jogTrunfoLb->textoMostrado(), QStringLiteral("Bia"));
    QVERIFY(!j->jogTrunfoLb->cortado());

    // the tooltip, asked for as the platform does
    j->show();
    QVERIFY(QTest::qWaitForWindowExposed(j));
    // A ToolTip help event at a point inside the label, carrying its global position, is what the
    // platform sends on hover; QTRY waits for the tooltip text.
    QHelpEvent ajuda(QEvent::ToolTip, QPoint(5, 5), d1->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(d1, &ajuda);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Maximiliano1/Bartolomeu22"));
    // The tooltip is hidden so it does not carry over into the next test.
    QToolTip::hideText();
}

void tst_Janela::nomesCurtosInteiros()
{
    // With short names, every seat and team label shows its text whole.
    nomesDaMesa();
    for (RotuloNome *l : {j->jog1, j->jog2, j->jog3, j->jog4, j->dupla1Nome, j->dupla2Nome})
        QCOMPARE(l->textoMostrado(), l->text());
    QCOMPARE(j->dupla1Nome->textoMostrado(), QStringLiteral("Ana/Caio"));
}

// The last address, nickname and team come back at the next start; options on the command line
// win over them. The settings live in a folder of the test's own.
void tst_Janela::lembraConexao()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("ajustes.ini"));
    ServidorFalso s;
    {
        // Each block destroys its QSettings and window at its closing brace, so the first block's
        // values are written to the file before the second block opens it.
        QSettings ajustes(arquivo, QSettings::IniFormat);
        TForm1 primeira;
        ::lembraConexao(primeira, ajustes);
        QCOMPARE(primeira.nomeJogadorTxt->text(), QStringLiteral("seuApelido"));
        QVERIFY(primeira.servTxt->text().isEmpty());
        QCOMPARE(primeira.duplaEsc->currentText(), QStringLiteral("1"));
        // Borrows j's hook, so boxes from this window are recorded instead of shown.
        primeira.caixa = j->caixa;
        // an address that cannot be used is not remembered
        primeira.servTxt->setText(QStringLiteral("::1"));
        primeira.ConBtClick();
        QVERIFY(!ajustes.contains(QStringLiteral("conexao/servidor")));
        primeira.nomeJogadorTxt->setText(QStringLiteral("Zé Rosa"));
        primeira.duplaEsc->setCurrentIndex(1);
        QVERIFY(s.conecta(primeira));
    }
    {
        QSettings ajustes(arquivo, QSettings::IniFormat);
        TForm1 segunda;
        ::lembraConexao(segunda, ajustes);
        QCOMPARE(segunda.servTxt->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(segunda.nomeJogadorTxt->text(), QStringLiteral("Zé Rosa"));
        QCOMPARE(segunda.duplaEsc->currentText(), QStringLiteral("2"));
        QCommandLineParser parser;
        declaraOpcoes(parser);
        QVERIFY(parser.parse({QStringLiteral("velcaOnline"), QStringLiteral("--name"), QStringLiteral("Ana"),
                              QStringLiteral("--team"), QStringLiteral("1")}));
        // The options given replace the remembered name and team; the server was not given, so the
        // remembered address stays.
        QVERIFY(aplicaOpcoes(parser, segunda).isEmpty());
        QCOMPARE(segunda.nomeJogadorTxt->text(), QStringLiteral("Ana"));
        QCOMPARE(segunda.duplaEsc->currentText(), QStringLiteral("1"));
        QCOMPARE(segunda.servTxt->text(), QStringLiteral("127.0.0.1"));
    }
}

// Stored values are checked on load. Team '3' falls back to 1, and the nickname is cleaned like
// typed input: its quotes are removed and it is cut to 12 characters, so 'um nome comprido demais'
// becomes 'um nome comp'.
void tst_Janela::lembrancaEstragada()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString arquivo = pasta.filePath(QStringLiteral("ajustes.ini"));
    {
        QSettings ajustes(arquivo, QSettings::IniFormat);
        ajustes.setValue(QStringLiteral("conexao/dupla"), QStringLiteral("3"));
        ajustes.setValue(QStringLiteral("conexao/apelido"), QStringLiteral("um \"nome\" comprido demais"));
    }
    QSettings ajustes(arquivo, QSettings::IniFormat);
    TForm1 janela;
    ::lembraConexao(janela, ajustes);
    QCOMPARE(janela.duplaEsc->currentText(), QStringLiteral("1"));
    QCOMPARE(janela.nomeJogadorTxt->text(), QStringLiteral("um nome comp"));
}

// Places for window number n of 539 x 460 on a given screen rectangle. Window 0 sits at (47, 167)
// from the screen's corner, and each next one moves right by the width plus 12, which is 551. On
// 1920 the third starts at 1149 and ends at 1688. A fourth would span 1700 to 2239, so it cascades
// to (79, 199). On 1024 the second would end at 1137, so it cascades at once.
void tst_Janela::lugarDaJanela_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QRect>("tela");
    QTest::addColumn<QPoint>("lugar");
    const QRect larga(0, 0, 1920, 1080), estreita(0, 0, 1024, 768), segunda(1920, 0, 1280, 1024);
    QTest::newRow("first, usual place") << 0 << larga << QPoint(47, 167);
    QTest::newRow("second beside the first") << 1 << larga << QPoint(47 + 539 + 12, 167);
    QTest::newRow("third beside the second") << 2 << larga << QPoint(47 + 2 * 551, 167);
    QTest::newRow("fourth past the row: cascade") << 3 << larga << QPoint(47 + 32, 167 + 32);
    QTest::newRow("narrow screen: cascade at once") << 1 << estreita << QPoint(47 + 32, 167 + 32);
    // On a second screen the same offsets are added to that screen's origin, giving x 1967.
    QTest::newRow("second screen") << 0 << segunda << QPoint(1920 + 47, 167);
}

void tst_Janela::lugarDaJanela()
{
    QFETCH(int, n);
    QFETCH(QRect, tela);
    const QPoint p = LugarJanela::lugar(n, QSize(539, 460), tela);
    QTEST(p, "lugar");
}

// A window not shown yet is placed with its real size: on a screen with room for two, the second
// window opens beside the first.
void tst_Janela::segundaJanelaAoLado()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    // Both placers share the folder, so they get numbers 0 and 1, as lugaresOcupados shows.
    const LugarJanela primeiro(pasta.path());
    const LugarJanela segundo(pasta.path());
    TForm1 a, b;
    primeiro.posiciona(a);
    segundo.posiciona(b);
    const QRect tela = a.screen()->availableGeometry();
    QCOMPARE(a.pos(), tela.topLeft() + QPoint(47, 167));
    QCOMPARE(a.size(), b.size());
    // The same condition that the lugarDaJanela rows exercise: room for 47 plus two widths and
    // gaps, otherwise the 32-pixel cascade.
    if (tela.width() >= 47 + 2 * (a.width() + 12)) {
        QCOMPARE(b.pos(), a.pos() + QPoint(a.width() + 12, 0));
    } else {
        QCOMPARE(b.pos(), a.pos() + QPoint(32, 32));
    }
    const QSize usado = a.size();
    // Showing the window must neither move it nor resize it after posiciona placed it.
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    QCOMPARE(a.pos(), tela.topLeft() + QPoint(47, 167));
    QCOMPARE(a.size(), usado);
}

// What the status said about the end of the last hand does not outlive the connection.
void tst_Janela::fimDaMaoNaoPassaDaConexao()
{
    // setMaoEmJogo and setPontos prepare encerraMao to report a finished hand, 70 x 50, in the
    // status.
    j->sessao->setMaoEmJogo(true);
    j->sessao->setPontos(70, 50);
    j->sessao->encerraMao();
    QVERIFY(j->textoStatus().startsWith(QStringLiteral("Fim da mão (70 x 50).")));
    ServidorFalso s;
    QVERIFY(s.conecta(*j));
    QCOMPARE(j->textoStatus(), QStringLiteral("Conexão estabelecida."));
    // After the server's 'OK;', the client sends the default nickname and team 1, then EX 1, and
    // the status turns to waiting.
    s.envia("OK;");
    QVERIFY(s.espera("NM \"seuApelido\" 1;EX 1;"));
    QCOMPARE(j->textoStatus(), QStringLiteral("Aguarde sua vez de jogar."));
}

// Each window running at once holds its own place; a closed one frees its place.
void tst_Janela::lugaresOcupados()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    auto a = std::make_unique<LugarJanela>(pasta.path());
    auto b = std::make_unique<LugarJanela>(pasta.path());
    // Numbers go to the lowest free one: once a releases 0, c takes 0, and d takes 2 because b
    // still holds 1.
    QCOMPARE(a->numero(), 0);
    QCOMPARE(b->numero(), 1);
    a.reset();
    LugarJanela c(pasta.path());
    QCOMPARE(c.numero(), 0);
    LugarJanela d(pasta.path());
    QCOMPARE(d.numero(), 2);
}

// Creates the application object the widget tests need and runs every private slot, with init and
// cleanup around each one.
QTEST_MAIN(tst_Janela)
#include "tst_janela.moc"
