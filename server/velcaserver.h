#pragma once

#include <QMainWindow>

#include <array>
#include <functional>

class QAction;
class QDialog;
class QMenu;
class QMenuBar;
class MenuRetorno;
class QPlainTextEdit;
class ServidorVelca;

namespace sobreServer {
class TForm2;
}

namespace velcaServer {

// The operator's console: the log and the menus. The table itself is the ServidorVelca it is
// given; the window only forwards the menu commands and shows the state the core reports.
class TForm1 : public QMainWindow
{
    Q_OBJECT

public:
    explicit TForm1(ServidorVelca *servidor, QWidget *parent = nullptr);
    ~TForm1() override;

    ServidorVelca *servidor() const { return m_servidor; }
    sobreServer::TForm2 *Form2() const { return m_form2; }

    // The window's modal boxes go through these, so a test can record them without blocking.
    std::function<void(QDialog &)> exibeModal;
    std::function<void(const QString &texto)> caixaDeErro;

    QPlainTextEdit *display;
    QMenuBar *menu;
    QMenu *Servidor1;
    QAction *Inicia1;
    QAction *Desconecta1;
    QAction *Sair1;
    QMenu *Jogo1;
    QAction *Dial1;
    QAction *nivelBt1;
    QAction *nivelBt2;
    QAction *NivelBt3;
    QAction *NivelBt4;
    QMenu *Chutar1;
    QAction *jog1ch;
    QAction *jog2ch;
    QAction *jog3ch;
    QAction *jog4ch;
    QMenu *Renncia1;
    QAction *renPermBt;
    QAction *renProibBt;
    MenuRetorno *Retorno1;
    QAction *Sobre1;

public slots:
    void FormCreate();
    void Inicia1Click();
    void Desconecta1Click();
    void Sair1Click();
    void distBtClick();
    void nivelBt1Click();
    void nivelBt2Click();
    void NivelBt3Click();
    void NivelBt4Click();
    void jog1chClick();
    void jog2chClick();
    void jog3chClick();
    void jog4chClick();
    void renPermBtClick();
    void renProibBtClick();
    void Sobre1Click();

protected:
    void resizeEvent(QResizeEvent *evento) override;

private:
    void mostraEscuta(bool escutando);
    void mostraExpulsar(int assento);
    void mostraNivel();
    void mostraRenuncia();

    ServidorVelca *m_servidor;
    sobreServer::TForm2 *m_form2;
    std::array<QAction *, 5> m_expulsar {};
};

} // namespace velcaServer
