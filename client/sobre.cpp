/*
 * Builds the About dialog in code with fixed geometry: a dark green filled background, five
 * plain-text labels made by one helper and a close button. The helper gives each label its name,
 * place, font and text colour through the palette. Button1 ends the dialog through accept, so an
 * exec() on it returns QDialog::Accepted.
 */
#include "sobre.h"

#include "fontes.h"

#include <QLabel>
#include <QPushButton>

namespace sobre {

namespace {

QLabel *rotulo(QWidget *pai, const char *nome, const QString &texto, QRect onde, const QFont &f, const QColor &cor)
{
    auto *l = new QLabel(texto, pai);
    l->setObjectName(QString::fromLatin1(nome));
    // Plain text keeps the label from reading any string as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(onde);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    return l;
}

} // namespace

TForm2::TForm2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Sobre"));
    // 282 x 181 outside, with the usual border and title bar.
    resize(274, 154);
    move(314, 220);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 62, 16));
    setPalette(p);
    // Without auto-fill the Window colour set in the palette is not painted.
    setAutoFillBackground(true);
    setFont(fonte("MS Sans Serif", 11));

    const QFont courier = fonte("Courier New", 13);
    QFont arialBlack = fonte("Arial Black", 19, true);
    // Black weight goes past the bold that fonte's flag gives.
    arialBlack.setWeight(QFont::Black);
    Label1 = rotulo(this, "Label1", QStringLiteral("Quilar's Velca Online"), {16, 8, 243, 27}, arialBlack, Qt::white);
    Label2 = rotulo(this, "Label2", QStringLiteral("v 1.65"), {117, 32, 48, 16}, courier, Qt::white);
    Label3 = rotulo(this, "Label3", QStringLiteral("por"), {125, 56, 24, 16}, courier, Qt::white);
    Label4 = rotulo(this, "Label4", QStringLiteral("Equipe Velca"), {69, 72, 136, 16}, courier, Qt::white);
    QFont sublinhado = courier;
    sublinhado.setUnderline(true);
    Label5 = rotulo(this, "Label5", QStringLiteral("velca@exemplo.org"), {69, 96, 136, 16}, sublinhado,
                    QColor(0, 0, 255));
    // Label1 keeps QLabel's default alignment; the four smaller lines are centred in their boxes.
    for (QLabel *l : {Label2, Label3, Label4, Label5})
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Button1 = new QPushButton(QStringLiteral("Fecha"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(109, 120, 57, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::Button1Click()
{
    accept();
}

} // namespace sobre
