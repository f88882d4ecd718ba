/*
 * Runs the player's main window: it builds every control at fixed coordinates, owns the network
 * session (Sessao) and its reconnection helper, and shows the hand through a TDeck and the table
 * through a TMesa. ligaSessao routes every session signal to a screen handler, and buttons and
 * menu actions call back into the session. Message boxes and modal windows go through the
 * replaceable function members caixa and modal. Two flags, m_fimDaMao and m_vereditoNaTela, decide
 * whether turn messages may overwrite the status line between the end of a hand and the next deal.
 */
#include "velca.h"

#include "anterior.h"
#include "avisos.h"
#include "deck.h"
#include "endereco.h"
#include "mesa.h"
#include "fontes.h"
#include "rotulonome.h"
#include "sobre.h"

#include "cardcontrol/epicard.h"
#include "protocol/assentos.h"
#include "sessao/reconexao.h"
#include "sessao/sessao.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QToolButton>

namespace velca {

namespace {

// The same category is handed to the session and used for warnings about pictures that fail to
// load.
Q_LOGGING_CATEGORY(lcCliente, "velca.cliente")

const QString legendaJanela = QStringLiteral("Quilar's Velca Online 1.65");
const QString tituloPrograma = QStringLiteral("Velca Online");
// setTitulo compares against this exact string to choose the caption, so the two must stay the
// same.
const QString tituloVez = QStringLiteral("Velca Online - SUA VEZ");

const QColor clBlack(0, 0, 0);
const QColor clBlue(0, 0, 255);
const QColor clGreen(0, 128, 0);
const QColor clYellow(255, 255, 0);
const QColor clSilver(192, 192, 192);
const QColor clWhite(255, 255, 255);
const QColor clGray(128, 128, 128);
const QColor clRed(255, 0, 0);
const QColor clLime(0, 255, 0);
const QColor clMenu(240, 240, 240);
const QColor verdeInicial(0, 186, 0);   // 47616, until the first turn display
const QColor corTitulo(127, 150, 152);  // 9999999
const QColor cinzaPainel(170, 170, 170);

// Three roles are set so one call colours a label, a line edit or a button alike.
void corTexto(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    p.setColor(QPalette::Text, cor);
    p.setColor(QPalette::ButtonText, cor);
    w->setPalette(p);
}

// Child widgets paint their Window colour only with auto-fill on.
void corFundo(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, cor);
    p.setColor(QPalette::Base, cor);
    p.setColor(QPalette::Button, cor);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

template<typename T>
T *coloca(T *w, const char *nome, int x, int y, int larg, int alt)
{
    w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(x, y, larg, alt);
    return w;
}

// L is built as L(texto, pai), which RotuloNome supports through QLabel's inherited constructors.
template<typename L = QLabel>
L *rotulo(QWidget *pai, const char *nome, int x, int y, int larg, int alt, const QString &texto,
          const QFont &fonte, const QColor &cor, Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop)
{
    auto *l = coloca(new L(texto, pai), nome, x, y, larg, alt);
    l->setTextFormat(Qt::PlainText);
    l->setFont(fonte);
    l->setAlignment(alinhamento);
    corTexto(l, cor);
    return l;
}

// A picture that fails to load leaves the button without an icon but with its tooltip, after a
// logged warning.
QToolButton *botaoRapido(QWidget *pai, const char *nome, int x, int y, int larg, int alt,
                         const QString &dica, const QString &figura, QSize tamanhoFigura)
{
    auto *b = coloca(new QToolButton(pai), nome, x, y, larg, alt);
    b->setToolTip(dica);
    const QPixmap px(figura);
    if (px.isNull())
        qCWarning(lcCliente, "picture %s missing", qPrintable(figura));
    else
        b->setIcon(QIcon(px));
    b->setIconSize(tamanhoFigura);
    return b;
}

const Qt::Alignment centro = Qt::AlignHCenter | Qt::AlignTop;

} // namespace

// Only title, system menu, minimize and close hints are asked for, so the window gets no maximize
// button.
TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    // Aviso and Erro get an icon and an English title, and any other kind uses the current window
    // title; every result other than Ok, closing the box included, comes back as Cancel.
    caixa = [this](Caixa tipo, const QString &texto, Botoes botoes) {
        QMessageBox::Icon icone = QMessageBox::NoIcon;
        QString titulo = m_titulo;
        if (tipo == Caixa::Aviso) {
            icone = QMessageBox::Warning;
            titulo = QStringLiteral("Warning");
        } else if (tipo == Caixa::Erro) {
            icone = QMessageBox::Critical;
            titulo = QStringLiteral("Error");
        }
        QMessageBox box(icone, titulo, texto,
                        botoes == Botoes::OkCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                        this);
        return box.exec() == QMessageBox::Ok ? int(QMessageBox::Ok) : int(QMessageBox::Cancel);
    };
    // exec() blocks until the dialog closes.
    modal = [](QDialog *janela) { janela->exec(); };

