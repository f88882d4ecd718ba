/*
 * Dialog that shows the previous trick on a small table of its own. Each show runs FormShow, which
 * creates the table on the first show and then lays out, resets and fills the four seats from the
 * session's rodadaAnterior. The Fecha button only accepts the dialog.
 */
#include "anterior.h"

#include "fontes.h"
#include "mesa.h"
#include "velca.h"

#include "cardcontrol/epicard.h"
#include "sessao/sessao.h"

#include <QPushButton>

namespace anterior {

TForm3::TForm3(velca::TForm1 *jogo)
    : QDialog(jogo, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_jogo(jogo)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Rodada Anterior"));
    setFixedSize(273, 271);
    move(458, 266);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    setFont(fonte("MS Sans Serif", 11));
    Button1 = new QPushButton(QStringLiteral("Fecha"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(104, 240, 65, 25);
    QFont negrito = Button1->font();
    negrito.setBold(true);
    Button1->setFont(negrito);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);
}

TForm3::~TForm3() = default;

void TForm3::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TForm3::FormShow()
{
    // Reference point of the table's cross; e.g. the fixed 273x271 size gives left 111 and top 77.
    const int left = width() / 2 - 25;
    const int top = height() / 2 - 58;
    // The table is created once and reused on every later show.
    if (!m_mesa)
        m_mesa = std::make_unique<TMesa>(left, top, this);
    // The main table's cross, spread apart so that every card shows whole enough to read.
    const int ajusteLeft[5] = {0, 0, -32, 0, 22};
    const int ajusteTop[5] = {0, 20, 0, 0, 0};
    // Every seat is reset and hidden first, so before any trick is cleared the dialog shows an
    // empty table.
    for (int s = 1; s <= 4; ++s) {
        TEPCard *c = m_mesa->cartas[s];
        c->move(TMesa::leftDe(s, left) + ajusteLeft[s], TMesa::topDe(s, top) + ajusteTop[s]);
        c->resize(71, 96);
        c->setHold(false);
        c->setFace(TEPCard::Up);
        c->hide();
    }
    // At least one trick played means there is a previous one to show.
    if (m_jogo->sessao->vazasJogadas() >= 1) {
        const auto &anterior = m_jogo->sessao->rodadaAnterior();
        for (int s = 1; s <= 4; ++s) {
            TEPCard *c = m_mesa->cartas[s];
            if (regras::naipeValido(anterior[s].naipe)) {
                // Session suit codes 1..4 map onto Tsuit 0..3, e.g. 1 (paus) to clubs.
                c->setSuit(TEPCard::Tsuit(anterior[s].naipe - 1));
                c->setValue(anterior[s].valor);
            }
            c->show();
            // Raised so that it shows above the cards it overlaps.
            c->raise();
        }
    }
}

void TForm3::Button1Click()
{
    accept();
}

} // namespace anterior
