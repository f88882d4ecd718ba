/*
 * Builds a new ServidorVelca and its console window before each test and destroys them after, with
 * the window's error box and modal hooks replaced by lambdas that only append their arguments to
 * erros and modais, so no test waits on a dialog. The tests check the menus' first items, how
 * level, revoke and seat-hold choices reach the server, starting and stopping through the menu
 * with the log in the display, kick items following players who join over real sockets, and the
 * about box and quit item. Most tests read the window's public members directly; acao finds an
 * action by object name instead.
 */
#include "clienteteste.h"

#include "server/guarda.h"
#include "server/menuretorno.h"
#include "server/servidor.h"
#include "server/sobreserver.h"
#include "server/velcaserver.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

#include <memory>

// The operator's console: its menus, their states as the table changes, and its modal boxes,
// which go through the window's hooks so nothing blocks.
class tst_ConsoleServidor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void janela();
    void itens_data();
    void itens();
    void niveis_data();
    void niveis();
    void renuncia();
    void retorno();
    void iniciarEDesligar();
    void falhaAoEscutar();
    void expulsarAcompanhaAMesa();
    void numeroRuimNaoAbreCaixa();
    void sobre();
    void sair();

private:
    // Returns null when no action has that name.
    QAction *acao(const QString &nome) const { return janela_->findChild<QAction *>(nome); }

    std::unique_ptr<ServidorVelca> servidor;
    std::unique_ptr<velcaServer::TForm1> janela_;
    // erros holds each text given to the error hook and modais each dialog given to the modal
    // hook, in order.
    QStringList erros;
    QList<QDialog *> modais;
};

void tst_ConsoleServidor::init()
{
    servidor = std::make_unique<ServidorVelca>();
    janela_ = std::make_unique<velcaServer::TForm1>(servidor.get());
    erros.clear();
    modais.clear();
    janela_->caixaDeErro = [this](const QString &texto) { erros << texto; };
    janela_->exibeModal = [this](QDialog &d) { modais << &d; };
}

void tst_ConsoleServidor::cleanup()
{
    // The window holds the raw server pointer it was built with, so it goes first and never
    // outlives the server.
    janela_.reset();
    servidor.reset();
}

void tst_ConsoleServidor::janela()
{
    QCOMPARE(janela_->windowTitle(), QStringLiteral("Quilar's Velca Online Server 1.55"));
    QCOMPARE(janela_->pos(), QPoint(30, 260));
    QCOMPARE(janela_->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(janela_->font().pixelSize(), 11);

    QPlainTextEdit *display = janela_->display;
    QCOMPARE(display->objectName(), QStringLiteral("display"));
    QVERIFY(display->isReadOnly());
    QCOMPARE(display->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(display->palette().color(QPalette::Text), QColor(0, 255, 0));
    // Nothing is logged before the server starts.
    QCOMPARE(display->toPlainText(), QString());

    QStringList titulos;
    for (QAction *a : janela_->menuBar()->actions())
        titulos << a->text();
    QCOMPARE(titulos, (QStringList {"Servidor", "Jogo", "Expulsar", "Renúncia", "Retorno", "Sobre"}));
    // The last title is a plain action in the bar with no submenu; sobre() triggers it directly.
    QVERIFY(!janela_->Sobre1->menu());
}

void tst_ConsoleServidor::itens_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("nomes");
    QTest::addColumn<QStringList>("textos");
    QTest::addColumn<QList<bool>>("marcados");
    QTest::addColumn<QList<bool>>("habilitados");

    // Before listening only "Desligar" is disabled, no kick item is enabled with nobody seated,
    // "Nível Médio" (level 3) is checked and "Proibir" is checked, matching the server values read
    // at the end of itens().
    QTest::newRow("Servidor") << "Servidor1" << QStringList {"Inicia1", "Desconecta1", "Sair1"}
                              << QStringList {"Iniciar", "Desligar", "Sair"}
                              << QList<bool> {false, false, false} << QList<bool> {true, false, true};
    QTest::newRow("Jogo") << "Jogo1" << QStringList {"Dial1", "nivelBt1", "nivelBt2", "NivelBt3", "NivelBt4"}
                          << QStringList {"Distribuir", "Nível Equilibrado", "Nível Médio", "Nível Controlado",
                                          "Nível Liberado"}
                          << QList<bool> {false, false, true, false, false}
                          << QList<bool> {true, true, true, true, true};
    QTest::newRow("Expulsar") << "Chutar1" << QStringList {"jog1ch", "jog2ch", "jog3ch", "jog4ch"}
                              << QStringList {"jogador 1", "jogador 2", "jogador 3", "jogador 4"}
                              << QList<bool> {false, false, false, false}
                              << QList<bool> {false, false, false, false};
    QTest::newRow("Renúncia") << "Renncia1" << QStringList {"renPermBt", "renProibBt"}
                              << QStringList {"Permitir", "Proibir"} << QList<bool> {false, true}
                              << QList<bool> {true, true};
}

// Each menu's items at start, in display order.
void tst_ConsoleServidor::itens()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, nomes);
    QFETCH(QStringList, textos);
    QFETCH(QList<bool>, marcados);
    QFETCH(QList<bool>, habilitados);

    auto *m = janela_->findChild<QMenu *>(menu);
    QVERIFY(m);
    const QList<QAction *> itens = m->actions();
    // Sizes are compared first, so the loop never indexes past the expected lists.
    QCOMPARE(itens.size(), nomes.size());
    for (int k = 0; k < itens.size(); ++k) {
        QCOMPARE(itens[k]->objectName(), nomes[k]);
        QCOMPARE(itens[k]->text(), textos[k]);
        QCOMPARE(itens[k]->isChecked(), marcados[k]);
        QCOMPARE(itens[k]->isEnabled(), habilitados[k]);
    }
    QCOMPARE(servidor->nivel(), 3);
    QVERIFY(!servidor->renunciaPermitida());
}

