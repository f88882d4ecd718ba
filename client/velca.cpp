#include "velca.h"

#include "anterior.h"
#include "deck.h"
#include "endereco.h"
#include "mesa.h"
#include "fontes.h"
#include "rotulonome.h"
#include "sobre.h"

#include "cardcontrol/epicard.h"
#include "regras/regras.h"
#include "protocol/assentos.h"
#include "protocol/cp1252.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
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
#include <QTcpSocket>
#include <QToolButton>
#include <QVector>

namespace velca {

namespace {

Q_LOGGING_CATEGORY(lcCliente, "velca.cliente")


const QString legendaJanela = QStringLiteral("Quilar's Velca Online 1.65");
const QString tituloPrograma = QStringLiteral("Velca Online");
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

void corTexto(QWidget *w, const QColor &cor)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, cor);
    p.setColor(QPalette::Text, cor);
    p.setColor(QPalette::ButtonText, cor);
    w->setPalette(p);
}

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

// Trimming takes off leading and trailing characters whose code is 32 or lower, control
// characters included, and nothing else.
QString apara(const QString &texto)
{
    int inicio = 0;
    int fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 32)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 32)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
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
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    move(47, 167);

    socketServidor = new QTcpSocket(this);
    m_envio = Envio(socketServidor);
    socketServidor->setObjectName(QStringLiteral("cliente"));
    connect(socketServidor, &QAbstractSocket::stateChanged, this, &TForm1::estadoMudou);
    connect(socketServidor, &QAbstractSocket::connected, this, &TForm1::clienteConnect);
    connect(socketServidor, &QAbstractSocket::readyRead, this, &TForm1::clienteRead);
    connect(socketServidor, &QAbstractSocket::errorOccurred, this, &TForm1::clienteError);

    FormCreate();
    Form2 = new sobre::TForm2(this);
    Form3 = new anterior::TForm3(this);
}

TForm1::~TForm1()
{
    socketServidor->disconnect(this);
    delete mao;
    delete mesa;
    for (TEPCard *c : rodadaAnterior)
        delete c;
}

void TForm1::criaControles()
{
    QWidget *a = m_area;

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
    msgEnvio->installEventFilter(this);
    duplaEsc = coloca(new QComboBox(a), "duplaEsc", 199, 13, 33, 19);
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
    jogRenCmb->addItems({QString(), QString()});
    acusaBt = coloca(new QPushButton(QStringLiteral("Acusar Renúncia"), renunciaPanel), "acusaBt", 4, 4, 96, 14);
    acusaBt->setFont(fonte("MS Sans Serif", 11));
    corTexto(acusaBt, clRed);
    connect(acusaBt, &QPushButton::clicked, this, &TForm1::acusaBtClick);
    renunciaPanel->hide();
}

void TForm1::criaMenu()
{
    QMenu *jogo = menuBar()->addMenu(QStringLiteral("Jogo"));
    jogo->setObjectName(QStringLiteral("Jogo1"));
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
    pontosDupla1 = 0;
    pontosDupla2 = 0;
    cartaLevantada = nullptr;
    mao = new TDeck(34, m_area->height() - 130, 0, this);
    mesa = new TMesa(m_area->width() / 2 - 117, m_area->height() / 2 - 38, m_area, this);
    for (int s = 1; s <= 4; ++s)
        rodadaAnterior[s] = new TEPCard(nullptr);
    duplaEsc->setCurrentIndex(0);
    jogRenCmb->setCurrentIndex(0);
}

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
    setWindowTitle(titulo == tituloVez ? titulo : legendaJanela);
}

bool TForm1::socketAtivo() const
{
    const auto e = socketServidor->state();
    return e == QAbstractSocket::HostLookupState || e == QAbstractSocket::ConnectingState
        || e == QAbstractSocket::ConnectedState;
}

void TForm1::envia(const QString &texto)
{
    // Out at once; a server that stopped reading for longer than the bound is a lost connection.
    if (!m_envio.envia(paraWire(texto)))
        socketServidor->abort();
}

void TForm1::caixaAdiada(Caixa tipo, const QString &texto)
{
    // A box opened inside the read handler would hold further reads of the socket back until it
    // closes; opened from the event loop, the table keeps playing behind it.
    QMetaObject::invokeMethod(this, [this, tipo, texto] { caixa(tipo, texto, Botoes::Ok); }, Qt::QueuedConnection);
}

void TForm1::ignora(const char *comando, const QString &motivo)
{
    qCWarning(lcCliente, "%s ignored: %s", comando, qPrintable(motivo));
}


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
    // A host name is looked up first (the socket's host lookup state counts as active).
    m_envio = Envio(socketServidor);   // a new connection starts with nothing queued
    socketServidor->connectToHost(endereco.host, quint16(endereco.porta ? endereco.porta : porta), QIODevice::ReadWrite,
                                  QAbstractSocket::IPv4Protocol);
}