    setWindowTitle(legendaJanela);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("areaCliente"));
    m_area->setFixedSize(539, 437);
    QPalette fundo = m_area->palette();
    fundo.setColor(QPalette::Window, clBlack);
    m_area->setPalette(fundo);
    m_area->setAutoFillBackground(true);
    m_area->setFont(fonte("Default", 11));
    setCentralWidget(m_area);
    criaControles();
    criaMenu();
    // With a fixed-size constraint the window follows the 539 by 437 area plus the menu bar and
    // cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // The same point is LugarJanela's usual place; main moves the window again through posiciona
    // before showing it.
    move(47, 167);

    sessao = new Sessao(lcCliente, this);
    sessao->setObjectName(QStringLiteral("sessao"));
    sessao->setAnunciaExtensao(true);
    // Before the window's own handlers, so that a drop it takes over is known as such.
    reconexao = new Reconexao(sessao, this);
    // FormCreate needs the controls' sizes, and ligaSessao needs the name and team fields and
    // reconexao, so this order is required.
    FormCreate();
    ligaSessao();
    Form2 = new sobre::TForm2(this);
    Form3 = new anterior::TForm3(this);
}

// Cutting the session's connections first keeps signals sent during teardown away from a
// half-destroyed window; mao and mesa are deleted here explicitly.
TForm1::~TForm1()
{
    sessao->disconnect(this);
    delete mao;
    delete mesa;
}

