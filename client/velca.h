#pragma once

#include <QMainWindow>
#include <QAbstractSocket>
#include <array>
#include <functional>

#include "client/rotulonome.h"
#include "regras/regras.h"

class QAction;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;
class QToolButton;
class QPushButton;
class TEPCard;
class Reconexao;
class Sessao;
class TMesa;
class TDeck;
namespace sobre { class TForm2; }
namespace anterior { class TForm3; }

namespace velca {

// The player program's main window: the face of one session (sessao/). The session holds the
// connection, reads the server's commands and keeps the game; the window shows each change it
// announces and turns the player's clicks into its calls. Only what is on the screen is kept here:
// the controls, the raised card and the application title.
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

    int porta = 12336;

    // The game this window shows.
    Sessao *sessao = nullptr;
    // Takes the seat back by itself when the connection drops in the middle of a match.
    Reconexao *reconexao = nullptr;
    TMesa *mesa = nullptr;
    TDeck *mao = nullptr;
    TEPCard *cartaLevantada = nullptr;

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
    // A socket error: the session closes the connection, then the window reports it.
    void clienteError(QAbstractSocket::SocketError erro);

    // True when the key was taken (Enter while the socket is active).
    bool msgEnvioKeyDown(int tecla);
    void acusaRenuncia(int assento);

    // What the session announces, shown.
    void limpaNomes();
    void colocaNomes(int assento, const QString &nome);
    void colocaDuplas();
    void jogadorDesconectou(int assento, const QString &nome);
    void ehVezDo(int assento);
    void ehMinhaVez();
    void naoMinhaVez();
    void souLider(bool lider);
    void chat(int assento, const QString &texto);
    void recebeCartas();
    void preparaTrunfo();
    void respostaRenuncia(int acusador, int acusado, bool correta);
    void mostraTotais(int jogos1, int jogos2);
    // The end of a match: one chat line and the status, with both teams' final game points.
    void fimDaPartida(int jogos1, int jogos2);
    void escolherCarta(TEPCard *carta);
    void levantarCarta(TEPCard *carta, Qt::KeyboardModifiers shift, int x, int y);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    // Closing the window leaves the table on purpose: the server does not hold the seat.
    void closeEvent(QCloseEvent *evento) override;

private:
    void FormCreate();
    void criaControles();
    void criaMenu();
    void ligaSessao();
    void setTitulo(const QString &titulo);
    void setTextoStatusDaVez(const QString &texto);
    void mostraFimDaMao(const QString &texto);
    void caixaAdiada(Caixa tipo, const QString &texto);
    void mostraFalha(QAbstractSocket::SocketError erro);
    void mostraErroConversao(const QString &mensagem);
    void mostraNomes();
    void mostraRetorno();

    QWidget *m_area = nullptr;
    QLabel *m_statusTexto = nullptr;
    QString m_titulo;
    // From the end of a hand to the next deal: what the status says about it, and whether a
    // revoke verdict holds the status.
    QString m_fimDaMao;
    bool m_vereditoNaTela = false;
    bool m_erroConversaoAberto = false;
};

} // namespace velca