void tst_ConsoleServidor::niveis_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("nivel");
    // Items in display order map to levels 5, 3, 2 and 1.
    QTest::newRow("Equilibrado") << "nivelBt1" << 5;
    QTest::newRow("Médio") << "nivelBt2" << 3;
    QTest::newRow("Controlado") << "NivelBt3" << 2;
    QTest::newRow("Liberado") << "NivelBt4" << 1;
}

// Choosing an item checks it alone and sets the level; choosing it again changes nothing.
void tst_ConsoleServidor::niveis()
{
    QFETCH(QString, item);
    QFETCH(int, nivel);
    const QStringList todos {"nivelBt1", "nivelBt2", "NivelBt3", "NivelBt4"};
    // The second pass triggers an item already checked; it must stay checked with the level
    // unchanged, whereas a plain checkable action would uncheck itself.
    for (int vez = 0; vez < 2; ++vez) {
        acao(item)->trigger();
        QCOMPARE(servidor->nivel(), nivel);
        for (const QString &outro : todos)
            QCOMPARE(acao(outro)->isChecked(), outro == item);
    }
}

void tst_ConsoleServidor::renuncia()
{
    janela_->renPermBt->trigger();
    QVERIFY(servidor->renunciaPermitida());
    QVERIFY(janela_->renPermBt->isChecked());
    QVERIFY(!janela_->renProibBt->isChecked());
    // Choosing "Permitir" again keeps it checked, as with the level items.
    janela_->renPermBt->trigger();
    QVERIFY(janela_->renPermBt->isChecked());
    janela_->renProibBt->trigger();
    QVERIFY(!servidor->renunciaPermitida());
    QVERIFY(!janela_->renPermBt->isChecked());
    QVERIFY(janela_->renProibBt->isChecked());
}