void TForm1::criaControles()
{
    QWidget *a = m_area;

    // Created first, the background picture stays beneath every later sibling.
    Image1 = coloca(new QLabel(a), "Image1", 0, 0, 540, 417);
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QPixmap fundo(QStringLiteral(":/resources/mesa.jpg"));
    if (fundo.isNull())
        qCWarning(lcCliente, "table background picture missing");
    else
        Image1->setPixmap(fundo);

    Bevel1 = coloca(new QFrame(a), "Bevel1", 8, 8, 230, 57);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);

    const QFont tahoma = fonte("Tahoma", 13, true);
    jog2 = rotulo<RotuloNome>(a, "jog2", 8, 225, 101, 16, {}, tahoma, verdeInicial);
    jog4 = rotulo<RotuloNome>(a, "jog4", 247, 225, 104, 16, {}, tahoma, verdeInicial, Qt::AlignRight | Qt::AlignTop);
    jog3 = rotulo<RotuloNome>(a, "jog3", 4, 124, 357, 16, {}, tahoma, clBlue, centro);
    jog1 = rotulo<RotuloNome>(a, "jog1", 0, 402, 361, 16, {}, tahoma, clBlue, centro);
    jogTrunfoLb = rotulo<RotuloNome>(a, "jogTrunfoLb", 466, 103, 65, 18, {}, fonte("MS Sans Serif", 11, true),
                                     clSilver, Qt::AlignCenter);

    Bevel2 = coloca(new QFrame(a), "Bevel2", 241, 4, 150, 104);
    Bevel2->setFrameStyle(QFrame::Box | QFrame::Sunken);

    const QFont trebuchet = fonte("Trebuchet MS", 12, true);
    Label5 = rotulo(a, "Label5", 253, 12, 129, 18, QStringLiteral("SUA DUPLA"), trebuchet, corTitulo, centro);
    Label6 = rotulo(a, "Label6", 253, 58, 129, 18, QStringLiteral("DUPLA ADVERSÁRIA"), trebuchet, corTitulo, centro);
    const QFont sansNegrito = fonte("MS Sans Serif", 11, true);
    dupla1Nome = rotulo<RotuloNome>(a, "dupla1Nome", 246, 28, 140, 13, {}, sansNegrito, clBlue, centro);
    dupla2Nome = rotulo<RotuloNome>(a, "dupla2Nome", 246, 74, 140, 13, {}, sansNegrito, clGreen, centro);
    const QFont gautami = fonte("Gautami", 16, true);
    pontos1 = rotulo(a, "pontos1", 253, 40, 132, 20, {}, gautami, clWhite, centro);
    pontos2 = rotulo(a, "pontos2", 253, 87, 132, 18, {}, gautami, clWhite, centro);
    antBt = botaoRapido(a, "antBt", 178, 67, 61, 44, QStringLiteral("Ver Rodada Anterior"),
                        QStringLiteral(":/resources/antBt.bmp"), QSize(58, 31));
    antBt->setEnabled(false);
    pontos1Tot = rotulo(a, "pontos1Tot", 365, 40, 23, 20, QStringLiteral("0"), gautami, clSilver, centro);
    pontos2Tot = rotulo(a, "pontos2Tot", 365, 87, 23, 20, QStringLiteral("0"), gautami, clSilver, centro);
    distBt = botaoRapido(a, "distBt", 115, 67, 61, 44, QStringLiteral("Distribuir"),
                         QStringLiteral(":/resources/distBt.bmp"), QSize(58, 31));
    distBt->setEnabled(false);

    trunfoCard = coloca(new TEPCard(a), "trunfoCard", 463, 17, 71, 88);
    trunfoCard->setFace(TEPCard::Down);
    trunfoCard->setCoverBmp(TEPCard::Standard);

    // Same geometry as Bevel1; created later, it lies on top.
    Panel1 = coloca(new QFrame(a), "Panel1", 8, 8, 230, 57);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    corFundo(Panel1, cinzaPainel);
    Panel1->setFont(fonte("Default", 11));
    corTexto(Panel1, clGray);
    Label8 = rotulo(Panel1, "Label8", 12, 32, 46, 16, QStringLiteral("Apelido:"), trebuchet, clWhite);
    Label9 = rotulo(Panel1, "Label9", 8, 8, 50, 16, QStringLiteral("Servidor:"), trebuchet, clWhite);
    Label10 = rotulo(Panel1, "Label10", 156, 9, 34, 16, QStringLiteral("Dupla:"), fonte("Trebuchet MS", 11, true),
                     clWhite);
    conBt = botaoRapido(Panel1, "conBt", 156, 30, 33, 22, QStringLiteral("Conectar"),
                        QStringLiteral(":/resources/conBt.bmp"), QSize(23, 16));
    termBt = botaoRapido(Panel1, "termBt", 193, 30, 31, 22, QStringLiteral("Desconectar"),
                         QStringLiteral(":/resources/termBt.bmp"), QSize(23, 16));
    connect(conBt, &QToolButton::clicked, this, &TForm1::ConBtClick);
    connect(termBt, &QToolButton::clicked, this, &TForm1::termBtClick);
    connect(antBt, &QToolButton::clicked, this, &TForm1::antBtClick);
    connect(distBt, &QToolButton::clicked, this, &TForm1::distBtClick);

    status = coloca(new QStatusBar(a), "status", 0, 418, 539, 19);
    status->setSizeGripEnabled(false);
    corFundo(status, clMenu);
    corTexto(status, clBlack);
    m_statusTexto = new QLabel(status);
    m_statusTexto->setTextFormat(Qt::PlainText);
    corTexto(m_statusTexto, clBlack);
    status->addWidget(m_statusTexto, 1);

    servTxt = coloca(new QLineEdit(a), "servTxt", 68, 13, 92, 21);
    servTxt->setFont(fonte("MS Serif", 13));
    // Room for a host name, not only a dotted IPv4 address.
    servTxt->setMaxLength(255);
    // The nickname is limited to 12 characters.
    nomeJogadorTxt = coloca(new QLineEdit(QStringLiteral("seuApelido"), a), "nomeJogadorTxt", 68, 37, 92, 21);
    nomeJogadorTxt->setFont(fonte("Courier New", 11));
    nomeJogadorTxt->setMaxLength(12);
    // A double quote would end the quoted name on the wire and keep the player from being seated.
    nomeJogadorTxt->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\"]*")), nomeJogadorTxt));
    msgEnvio = coloca(new QLineEdit(a), "msgEnvio", 363, 392, 170, 21);
    corFundo(msgEnvio, clBlack);
    corTexto(msgEnvio, clLime);
    msgEnvio->setFont(fonte("MS Sans Serif", 11));
    // Black on black without a frame, the line could not be found until it had the focus: a grey
    // frame shows it, and it turns lime while the player types.
    msgEnvio->setStyleSheet(QStringLiteral(
        "QLineEdit { background: black; color: rgb(0, 255, 0); border: 1px solid rgb(128, 128, 128);"
        " padding: 0px 2px; }"
        "QLineEdit:focus { border-color: rgb(0, 255, 0); }"));
    QPalette dica = msgEnvio->palette();
    dica.setColor(QPalette::PlaceholderText, clGray);
    msgEnvio->setPalette(dica);
    msgEnvio->setPlaceholderText(QStringLiteral("Escreva aqui e tecle Enter"));
    // The filter lets Enter in the chat line send the message.
    msgEnvio->installEventFilter(this);
    duplaEsc = coloca(new QComboBox(a), "duplaEsc", 199, 13, 33, 19);
    // Index 0 and 1 stand for teams 1 and 2 (index + 1 in ligaSessao).
    duplaEsc->addItems({QStringLiteral("1"), QStringLiteral("2")});

    chatBox = coloca(new QPlainTextEdit(a), "chatBox", 363, 138, 170, 255);
    corFundo(chatBox, clBlack);
    corTexto(chatBox, clWhite);
    chatBox->setFont(fonte("MS Sans Serif", 11));
    chatBox->setReadOnly(true);
    // The chat box's last pixel row lies over the entry line: keep the entry's frame whole.
    msgEnvio->raise();
    historico = coloca(new QPlainTextEdit(a), "historico", 394, 16, 67, 92);
    corFundo(historico, clBlack);
    corTexto(historico, clSilver);
    historico->setFont(fonte("MS Sans Serif", 11));

    painelChat = coloca(new QFrame(a), "painelChat", 363, 121, 170, 17);
    painelChat->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    painelChat->setLineWidth(1);
    corFundo(painelChat, clSilver);
    Label1 = rotulo(painelChat, "Label1", 8, 1, 153, 13, QStringLiteral("Chat"), fonte("MS Sans Serif", 13, true),
                    clGreen, Qt::AlignHCenter | Qt::AlignVCenter);

    renunciaPanel = coloca(new QFrame(a), "renunciaPanel", 7, 66, 104, 44);
    renunciaPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    corFundo(renunciaPanel, clSilver);
    jogRenCmb = coloca(new QComboBox(renunciaPanel), "jogRenCmb", 3, 19, 99, 21);
    jogRenCmb->setFont(fonte("Courier New", 12));
    // Item 0 stands for seat 2 and item 1 for seat 4; the names arrive later through mostraNomes
    // or colocaNomes.
    jogRenCmb->addItems({QString(), QString()});
    acusaBt = coloca(new QPushButton(QStringLiteral("Acusar Renúncia"), renunciaPanel), "acusaBt", 4, 4, 96, 14);
    acusaBt->setFont(fonte("MS Sans Serif", 11));
    corTexto(acusaBt, clRed);
    connect(acusaBt, &QPushButton::clicked, this, &TForm1::acusaBtClick);
    // Shown by fechaVaza when the session allows a revoke claim, hidden again on a new deal.
    renunciaPanel->hide();
}