void TForm1::termBtClick()
{
    fechaConexao();
}

void TForm1::fechaConexao()
{
    socketServidor->abort();
    // abort() reports the closing through stateChanged at once; make sure it ran.
    if (m_estado != QAbstractSocket::UnconnectedState)
        estadoMudou(QAbstractSocket::UnconnectedState);
}

void TForm1::estadoMudou(QAbstractSocket::SocketState estado)
{
    const auto anterior = m_estado;
    m_estado = estado;
    if (estado == QAbstractSocket::UnconnectedState && anterior != QAbstractSocket::UnconnectedState)
        clienteDisconnect();
}

void TForm1::clienteConnecting()
{
    m_enquadramento.limpa();
    setTextoStatus(QStringLiteral("Tentando estabelecer conexão com servidor."));
}

void TForm1::clienteConnect()
{
    setTextoStatus(QStringLiteral("Conexão estabelecida."));
    // Plays and acknowledgements are tiny and should not wait to be coalesced.
    socketServidor->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    conBt->setEnabled(false);
    conMenuBt->setEnabled(false);
    termBt->setEnabled(true);
    termMenuBt->setEnabled(true);
    vazasJogadas = -1;
}

void TForm1::clienteDisconnect()
{
    conBt->setEnabled(true);
    conMenuBt->setEnabled(true);
    termBt->setEnabled(false);
    termMenuBt->setEnabled(false);
    distBt->setEnabled(false);
    setTextoStatus(QStringLiteral("Conexão ao servidor fechada."));
    limpaNomes();
}

void TForm1::clienteError(QAbstractSocket::SocketError erro)
{
    // The server closing the connection is an ordinary disconnection, reported by stateChanged.
    if (erro == QAbstractSocket::RemoteHostClosedError)
        return;
    const QString host = socketServidor->peerName();
    fechaConexao();
    QString mensagem = QStringLiteral("Erro de conexão desconhecido");
    if (erro == QAbstractSocket::SocketTimeoutError || erro == QAbstractSocket::ConnectionRefusedError) {
        setTextoStatus(QStringLiteral("Conexão não pode ser estabelecida."));
        mensagem = QStringLiteral(" Não foi possivel estabelecer conexão com o Servidor");
    } else if (erro == QAbstractSocket::HostNotFoundError) {
        setTextoStatus(QStringLiteral("Conexão não pode ser estabelecida."));
        mensagem = QStringLiteral("Servidor não encontrado: ") + host;
    }
    caixaAdiada(Caixa::Simples, mensagem);
}

void TForm1::clienteRead()
{
    const QByteArray inteiros = m_enquadramento.acrescenta(socketServidor->readAll());
    if (!inteiros.isEmpty()) {
        TToken t;
        t.SetText(deWire(inteiros));
        try {
            while (t.HasMore)
                despacha(t);
        } catch (const ErroConversao &e) {
            if (m_erroConversaoAberto) {
                qCWarning(lcCliente, "%s", qPrintable(e.mensagem()));
            } else {
                m_erroConversaoAberto = true;
                const QString texto = e.mensagem();
                QMetaObject::invokeMethod(this, [this, texto] {
                    caixa(Caixa::Erro, texto, Botoes::Ok);
                    m_erroConversaoAberto = false;
                }, Qt::QueuedConnection);
            }
        }
    }
    if (m_enquadramento.estourou()) {
        qCWarning(lcCliente, "more than %d bytes without the end of a command; connection closed",
                 Enquadramento::limite);
        m_enquadramento.limpa();
        fechaConexao();
        setTextoStatus(QStringLiteral("Conexão fechada: o servidor enviou um comando longo demais."));
    }
}

void TForm1::despacha(TToken &t)
{
    const QString c = t.NextToken();
    if (c == QLatin1String("OK")) {
        respondeOK();
    } else if (c == QLatin1String("FL")) {
        fechaConexao();
        caixaAdiada(Caixa::Erro, QStringLiteral("Servidor lotado."));
    } else if (c == QLatin1String("DK")) {
        recebeDK(t);
    } else if (c == QLatin1String("NM")) {
        colocaNomes(t);
    } else if (c == QLatin1String("IN")) {
        const int assento = lerInteiro(t);
        if (assentoValido(assento))
            ehVezDo(assento);
        else
            ignora("IN", QStringLiteral("seat %1").arg(assento));
    } else if (c == QLatin1String("SN")) {
        alguemJogou(t);
    } else if (c == QLatin1String("CH")) {
        chat(t);
    } else if (c == QLatin1String("LI")) {
        souLider(true);
    } else if (c == QLatin1String("RE")) {
        renunciaPermitida = true;
    } else if (c == QLatin1String("RR")) {
        respostaRenuncia(t);
    } else if (c == QLatin1String("FC")) {
        const int assento = lerInteiro(t);
        if (assentoValido(assento))
            jogadorDesconectou(assento);
        else
            ignora("FC", QStringLiteral("seat %1").arg(assento));
    }
}

