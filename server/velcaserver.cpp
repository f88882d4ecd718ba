/*
 * Builds the server's operator console: a menu bar whose items forward commands to ServidorVelca,
 * and a read-only log fed by the server's log signal. The menu state (start and stop, kick labels,
 * level, renúncia permission) is re-read from the server whenever one of its change signals fires,
 * or after a level or renúncia item is clicked. The check marks therefore follow the server's
 * values rather than the actions' own toggling. Modal dialogs and error boxes go through
 * replaceable function members. The constructor wires everything and then pulls the current state,
 * so the server must already be built.
 */
#include "velcaserver.h"

#include "server/menuretorno.h"
#include "server/servidor.h"
#include "server/sobreserver.h"

#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>

namespace velcaServer {

namespace {

// The log keeps its margins when the window is resized.
constexpr int margemEsquerda = 8;
// With the left margin of 8, a central widget 420 wide leaves a log 401 wide.
constexpr int margemDireita = 11;
constexpr int margemBaixo = 4;

// The object name lets the action be looked up by name with findChild.
QAction *item(QMenu *menu, const QString &nome, const QString &texto)
{
    QAction *a = menu->addAction(texto);
    a->setObjectName(nome);
    return a;
}

QMenu *submenu(QMenuBar *barra, const QString &nome, const QString &texto)
{
    QMenu *m = barra->addMenu(texto);
    m->setObjectName(nome);
    return m;
}

} // namespace

TForm1::TForm1(ServidorVelca *servidor, QWidget *parent)
    : QMainWindow(parent)
    , m_servidor(servidor)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quilar's Velca Online Server 1.55"));
    QFont fonte(QStringLiteral("MS Sans Serif"));
    fonte.setPixelSize(11);
    setFont(fonte);

    menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("menu"));
    setMenuBar(menu);

    Servidor1 = submenu(menu, QStringLiteral("Servidor1"), QStringLiteral("Servidor"));
    Inicia1 = item(Servidor1, QStringLiteral("Inicia1"), QStringLiteral("Iniciar"));
    Desconecta1 = item(Servidor1, QStringLiteral("Desconecta1"), QStringLiteral("Desligar"));
    Sair1 = item(Servidor1, QStringLiteral("Sair1"), QStringLiteral("Sair"));

    Jogo1 = submenu(menu, QStringLiteral("Jogo1"), QStringLiteral("Jogo"));
    Dial1 = item(Jogo1, QStringLiteral("Dial1"), QStringLiteral("Distribuir"));
    nivelBt1 = item(Jogo1, QStringLiteral("nivelBt1"), QStringLiteral("Nível Equilibrado"));
    nivelBt2 = item(Jogo1, QStringLiteral("nivelBt2"), QStringLiteral("Nível Médio"));
    NivelBt3 = item(Jogo1, QStringLiteral("NivelBt3"), QStringLiteral("Nível Controlado"));
    NivelBt4 = item(Jogo1, QStringLiteral("NivelBt4"), QStringLiteral("Nível Liberado"));

    Chutar1 = submenu(menu, QStringLiteral("Chutar1"), QStringLiteral("Expulsar"));
    jog1ch = item(Chutar1, QStringLiteral("jog1ch"), QString());
    jog2ch = item(Chutar1, QStringLiteral("jog2ch"), QString());
    jog3ch = item(Chutar1, QStringLiteral("jog3ch"), QString());
    jog4ch = item(Chutar1, QStringLiteral("jog4ch"), QString());
    // Slot 0 stays null so the array is indexed directly by seat 1..4; mostraExpulsar reads it
    // without a bound check.
    m_expulsar = {nullptr, jog1ch, jog2ch, jog3ch, jog4ch};

    Renncia1 = submenu(menu, QStringLiteral("Renncia1"), QStringLiteral("Renúncia"));
    renPermBt = item(Renncia1, QStringLiteral("renPermBt"), QStringLiteral("Permitir"));
    renProibBt = item(Renncia1, QStringLiteral("renProibBt"), QStringLiteral("Proibir"));

    // The return menu is built on the server's guarda() object and parented to the menu bar.
    Retorno1 = new MenuRetorno(m_servidor->guarda(), menu);
    menu->addMenu(Retorno1);

    // A menu bar entry without a menu: choosing it runs its action.
    Sobre1 = menu->addAction(QStringLiteral("Sobre"));
    Sobre1->setObjectName(QStringLiteral("Sobre1"));

    // These are made checkable only so their marks can show the server's setting; mostraNivel and
    // mostraRenuncia overwrite whatever a click toggled.
    for (QAction *a : {nivelBt1, nivelBt2, NivelBt3, NivelBt4, renPermBt, renProibBt})
        a->setCheckable(true);

    auto *centro = new QWidget(this);
    setCentralWidget(centro);
    display = new QPlainTextEdit(centro);
    display->setObjectName(QStringLiteral("display"));
    display->setReadOnly(true);
    display->setFont(fonte);
    QPalette p = display->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(0, 255, 0));
    display->setPalette(p);
    display->viewport()->setCursor(Qt::ArrowCursor);
    // The starting width of 401 plus margins of 8 and 11 matches the window width of 420 set
    // below.
    display->setGeometry(margemEsquerda, 0, 401, 129);

    connect(Inicia1, &QAction::triggered, this, &TForm1::Inicia1Click);
    connect(Desconecta1, &QAction::triggered, this, &TForm1::Desconecta1Click);
    connect(Sair1, &QAction::triggered, this, &TForm1::Sair1Click);
    connect(Dial1, &QAction::triggered, this, &TForm1::distBtClick);
    connect(nivelBt1, &QAction::triggered, this, &TForm1::nivelBt1Click);
    connect(nivelBt2, &QAction::triggered, this, &TForm1::nivelBt2Click);
    connect(NivelBt3, &QAction::triggered, this, &TForm1::NivelBt3Click);
    connect(NivelBt4, &QAction::triggered, this, &TForm1::NivelBt4Click);
    connect(jog1ch, &QAction::triggered, this, &TForm1::jog1chClick);
    connect(jog2ch, &QAction::triggered, this, &TForm1::jog2chClick);
    connect(jog3ch, &QAction::triggered, this, &TForm1::jog3chClick);
    connect(jog4ch, &QAction::triggered, this, &TForm1::jog4chClick);
    connect(renPermBt, &QAction::triggered, this, &TForm1::renPermBtClick);
    connect(renProibBt, &QAction::triggered, this, &TForm1::renProibBtClick);
    connect(Sobre1, &QAction::triggered, this, &TForm1::Sobre1Click);

    connect(m_servidor, &ServidorVelca::log, display, &QPlainTextEdit::appendPlainText);
    connect(m_servidor, &ServidorVelca::escutaMudou, this, &TForm1::mostraEscuta);
    connect(m_servidor, &ServidorVelca::expulsarMudou, this, &TForm1::mostraExpulsar);
    connect(m_servidor, &ServidorVelca::nivelMudou, this, &TForm1::mostraNivel);
    connect(m_servidor, &ServidorVelca::renunciaPermitidaMudou, this, &TForm1::mostraRenuncia);
    // The std::function is read when the signal arrives, so assigning caixaDeErro after this
    // connect is enough, and a replaced one receives the message.
    connect(m_servidor, &ServidorVelca::falhaEscuta, this, [this](const QString &erro) {
        caixaDeErro(QStringLiteral("Não foi possível iniciar o servidor: %1").arg(erro));
    });

    // By default, exec() blocks until the dialog closes, and errors appear in a critical message
    // box parented to this window.
    exibeModal = [](QDialog &d) { d.exec(); };
    caixaDeErro = [this](const QString &texto) {
        QMessageBox::critical(this, QStringLiteral("Error"), texto);
    };

    // One About dialog is created here and reused by every Sobre1Click.
    m_form2 = new sobreServer::TForm2(this);

    // The menus are filled from the server's current state before the window is shown.
    mostraEscuta(m_servidor->escutando());
    for (int i = 1; i <= 4; ++i)
        mostraExpulsar(i);
    mostraNivel();
    // FormCreate forbids renúncia on the server every time a console is constructed.
    FormCreate();

    move(30, 260);
    // The outer size of 428 x 184 holds a log of 129 pixels below the menu bar.
    resize(420, menu->sizeHint().height() + 129 + margemBaixo);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate()
{
    // The server's value is set first and then read back, so both renúncia items show the same
    // state.
    m_servidor->setRenunciaPermitida(false);
    mostraRenuncia();
}