void TForm1::criaMenu()
{
    QMenu *jogo = menuBar()->addMenu(QStringLiteral("Jogo"));
    jogo->setObjectName(QStringLiteral("Jogo1"));
    // Menu actions share the buttons' slots, and clienteConnect and clienteDisconnect keep the two
    // enabled states in step.
    conMenuBt = jogo->addAction(QStringLiteral("Conecta"), this, &TForm1::ConBtClick);
    conMenuBt->setObjectName(QStringLiteral("conMenuBt"));
    termMenuBt = jogo->addAction(QStringLiteral("Desconecta"), this, &TForm1::termBtClick);
    termMenuBt->setObjectName(QStringLiteral("termMenuBt"));
    termMenuBt->setEnabled(false);
    Sair1 = jogo->addAction(QStringLiteral("Sair"), this, &TForm1::Sair1Click);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sobre1 = menuBar()->addAction(QStringLiteral("Sobre"), this, &TForm1::Sobre1Click);
    Sobre1->setObjectName(QStringLiteral("Sobre1"));
}

void TForm1::FormCreate()
{
    setTitulo(tituloPrograma);
    termBt->setEnabled(false);
    cartaLevantada = nullptr;
    // The hand lies 130 px above the area's bottom: 437 - 130 = 307. The table's origin is 539 / 2
    // - 117 = 152 across and 437 / 2 - 38 = 180 down, so seat 1's card lands at (147, 200).
    mao = new TDeck(34, m_area->height() - 130, 0, this);
    mesa = new TMesa(m_area->width() / 2 - 117, m_area->height() / 2 - 38, m_area, this);
    duplaEsc->setCurrentIndex(0);
    jogRenCmb->setCurrentIndex(0);
}

