#pragma once

#include <QMainWindow>
#include <QAbstractSocket>
#include <array>
#include <functional>

#include "client/rotulonome.h"
#include "protocol/enquadramento.h"
#include "protocol/envio.h"

class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QTcpSocket;
class QToolButton;
class QPushButton;
class TEPCard;
class TToken;
class TMesa;
class TDeck;
namespace sobre { class TForm2; }
namespace anterior { class TForm3; }

namespace velca {

// The player program's main window: the connection to the table server and its dispatcher, the
// hand, the table, names, scores, chat and the revoke accusation. All game state of one player
// lives here, so one process can hold several players.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    enum class Caixa { Aviso, Erro, Simples };
    enum class Botoes { Ok, OkCancel };

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Every message box goes through caixa and every modal window through modal; a test
    // replaces them to observe without blocking. caixa returns QMessageBox::Ok or Cancel.
    std::function<int(Caixa tipo, const QString &texto, Botoes botoes)> caixa;
    std::function<void(QDialog *janela)> modal;

    QWidget *areaCliente() const { return m_area; }
    QString textoStatus() const;
    void setTextoStatus(const QString &texto);
    // The application title that signals the turn ("Velca Online" / "Velca Online - SUA VEZ").
    QString tituloAplicacao() const { return m_titulo; }
    bool socketAtivo() const;
    // The unfinished tail held from the server's last reads.
    const Enquadramento &enquadramento() const { return m_enquadramento; }
    // Sends one message in one write; nothing when not connected.
    void envia(const QString &texto);

    int porta = 12336;

    // Game state.
    TMesa *mesa = nullptr;
    TDeck *mao = nullptr;
    std::array<TEPCard *, 5> rodadaAnterior{};   // by relative seat 1..4, never shown
    TEPCard *cartaLevantada = nullptr;
    bool minhaVez = false;
    std::array<QString, 5> nomes;                // by relative seat 1..4
    QTcpSocket *socketServidor = nullptr;
    int pontosDupla1 = 0;
    int pontosDupla2 = 0;
    int jogosDupla1 = 0;
    int jogosDupla2 = 0;
    int valorBase = 1;
    int vazasJogadas = 0;
    bool renunciaPermitida = false;

    // Controls, named as in the window's layout.
    QLabel *Image1 = nullptr;
    QFrame *Bevel1 = nullptr;
    // Names are cut with "…" where they do not fit, the whole name in the tooltip.
    RotuloNome *jog2 = nullptr, *jog4 = nullptr, *jog3 = nullptr, *jog1 = nullptr;
    RotuloNome *jogTrunfoLb = nullptr;
    QFrame *Bevel2 = nullptr;
    QLabel *Label5 = nullptr, *Label6 = nullptr;
    RotuloNome *dupla1Nome = nullptr, *dupla2Nome = nullptr;
    QLabel *pontos1 = nullptr, *pontos2 = nullptr;
    QToolButton *antBt = nullptr;
    QLabel *pontos1Tot = nullptr, *pontos2Tot = nullptr;
    QToolButton *distBt = nullptr;
    TEPCard *trunfoCard = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr;
    QToolButton *conBt = nullptr, *termBt = nullptr;
    QStatusBar *status = nullptr;
    QLineEdit *servTxt = nullptr, *nomeJogadorTxt = nullptr, *msgEnvio = nullptr;
    QComboBox *duplaEsc = nullptr;
    QPlainTextEdit *chatBox = nullptr, *historico = nullptr;
    QFrame *painelChat = nullptr;
    QLabel *Label1 = nullptr;
    QFrame *renunciaPanel = nullptr;
    QComboBox *jogRenCmb = nullptr;
    QPushButton *acusaBt = nullptr;
    QAction *conMenuBt = nullptr, *termMenuBt = nullptr, *Sair1 = nullptr, *Sobre1 = nullptr;

    sobre::TForm2 *Form2 = nullptr;
    anterior::TForm3 *Form3 = nullptr;

signals:
    // The player asked to connect with the address, nickname and team in the panel.
    void conexaoPedida();

public slots:
    void ConBtClick();
    void termBtClick();
    void distBtClick();
    void envioBtClick();
    void acusaBtClick();
    void antBtClick();
    void Sobre1Click();
    void Sair1Click();

    void clienteConnecting();
    void clienteConnect();
    void clienteDisconnect();
    void clienteError(QAbstractSocket::SocketError erro);
    void clienteRead();

    // True when the key was taken (Enter while the socket is active).
    bool msgEnvioKeyDown(int tecla);
    void acusaRenuncia(int assento);
    void limpaNomes();
    void colocaNomes(TToken &t);
    void jogadorDesconectou(int assento);
    void ehVezDo(int assento);
    void ehMinhaVez();
    void naoMinhaVez();
    void souLider(bool lider);
    void chat(TToken &t);
    void alguemJogou(TToken &t);
    void preparaTrunfo(TToken &t);
    void respostaRenuncia(TToken &t);
    void escolherCarta(TEPCard *carta);
    void levantarCarta(TEPCard *carta, Qt::KeyboardModifiers shift, int x, int y);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormCreate();
    void criaControles();
    void criaMenu();
    void despacha(TToken &t);
    void recebeDK(TToken &t);
    void respondeOK();
    void setTitulo(const QString &titulo);
    void caixaAdiada(Caixa tipo, const QString &texto);
    void ignora(const char *comando, const QString &motivo);
    void fechaConexao();
    void estadoMudou(QAbstractSocket::SocketState estado);

    QWidget *m_area = nullptr;
    QLabel *m_statusTexto = nullptr;
    QString m_titulo;
    Enquadramento m_enquadramento;
    Envio m_envio;
    QAbstractSocket::SocketState m_estado = QAbstractSocket::UnconnectedState;
    bool m_erroConversaoAberto = false;
};

} // namespace velca
