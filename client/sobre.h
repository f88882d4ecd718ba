#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace sobre {

// The About window: title, version and author.
class TForm2 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm2(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QPushButton *Button1 = nullptr;

public slots:
    void Button1Click();
};

} // namespace sobre