void TForm1::Inicia1Click()
{
    m_servidor->Inicia1Click();
}

void TForm1::Desconecta1Click()
{
    m_servidor->Desconecta1Click();
}

void TForm1::Sair1Click()
{
    close();
}

void TForm1::distBtClick()
{
    m_servidor->distBtClick();
}

// The level items are plain check items; the clicked one is checked again even when it was
// already the chosen level.
void TForm1::nivelBt1Click()
{
    // The four items map to levels 5, 3, 2 and 1 in menu order. mostraNivel reads the stored level
    // back and checks only the matching item.
    m_servidor->setNivel(5);
    mostraNivel();
}

void TForm1::nivelBt2Click()
{
    m_servidor->setNivel(3);
    mostraNivel();
}

void TForm1::NivelBt3Click()
{
    m_servidor->setNivel(2);
    mostraNivel();
}

void TForm1::NivelBt4Click()
{
    m_servidor->setNivel(1);
    mostraNivel();
}

void TForm1::jog1chClick()
{
    m_servidor->jog1chClick();
}

void TForm1::jog2chClick()
{
    m_servidor->jog2chClick();
}

void TForm1::jog3chClick()
{
    m_servidor->jog3chClick();
}

void TForm1::jog4chClick()
{
    m_servidor->jog4chClick();
}

void TForm1::renPermBtClick()
{
    m_servidor->setRenunciaPermitida(true);
    mostraRenuncia();
}

void TForm1::renProibBtClick()
{
    m_servidor->setRenunciaPermitida(false);
    mostraRenuncia();
}

void TForm1::Sobre1Click()
{
    // Going through exibeModal lets a test replace the blocking exec().
    exibeModal(*m_form2);
}

void TForm1::resizeEvent(QResizeEvent *evento)
{
    // The base class runs first, then the log is fitted to the central widget's new size. qMax
    // keeps the width and height from going negative in a very small window. Example: a central
    // widget of 420 x 133 gives a log of 401 x 129.
    QMainWindow::resizeEvent(evento);
    const QWidget *centro = centralWidget();
    display->setGeometry(margemEsquerda, 0,
                         qMax(0, centro->width() - margemEsquerda - margemDireita),
                         qMax(0, centro->height() - margemBaixo));
}

void TForm1::mostraEscuta(bool escutando)
{
    // Start is enabled only while the server is not listening, and stop only while it is.
    Inicia1->setEnabled(!escutando);
    Desconecta1->setEnabled(escutando);
}

void TForm1::mostraExpulsar(int assento)
{
    QAction *a = m_expulsar[assento];
    // A "&" in a player's name is shown as typed, not taken as a shortcut marker.
    a->setText(m_servidor->rotuloExpulsar(assento).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // The label and the enabled state both come from the server for the seat. Seats outside 1..4
    // must not be passed, because the array read is unchecked.
    a->setEnabled(m_servidor->expulsarHabilitado(assento));
}

void TForm1::mostraNivel()
{
    const int nivel = m_servidor->nivel();
    nivelBt1->setChecked(nivel == 5);
    nivelBt2->setChecked(nivel == 3);
    NivelBt3->setChecked(nivel == 2);
    // Any level other than these four leaves every level item unchecked.
    NivelBt4->setChecked(nivel == 1);
}

void TForm1::mostraRenuncia()
{
    renPermBt->setChecked(m_servidor->renunciaPermitida());
    // Exactly one of the two renúncia items is checked at any time.
    renProibBt->setChecked(!m_servidor->renunciaPermitida());
}

} // namespace velcaServer