// Every change of the game reaches the screen through here.
void TForm1::ligaSessao()
{
    Sessao *s = sessao;
    // The nickname and the team go out with NM as they are when the server accepts the connection.
    s->setApelido(apara(nomeJogadorTxt->text()));
    s->setDupla(duplaEsc->currentIndex() + 1);
    // Every edit reaches the session at once, so the values sent are those of the moment of
    // acceptance.
    connect(nomeJogadorTxt, &QLineEdit::textChanged, s, [s](const QString &t) { s->setApelido(apara(t)); });
    connect(duplaEsc, &QComboBox::currentIndexChanged, s, [s](int i) { s->setDupla(i + 1); });

    connect(reconexao, &Reconexao::tentando, this,
            [this] { setTextoStatus(QStringLiteral("Reconectando… conexão perdida; o seu lugar está guardado.")); });
    // Giving up restores the disconnected buttons first, then shows the reason from the event
    // loop.
    connect(reconexao, &Reconexao::desistiu, this, [this](const QString &motivo) {
        clienteDisconnect();
        caixaAdiada(Caixa::Simples, motivo);
    });
    connect(s, &Sessao::retornou, this, &TForm1::mostraRetorno);
    connect(s, &Sessao::nomesTrocados, this, &TForm1::mostraNomes);
    connect(s, &Sessao::conectou, this, &TForm1::clienteConnect);
    connect(s, &Sessao::desconectou, this, &TForm1::clienteDisconnect);
    connect(s, &Sessao::falhou, this, &TForm1::mostraFalha);
    connect(s, &Sessao::lotado, this, [this] { caixaAdiada(Caixa::Erro, QStringLiteral("Servidor lotado.")); });
    connect(s, &Sessao::estourou, this, [this] {
        setTextoStatus(QStringLiteral("Conexão fechada: o servidor enviou um comando longo demais."));
    });
    connect(s, &Sessao::erroConversao, this, &TForm1::mostraErroConversao);

    connect(s, &Sessao::nomeColocado, this, &TForm1::colocaNomes);
    connect(s, &Sessao::nomesMudaram, this, &TForm1::colocaDuplas);
    connect(s, &Sessao::jogadorSaiu, this, &TForm1::jogadorDesconectou);
    connect(s, &Sessao::chatRecebido, this, &TForm1::chat);
    connect(s, &Sessao::vezMudou, this, &TForm1::ehVezDo);
    // Both branches set the status line and the title, so the turn alert starts and ends with this
    // signal.
    connect(s, &Sessao::minhaVezMudou, this, [this](bool minha) { minha ? ehMinhaVez() : naoMinhaVez(); });
    connect(s, &Sessao::liderMudou, this, &TForm1::souLider);

    connect(s, &Sessao::maoMudou, this, [this] { mao->mostra(*sessao); });
    connect(s, &Sessao::maoRecebida, this, &TForm1::recebeCartas);
    connect(s, &Sessao::trunfoMudou, this, &TForm1::preparaTrunfo);
    connect(s, &Sessao::mesaLimpa, this, [this] { mesa->limpaMesa(); });
    connect(s, &Sessao::cartaColocada, this, [this](int assento, const regras::Carta &carta) {
        mesa->colocaCarta(assento, carta);
    });
    connect(s, &Sessao::vazaFechada, this, [this](int vencedor) { mesa->fechaVaza(vencedor); });
    connect(s, &Sessao::renunciaJulgada, this, &TForm1::respostaRenuncia);
    // The table's scores are written before the end-of-hand text reaches the status line.
    connect(s, &Sessao::maoEncerrada, this, [this](int p1, int p2) {
        mesa->encerraMao(p1, p2);
        mostraFimDaMao(avisos::fimDaMao(p1, p2));
    });
    connect(s, &Sessao::partidaEncerrada, this, &TForm1::fimDaPartida);
    connect(s, &Sessao::totaisMudaram, this, &TForm1::mostraTotais);
}

// The text lives in a permanent label of the status bar, not in a temporary status message.
QString TForm1::textoStatus() const
{
    return m_statusTexto->text();
}

void TForm1::setTextoStatus(const QString &texto)
{
    m_statusTexto->setText(texto);
}

void TForm1::setTitulo(const QString &titulo)
{
    m_titulo = titulo;
    // On X11 and Wayland the taskbar shows the main window's own title, so the turn alert takes
    // the caption's place while the turn lasts; the icon text always carries the application title.
    setWindowIconText(titulo);
    // setTitulo(tituloVez) makes the caption "Velca Online - SUA VEZ"; any other title leaves the
    // caption at legendaJanela, while m_titulo still becomes the title of plain message boxes.
    setWindowTitle(titulo == tituloVez ? titulo : legendaJanela);
}

bool TForm1::socketAtivo() const
{
    return sessao->socketAtivo();
}

void TForm1::caixaAdiada(Caixa tipo, const QString &texto)
{
    // A box opened inside the read handler would hold further reads of the socket back until it
    // closes; opened from the event loop, the table keeps playing behind it.
    QMetaObject::invokeMethod(this, [this, tipo, texto] { caixa(tipo, texto, Botoes::Ok); }, Qt::QueuedConnection);
}


// An empty nickname only warns, and an already active socket makes the click do nothing.
void TForm1::ConBtClick()
{
    if (nomeJogadorTxt->text().isEmpty()) {
        caixa(Caixa::Aviso, QStringLiteral("Digite um apelido."), Botoes::Ok);
        return;
    }
    if (socketAtivo())
        return;
    const EnderecoServidor endereco = interpretaEndereco(servTxt->text());
    if (!endereco.erro.isEmpty()) {
        // Like an empty address, an unusable one fails at once, before any connecting.
        clienteDisconnect();
        caixa(Caixa::Erro, endereco.erro, Botoes::Ok);
        return;
    }
    clienteConnecting();
    emit conexaoPedida();
    // A port of 0 from the address text means none was given, and the member porta is used
    // instead.
    const quint16 portaDestino = quint16(endereco.porta ? endereco.porta : porta);
    // Reconexao learns the destination before connecting, so a later retry goes to the same host
    // and port.
    reconexao->setDestino(endereco.host, portaDestino);
    // A host name is looked up first (the socket's host lookup state counts as active).
    sessao->conecta(endereco.host, portaDestino, QAbstractSocket::IPv4Protocol);
}

