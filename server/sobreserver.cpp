/*
 * Builds the About dialog: a dark green window of fixed size showing five labels, centred on their
 * layout boxes, and one button that closes it. A local helper creates each label with its font
 * family, pixel size, colour and box. The constructor then adds bold or underline by copying the
 * font the helper already set, so those styles must be applied after the helper call.
 */
#include "sobreserver.h"

#include <QLabel>
#include <QPushButton>

namespace sobreServer {

namespace {

// Creates a label owned by pai. The box keeps its horizontal centre, while its width and height
// are raised to the text's size hint whenever the text needs more room.
QLabel *rotulo(QWidget *pai, const QString &texto, const QString &familia, int pixels,
               const QColor &cor, int x, int y, int largura, int altura)
{
    auto *l = new QLabel(texto, pai);
    QFont f(familia);
    f.setPixelSize(pixels);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A text wider than its place grows around the same centre instead of being clipped.
    const int w = qMax(largura, l->sizeHint().width());
    // Example: a box at x 69, 136 wide, whose text wants 150 pixels, is placed at 69 + 68 - 75 =
    // 62 and made 150 wide, so both boxes centre on x 137.
    l->setGeometry(x + largura / 2 - w / 2, y, w, qMax(altura, l->sizeHint().height()));
    return l;
}

} // namespace

TForm2::TForm2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Quilar's Velca Online 1.5"));
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 64, 0));
    setPalette(p);
    setAutoFillBackground(true);

    Label1 = rotulo(this, QStringLiteral("Quilar's Velca Online"), QStringLiteral("Arial Black"), 19,
                    Qt::white, 16, 8, 243, 27);
    // The helper sets only the family and the pixel size, so bold is added to a copy of the
    // label's current font.
    QFont negrito = Label1->font();
    negrito.setBold(true);
    Label1->setFont(negrito);
    Label2 = rotulo(this, QStringLiteral("v 1.55"), QStringLiteral("Courier New"), 13, Qt::white, 117, 32, 48, 16);
    Label3 = rotulo(this, QStringLiteral("por"), QStringLiteral("Courier New"), 13, Qt::white, 125, 56, 24, 16);
    Label4 = rotulo(this, QStringLiteral("Equipe Velca Online"), QStringLiteral("Courier New"), 13, Qt::white,
                    69, 72, 136, 16);
    Label5 = rotulo(this, QStringLiteral("contato@velca.online"), QStringLiteral("Courier New"), 13, Qt::blue,
                    69, 96, 136, 16);
    QFont sublinhado = Label5->font();
    sublinhado.setUnderline(true);
    Label5->setFont(sublinhado);

    Button1 = new QPushButton(QStringLiteral("Fecha"), this);
    Button1->setGeometry(109, 120, 57, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);

    // The window's outer size of 280 x 179, less a usual frame.
    setFixedSize(272, 148);
    move(341, 184);
}

// accept() closes the dialog and ends a running exec() with an Accepted result.
void TForm2::Button1Click()
{
    accept();
}

} // namespace sobreServer
