#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace sobreServer {

// The About window, shown modally from the console's "Sobre".
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QPushButton *Button1;

public slots:
    void Button1Click();
};

} // namespace sobreServer