void TForm1::termBtClick()
{
    // Read before cancela, so that a reconnection under way still gets the disconnected buttons
    // back here.
    const bool reconectando = reconexao->reconectando();
    reconexao->cancela();
    sessao->saiDeProposito();
    if (reconectando)
        clienteDisconnect();
}

void TForm1::closeEvent(QCloseEvent *evento)
{
    // A reconnection is stopped first, and the session leaves on purpose only when its socket is
    // still active, before the default close handling.
    reconexao->cancela();
    if (sessao->socketAtivo())
        sessao->saiDeProposito();
    QMainWindow::closeEvent(evento);
}

void TForm1::clienteConnecting()
{
    setTextoStatus(QStringLiteral("Tentando estabelecer conexão com servidor."));
}

void TForm1::clienteConnect()
{
    // A fresh connection clears the end-of-hand text and the verdict flag, so turn messages reach
    // the status line again.
    m_fimDaMao.clear();
    m_vereditoNaTela = false;
    setTextoStatus(QStringLiteral("Conexão estabelecida."));
    conBt->setEnabled(false);
    conMenuBt->setEnabled(false);
    termBt->setEnabled(true);
    termMenuBt->setEnabled(true);
}

void TForm1::clienteDisconnect()
{
    if (reconexao->reconectando()) {
        // The table stays as it was while the seat is being taken back; only leaving is offered.
        conBt->setEnabled(false);
        conMenuBt->setEnabled(false);
        termBt->setEnabled(true);
        termMenuBt->setEnabled(true);
        distBt->setEnabled(false);
        setTextoStatus(QStringLiteral("Reconectando… conexão perdida; o seu lugar está guardado."));
        return;
    }
    conBt->setEnabled(true);
    conMenuBt->setEnabled(true);
    termBt->setEnabled(false);
    termMenuBt->setEnabled(false);
    distBt->setEnabled(false);
    setTextoStatus(QStringLiteral("Conexão ao servidor fechada."));
    // Normal disconnection clears the four seat names; the reconnecting branch keeps them.
    limpaNomes();
}

void TForm1::clienteError(QAbstractSocket::SocketError erro)
{
    sessao->clienteError(erro);
}

// Timeout and refused, and host not found, also set the status line; any other error only gets the
// generic box.
void TForm1::mostraFalha(QAbstractSocket::SocketError erro)
{
    if (reconexao->reconectando())
        return;   // each failed attempt is followed by the next one, not by a box
    QString mensagem = QStringLiteral("Erro de conexão desconhecido");
    if (erro == QAbstractSocket::SocketTimeoutError || erro == QAbstractSocket::ConnectionRefusedError) {
        setTextoStatus(QStringLiteral("Conexão não pode ser estabelecida."));
        mensagem = QStringLiteral(" Não foi possivel estabelecer conexão com o Servidor");
    } else if (erro == QAbstractSocket::HostNotFoundError) {
        setTextoStatus(QStringLiteral("Conexão não pode ser estabelecida."));
        mensagem = QStringLiteral("Servidor não encontrado: ") + sessao->servidor();
    }
    caixaAdiada(Caixa::Simples, mensagem);
}

void TForm1::mostraErroConversao(const QString &mensagem)
{
    // One box at a time: the session has logged every error already.
    if (m_erroConversaoAberto)
        return;
    m_erroConversaoAberto = true;
    QMetaObject::invokeMethod(this, [this, mensagem] {
        caixa(Caixa::Erro, mensagem, Botoes::Ok);
        // caixa blocks in exec(), so the flag drops only after the box has closed and later errors
        // are skipped until then.
        m_erroConversaoAberto = false;
    }, Qt::QueuedConnection);
}

void TForm1::distBtClick()
{
    // The session refuses the request while a round is under way, which is reported here.
    if (!sessao->pedeDistribuicao())
        caixa(Caixa::Aviso, QStringLiteral("Rodada em andamento"), Botoes::Ok);
}

void TForm1::envioBtClick()
{
    sessao->enviaChat(msgEnvio->text());
    msgEnvio->clear();
}

bool TForm1::msgEnvioKeyDown(int tecla)
{
    // Enter sends only while the socket is active; otherwise false lets the line edit handle the
    // key.
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && socketAtivo()) {
        envioBtClick();
        return true;
    }
    return false;
}

bool TForm1::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == msgEnvio && evento->type() == QEvent::KeyPress)
        return msgEnvioKeyDown(static_cast<QKeyEvent *>(evento)->key());
    return QMainWindow::eventFilter(objeto, evento);
}

void TForm1::acusaRenuncia(int assento)
{
    sessao->acusaRenuncia(assento);
}