void TForm1::respondeOK()
{
    naoMinhaVez();
    const QString apelido = apara(nomeJogadorTxt->text());
    // The box refuses double quotes; a trailing backslash still gets its blank from textoCitado.
    envia(QStringLiteral("NM ") + textoCitado(apelido) + QLatin1Char(' ') + duplaEsc->currentText()
          + QLatin1Char(';'));
}

void TForm1::recebeDK(TToken &t)
{
    // All 23 numbers are read and checked before anything changes, so a bad deal leaves the hand
    // and the table as they were and is not acknowledged.
    TToken prova = t;
    int n[23];
    for (int &x : n)
        x = lerInteiro(prova);
    bool valido = assentoValido(n[20]) && regras::naipeValido(n[21]) && regras::valorValido(n[22]);
    for (int i = 0; i < 10; ++i)
        valido = valido && regras::naipeValido(n[2 * i]) && regras::valorValido(n[2 * i + 1]);
    if (!valido) {
        t = prova;
        ignora("DK", QStringLiteral("card or seat out of range"));
        return;
    }
    mao->recebeCartas(t);
    ehVezDo(0);
    antBt->setEnabled(false);
    renunciaPanel->hide();
    renunciaPermitida = false;
    mesa->limpaMesa();
    vazasJogadas = 0;
    mesa->naMesa = 0;
    mesa->saida = 0;
    pontosDupla1 = 0;
    pontosDupla2 = 0;
    preparaTrunfo(t);
    mao->agrupaTrunfos(trunfoCard);
    envia(QStringLiteral("OK;"));
    souLider(false);
}

void TForm1::distBtClick()
{
    if (vazasJogadas == -1 || vazasJogadas == 10)
        envia(QStringLiteral("DS;"));
    else
        caixa(Caixa::Aviso, QStringLiteral("Rodada em andamento"), Botoes::Ok);
}

void TForm1::envioBtClick()
{
    const QString texto = msgEnvio->text();
    if (!apara(texto).isEmpty()) {
        QString escapado = texto;
        escapado.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        envia(QStringLiteral("CH ") + textoCitado(escapado) + QLatin1Char(';'));
    }
    msgEnvio->clear();
}

bool TForm1::msgEnvioKeyDown(int tecla)
{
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
    envia(QStringLiteral("AR %1;").arg(assento));
}


void TForm1::limpaNomes()
{
    jog1->clear();
    jog2->clear();
    jog3->clear();
    jog4->clear();
}

void TForm1::colocaNomes(TToken &t)
{
    t.EndOfCommand = false;
    QVector<QPair<int, QString>> pares;
    do {
        const int assento = lerInteiro(t);
        pares.append({assento, t.NextToken()});
    } while (!t.EndOfCommand);
    for (const auto &p : pares) {
        if (!assentoValido(p.first)) {
            ignora("NM", QStringLiteral("seat %1").arg(p.first));
            return;
        }
    }
    QLabel *rotulos[5] = {nullptr, jog1, jog2, jog3, jog4};
    for (const auto &[assento, nome] : pares) {
        nomes[assento] = nome;
        rotulos[assento]->setText(nome);
        chatBox->appendPlainText(QStringLiteral("- ") + nome + QStringLiteral(" ativo -"));
        if (assento == 2 || assento == 4) {
            const int item = assento == 2 ? 0 : 1;
            jogRenCmb->setItemText(item, nome);
            jogRenCmb->setCurrentIndex(item);
        }
        jogosDupla1 = 0;
        jogosDupla2 = 0;
        valorBase = 1;
        pontos1Tot->setText(QStringLiteral("0"));
        pontos2Tot->setText(QStringLiteral("0"));
    }
    dupla1Nome->setPartes({jog1->text(), jog3->text()}, QStringLiteral("/"));
    dupla2Nome->setPartes({jog2->text(), jog4->text()}, QStringLiteral("/"));
}

void TForm1::jogadorDesconectou(int assento)
{
    if (!assentoValido(assento) || nomes[assento].isEmpty())
        return;
    chatBox->appendPlainText(QStringLiteral("- ") + nomes[assento] + QStringLiteral(" saiu da mesa -"));
    nomes[assento].clear();
    if (assento == 2)
        jog2->clear();
    else if (assento == 3)
        jog3->clear();
    else if (assento == 4)
        jog4->clear();
    dupla1Nome->setPartes({jog1->text(), jog3->text()}, QStringLiteral("/"));
    dupla2Nome->setPartes({jog2->text(), jog4->text()}, QStringLiteral("/"));
}