// The "Retorno" menu sets how long a dropped player's seat is held and when a bot takes it, and
// shows the values the server has, those of the command line included.
void tst_ConsoleServidor::retorno()
{
    MenuRetorno *menu = janela_->Retorno1;
    GuardaAssentos *guarda = servidor->guarda();
    QCOMPARE(menu->title(), QStringLiteral("Retorno"));
    // At start the default hold time is checked and substitute 0, no bot, is chosen.
    QVERIFY(menu->itemPrazo(GuardaAssentos::prazoPadrao)->isChecked());
    QCOMPARE(menu->itemPrazo(GuardaAssentos::prazoPadrao)->text(), QStringLiteral("Guardar por 120 s"));
    QVERIFY(menu->itemSubstituto(0)->isChecked());
    QCOMPARE(menu->itemSubstituto(0)->text(), QStringLiteral("Sem robô"));

    menu->itemPrazo(30)->trigger();
    QCOMPARE(guarda->prazo(), 30);
    QVERIFY(menu->itemPrazo(30)->isChecked());
    QVERIFY(!menu->itemPrazo(GuardaAssentos::prazoPadrao)->isChecked());
    menu->itemSubstituto(10)->trigger();
    QCOMPARE(guarda->substituto(), 10);
    QCOMPARE(menu->itemSubstituto(10)->text(), QStringLiteral("Robô após 10 s"));

    // With a hold time of 0 the seat is freed at once and the substitute items are disabled.
    menu->itemPrazo(0)->trigger();
    QCOMPARE(guarda->prazo(), 0);
    QCOMPARE(menu->itemPrazo(0)->text(), QStringLiteral("Liberar de imediato"));
    QVERIFY(!menu->itemSubstituto(10)->isEnabled());

    // Values no item shows, as from --grace 45: none is checked.
    guarda->setPrazo(45);
    emit menu->aboutToShow();
    for (const int s : MenuRetorno::prazos)
        QVERIFY(!menu->itemPrazo(s)->isChecked());
    QVERIFY(menu->itemSubstituto(10)->isEnabled());
}

void tst_ConsoleServidor::iniciarEDesligar()
{
    // Port 0 is remembered, so the menu's "Iniciar" listens on a free port too.
    QVERIFY(servidor->inicia(0, QHostAddress::LocalHost));
    QVERIFY(!janela_->Inicia1->isEnabled());
    QVERIFY(janela_->Desconecta1->isEnabled());
    janela_->Desconecta1->trigger();
    QVERIFY(!servidor->escutando());
    QVERIFY(janela_->Inicia1->isEnabled());
    QVERIFY(!janela_->Desconecta1->isEnabled());
    janela_->Inicia1->trigger();
    QVERIFY(servidor->escutando());
    QVERIFY(!janela_->Inicia1->isEnabled());

    // Two starts and a stop give five lines; the fifth is not checked.
    const QStringList linhas = janela_->display->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(linhas.size(), 5);
    QCOMPARE(linhas[0], QStringLiteral("Servidor Ativo. Aguardando jogadores."));
    QVERIFY(linhas[1].startsWith(QStringLiteral("IP desse servidor: ")));
    QCOMPARE(linhas[2], QStringLiteral("Servidor desligado."));
    QCOMPARE(linhas[3], QStringLiteral("Servidor Ativo. Aguardando jogadores."));
    QCOMPARE(erros, QStringList());
}

void tst_ConsoleServidor::falhaAoEscutar()
{
    // The port is held by another listener, so inicia fails: one error box, the menu stays in its
    // stopped state and nothing is logged.
    QTcpServer ocupante;
    QVERIFY(ocupante.listen(QHostAddress::LocalHost, 0));
    QVERIFY(!servidor->inicia(ocupante.serverPort(), QHostAddress::LocalHost));
    QCOMPARE(erros.size(), 1);
    QVERIFY(erros[0].startsWith(QStringLiteral("Não foi possível iniciar o servidor: ")));
    QVERIFY(janela_->Inicia1->isEnabled());
    QVERIFY(!janela_->Desconecta1->isEnabled());
    QCOMPARE(janela_->display->toPlainText(), QString());
}