void TForm1::mostraNomes()
{
    // Slot 0 is empty so seat numbers 1 to 4 index the array directly.
    QLabel *rotulos[5] = {nullptr, jog1, jog2, jog3, jog4};
    for (int i = 1; i <= 4; ++i)
        rotulos[i]->setText(sessao->nome(i));
    // Only the opponents, seats 2 and 4, can be accused, in that item order.
    jogRenCmb->setItemText(0, sessao->nome(2));
    jogRenCmb->setItemText(1, sessao->nome(4));
    colocaDuplas();
}

// Back at the table after a dropped connection: everything the screen shows comes from the
// session, which has just loaded the table as the server has it.
void TForm1::mostraRetorno()
{
    mostraNomes();
    preparaTrunfo();
    pontos1->clear();
    pontos2->clear();
    const int vazas = sessao->vazasJogadas();
    antBt->setEnabled(vazas >= 1);
    // The revoke panel appears only when the session allows it and at least one trick has been
    // played.
    renunciaPanel->setVisible(sessao->renunciaPermitida() && vazas >= 1);
    setTextoStatus(sessao->minhaVez() ? QStringLiteral("De volta à mesa. Sua vez de jogar.")
                                      : QStringLiteral("De volta à mesa."));
}

void TForm1::limpaNomes()
{
    jog1->clear();
    jog2->clear();
    jog3->clear();
    jog4->clear();
}

void TForm1::colocaNomes(int assento, const QString &nome)
{
    // Seats outside 1 to 4 are ignored.
    if (!assentoValido(assento))
        return;
    QLabel *rotulos[5] = {nullptr, jog1, jog2, jog3, jog4};
    rotulos[assento]->setText(nome);
    chatBox->appendPlainText(QStringLiteral("- ") + nome + QStringLiteral(" ativo -"));
    if (assento == 2 || assento == 4) {
        const int item = assento == 2 ? 0 : 1;
        jogRenCmb->setItemText(item, nome);
        // The opponent who arrived last becomes the preselected one to accuse.
        jogRenCmb->setCurrentIndex(item);
    }
}

void TForm1::colocaDuplas()
{
    dupla1Nome->setPartes({jog1->text(), jog3->text()}, QStringLiteral("/"));
    dupla2Nome->setPartes({jog2->text(), jog4->text()}, QStringLiteral("/"));
}

void TForm1::jogadorDesconectou(int assento, const QString &nome)
{
    chatBox->appendPlainText(QStringLiteral("- ") + nome + QStringLiteral(" saiu da mesa -"));
    // Seat 1 is the player's own and is not cleared here.
    if (assento == 2)
        jog2->clear();
    else if (assento == 3)
        jog3->clear();
    else if (assento == 4)
        jog4->clear();
}

void TForm1::ehVezDo(int assento)
{
    // All four names return to their team colours before the active seat turns yellow; an invalid
    // seat leaves none highlighted.
    corTexto(jog1, clBlue);
    corTexto(jog3, clBlue);
    corTexto(jog2, clGreen);
    corTexto(jog4, clGreen);
    QLabel *rotulos[5] = {nullptr, jog1, jog2, jog3, jog4};
    if (assentoValido(assento))
        corTexto(rotulos[assento], clYellow);
}

void TForm1::ehMinhaVez()
{
    setTextoStatusDaVez(QStringLiteral("Sua vez de jogar."));
    setTitulo(tituloVez);
    // A minimized window is restored, and a visible inactive one raised, so the turn is not
    // missed.
    if (windowState() & Qt::WindowMinimized)
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (isVisible() && !isActiveWindow()) {
        raise();
        activateWindow();
    }
}

void TForm1::naoMinhaVez()
{
    setTextoStatusDaVez(QStringLiteral("Aguarde sua vez de jogar."));
    setTitulo(tituloPrograma);
}

void TForm1::souLider(bool lider)
{
    // The deal button belongs to the leader; a pending end-of-hand text is shown again because its
    // next-hand part depends on who leads.
    distBt->setEnabled(lider);
    if (!m_fimDaMao.isEmpty())
        mostraFimDaMao(m_fimDaMao);
}

void TForm1::setTextoStatusDaVez(const QString &texto)
{
    // Between the end of a hand and the next deal the status says what comes next, or keeps a
    // revoke verdict in sight.
    if (m_fimDaMao.isEmpty() && !m_vereditoNaTela)
        setTextoStatus(texto);
}

void TForm1::mostraFimDaMao(const QString &texto)
{
    m_fimDaMao = texto;
    // The text is stored even while a verdict holds the status line, so souLider can show it
    // later.
    if (!m_vereditoNaTela)
        setTextoStatus(texto + QLatin1Char(' ') + avisos::proximaMao(sessao->lider()));
}