void TForm1::ehVezDo(int assento)
{
    corTexto(jog1, clBlue);
    corTexto(jog3, clBlue);
    corTexto(jog2, clGreen);
    corTexto(jog4, clGreen);
    QLabel *rotulos[5] = {nullptr, jog1, jog2, jog3, jog4};
    if (assentoValido(assento))
        corTexto(rotulos[assento], clYellow);
    if (assento == 1)
        ehMinhaVez();
    else
        naoMinhaVez();
}

void TForm1::ehMinhaVez()
{
    minhaVez = true;
    setTextoStatus(QStringLiteral("Sua vez de jogar."));
    setTitulo(tituloVez);
    if (windowState() & Qt::WindowMinimized)
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (isVisible() && !isActiveWindow()) {
        raise();
        activateWindow();
    }
}

void TForm1::naoMinhaVez()
{
    minhaVez = false;
    setTextoStatus(QStringLiteral("Aguarde sua vez de jogar."));
    setTitulo(tituloPrograma);
}

void TForm1::souLider(bool lider)
{
    distBt->setEnabled(lider);
}

void TForm1::chat(TToken &t)
{
    const int assento = lerInteiro(t);
    QString texto = t.NextToken();
    if (assento == 0) {
        chatBox->appendPlainText(QStringLiteral("<SERVIDOR> ") + texto);
    } else if (assentoValido(assento)) {
        texto.replace(QStringLiteral("\\\""), QStringLiteral("\""));
        chatBox->appendPlainText(QLatin1Char('<') + nomes[assento] + QStringLiteral("> ") + texto);
    } else {
        ignora("CH", QStringLiteral("seat %1").arg(assento));
    }
}

void TForm1::acusaBtClick()
{
    const int item = jogRenCmb->currentIndex();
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


void TForm1::alguemJogou(TToken &t)
{
    const int assento = lerInteiro(t);
    const int naipe = lerInteiro(t);
    const int valor = lerInteiro(t);
    if (!assentoValido(assento) || !regras::naipeValido(naipe) || !regras::valorValido(valor)) {
        ignora("SN", QStringLiteral("%1 %2 %3").arg(assento).arg(naipe).arg(valor));
        return;
    }
    mesa->colocaCarta(assento, naipe, valor);
}

void TForm1::preparaTrunfo(TToken &t)
{
    const int assento = lerInteiro(t);
    const int naipe = lerInteiro(t);
    const int valor = lerInteiro(t);
    jogTrunfoLb->setText(assentoValido(assento) ? nomes[assento] : QString());
    trunfoCard->setValue(valor);
    if (regras::naipeValido(naipe))
        trunfoCard->setSuit(TEPCard::Tsuit(naipe - 1));
    trunfoCard->setFace(TEPCard::Up);
    trunfoCard->show();
    mesa->trunfo = naipe;
}

void TForm1::respostaRenuncia(TToken &t)
{
    const int acusador = lerInteiro(t);
    const int acusado = lerInteiro(t);
    const int veredito = lerInteiro(t);
    if (!assentoValido(acusador) || !assentoValido(acusado)) {
        ignora("RR", QStringLiteral("seats %1 %2").arg(acusador).arg(acusado));
        return;
    }
    const QString texto = nomes[acusador] + QStringLiteral(" acusou renúncia de ") + nomes[acusado]
        + (veredito == 1 ? QStringLiteral(" CORRETAMENTE") : QStringLiteral(" INCORRETAMENTE"));
    pontosDupla1 = 0;
    pontosDupla2 = 0;
    const bool adversario = acusado == 2 || acusado == 4;
    if ((veredito == 1) == adversario)
        pontosDupla1 = 120;
    else
        pontosDupla2 = 120;
    setTextoStatus(texto);
    chatBox->appendPlainText(QStringLiteral("- ") + texto + QStringLiteral(" -"));
    mesa->encerraMao();
}

void TForm1::escolherCarta(TEPCard *carta)
{
    if (!minhaVez)
        return;
    if (mesa->jogaCarta(carta))
        naoMinhaVez();
}

void TForm1::levantarCarta(TEPCard *carta, Qt::KeyboardModifiers, int, int y)
{
    if (carta == cartaLevantada || y >= carta->height() - 5 || !minhaVez)
        return;
    if (cartaLevantada)
        cartaLevantada->move(cartaLevantada->x(), cartaLevantada->y() + 5);
    cartaLevantada = carta;
    carta->move(carta->x(), carta->y() - 5);
}

} // namespace velca