void tst_ConsoleServidor::expulsarAcompanhaAMesa()
{
    QVERIFY(servidor->inicia(0, QHostAddress::LocalHost));
    // Kick items go by absolute seat: "A&B" lands on jog3ch and Bia on jog2ch, and the empty
    // seat's jog1ch stays disabled.
    ClienteTeste ana, bia;
    QVERIFY(ana.conecta(servidor->porta()));
    ESPERA(ana, "OK;");
    ana.envia("NM \"A&B\" 1;");
    ESPERA(ana, "NM 1 \"A&B\";LI;");
    QVERIFY(bia.conecta(servidor->porta()));
    ESPERA(bia, "OK;");
    bia.envia("NM \"Bia\" 2;");
    ESPERA(bia, "NM 1 \"Bia\" 2 \"A&B\";");

    // "&" doubled so that the menu shows it instead of underlining the next letter.
    QCOMPARE(janela_->jog3ch->text(), QStringLiteral("A&&B"));
    QVERIFY(janela_->jog3ch->isEnabled());
    QCOMPARE(janela_->jog2ch->text(), QStringLiteral("Bia"));
    QVERIFY(!janela_->jog1ch->isEnabled());

    // Ana gets the kick notice and her connection closes; Bia's messages name the kicked player by
    // Bia's relative number 2.
    janela_->jog3ch->trigger();
    ESPERA(ana, "NM 4 \"Bia\";CH 1 \"-Jogador expulso-\";");
    QVERIFY(ana.esperaFechar());
    ESPERA(bia, "CH 2 \"-Jogador expulso-\";FC 2;LI;");
    // The item is disabled once the seat is empty but keeps the last name.
    QVERIFY(!janela_->jog3ch->isEnabled());
    QCOMPARE(janela_->jog3ch->text(), QStringLiteral("A&&B"));

    // Stopping leaves the items as they are.
    janela_->Desconecta1->trigger();
    // Stopping does not disable the kick item of a seat still shown as taken.
    QVERIFY(janela_->jog2ch->isEnabled());
}

void tst_ConsoleServidor::numeroRuimNaoAbreCaixa()
{
    QVERIFY(servidor->inicia(0, QHostAddress::LocalHost));
    ClienteTeste ana;
    QVERIFY(ana.conecta(servidor->porta()));
    ESPERA(ana, "OK;");
    ana.envia("NM \"Ana\" 1;");
    ESPERA(ana, "NM 1 \"Ana\";LI;");
    // Each bad number adds exactly one log line, so after the k-th send the line appears k times.
    const QString linha = QStringLiteral("Assento 3: 'x' não é um número válido; resto da mensagem descartado.");
    for (int k = 1; k <= 5; ++k) {
        ana.envia("SN x 1;");
        QTRY_COMPARE(janela_->display->toPlainText().count(linha), k);
    }
    // The chat still relays, so the connection stays usable after the rest of a bad message is
    // discarded; no error box or modal was raised.
    ana.envia("CH \"oi\";");
    ESPERA(ana, "CH 1 \"oi\";");
    QCOMPARE(erros, QStringList());
    QCOMPARE(modais, QList<QDialog *>());
}

void tst_ConsoleServidor::sobre()
{
    // The item hands the window's own Form2 to the modal hook, which here only records it.
    janela_->Sobre1->trigger();
    QCOMPARE(modais.size(), 1);
    auto *form2 = qobject_cast<sobreServer::TForm2 *>(modais[0]);
    QVERIFY(form2);
    QCOMPARE(form2, janela_->Form2());
    QCOMPARE(form2->windowTitle(), QStringLiteral("Quilar's Velca Online 1.5"));
    QCOMPARE(form2->palette().color(QPalette::Window), QColor(0, 64, 0));
    QCOMPARE(form2->Label1->text(), QStringLiteral("Quilar's Velca Online"));
    QCOMPARE(form2->Label2->text(), QStringLiteral("v 1.55"));
    QCOMPARE(form2->Label3->text(), QStringLiteral("por"));
    QVERIFY(!form2->Label4->text().isEmpty());
    QVERIFY(form2->Label5->font().underline());
    QCOMPARE(form2->Button1->text(), QStringLiteral("Fecha"));

    // The hook did not show the box, so the test shows it before clicking "Fecha", which must hide
    // it.
    form2->show();
    QVERIFY(QTest::qWaitForWindowExposed(form2));
    QTest::mouseClick(form2->Button1, Qt::LeftButton);
    QVERIFY(!form2->isVisible());
}

void tst_ConsoleServidor::sair()
{
    janela_->show();
    QVERIFY(QTest::qWaitForWindowExposed(janela_.get()));
    // "Sair" hides the shown window.
    janela_->Sair1->trigger();
    QVERIFY(!janela_->isVisible());
}

QTEST_MAIN(tst_ConsoleServidor)
#include "tst_consoleservidor.moc"