void TForm1::fimDaPartida(int jogos1, int jogos2)
{
    const QString texto = avisos::fimDaPartida(sessao->nome(1) + QLatin1Char('/') + sessao->nome(3), jogos1,
                                               sessao->nome(2) + QLatin1Char('/') + sessao->nome(4), jogos2);
    chatBox->appendPlainText(QStringLiteral("- ") + texto + QStringLiteral(" -"));
    mostraFimDaMao(texto + QLatin1Char('.'));
}

void TForm1::chat(int assento, const QString &texto)
{
    // Seat 0 marks a server message, which carries no player name.
    if (assento == 0)
        chatBox->appendPlainText(QStringLiteral("<SERVIDOR> ") + texto);
    else
        chatBox->appendPlainText(QLatin1Char('<') + sessao->nome(assento) + QStringLiteral("> ") + texto);
}

void TForm1::acusaBtClick()
{
    const int item = jogRenCmb->currentIndex();
    // Any index other than 0 or 1, such as -1 from an empty combo, does nothing.
    if (item != 0 && item != 1)
        return;
    const QString nome = jogRenCmb->itemText(item);
    if (caixa(Caixa::Aviso, QStringLiteral("Acusar ") + nome + QStringLiteral(" de ter renunciado?"),
              Botoes::OkCancel) == QMessageBox::Ok)
        acusaRenuncia(item == 0 ? 2 : 4);
}

void TForm1::antBtClick()
{
    modal(Form3);
}

void TForm1::Sobre1Click()
{
    modal(Form2);
}

void TForm1::Sair1Click()
{
    close();
}


// A new deal, loaded and grouped by the session: the hand is shown already (maoMudou).
void TForm1::recebeCartas()
{
    // A new deal ends the end-of-hand and verdict states, so turn messages show again.
    m_fimDaMao.clear();
    m_vereditoNaTela = false;
    setTextoStatus(sessao->minhaVez() ? QStringLiteral("Sua vez de jogar.") : QStringLiteral("Aguarde sua vez de jogar."));
    pontos1->clear();
    pontos2->clear();
    antBt->setEnabled(false);
    renunciaPanel->hide();
}

void TForm1::preparaTrunfo()
{
    jogTrunfoLb->setText(sessao->nome(sessao->donoTrunfo()));
    const regras::Carta c = sessao->cartaTrunfo();
    if (regras::naipeValido(c.naipe)) {
        trunfoCard->setValue(c.valor);
        // Rules suits run 1 to 4 and TEPCard suits 0 to 3.
        trunfoCard->setSuit(TEPCard::Tsuit(c.naipe - 1));
        trunfoCard->setFace(TEPCard::Up);
    } else {
        // No trump in this hand: the card shows its back.
        trunfoCard->setFace(TEPCard::Down);
    }
    trunfoCard->show();
}

void TForm1::respostaRenuncia(int acusador, int acusado, bool correta)
{
    const QString texto = sessao->nome(acusador) + QStringLiteral(" acusou renúncia de ") + sessao->nome(acusado)
        + (correta ? QStringLiteral(" CORRETAMENTE") : QStringLiteral(" INCORRETAMENTE"));
    setTextoStatus(texto);
    // Set after writing, the flag keeps turn messages off the status line until a new deal or
    // connection clears it.
    m_vereditoNaTela = true;
    chatBox->appendPlainText(QStringLiteral("- ") + texto + QStringLiteral(" -"));
}

void TForm1::mostraTotais(int jogos1, int jogos2)
{
    pontos1Tot->setText(QString::number(jogos1));
    pontos2Tot->setText(QString::number(jogos2));
}

void TForm1::escolherCarta(TEPCard *carta)
{
    if (!sessao->minhaVez())
        return;
    // An accepted card ends the turn at once; a refused one with cards on the table names the suit
    // led from the leading seat, and a refusal on an empty table shows nothing.
    if (mesa->jogaCarta(carta)) {
        sessao->naoMinhaVez();
    } else if (sessao->naMesa() > 0) {
        // The only card refused on the player's turn is one off the led suit.
        setTextoStatus(avisos::sigaONaipe(sessao->cartasMesa()[sessao->saida()].naipe));
    }
}

void TForm1::levantarCarta(TEPCard *carta, Qt::KeyboardModifiers, int, int y)
{
    // Ignored for the card already up, for a pointer in the card's bottom 5 pixels (y 91 and above
    // on a 96-pixel card) or outside the player's turn.
    if (carta == cartaLevantada || y >= carta->height() - 5 || !sessao->minhaVez())
        return;
    // The card up before goes back down 5 pixels, so at most one card is lifted at a time.
    if (cartaLevantada)
        cartaLevantada->move(cartaLevantada->x(), cartaLevantada->y() + 5);
    cartaLevantada = carta;
    carta->move(carta->x(), carta->y() - 5);
}

} // namespace velca
