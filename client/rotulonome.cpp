/*
 * A QLabel subclass that keeps the whole string in text() but draws a shortened one when it does
 * not fit. textoMostrado picks the drawn string, paintEvent draws it only when it differs from
 * text(), and event shows the full text as a tooltip while cut. setPartes stores the pieces that
 * textoMostrado splits the width among.
 */
#include "rotulonome.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

void RotuloNome::setPartes(const QStringList &partes, const QString &separador)
{
    m_partes = partes;
    m_separador = separador;
    setText(partes.join(separador));
}

QString RotuloNome::textoMostrado() const
{
    const QString inteiro = text();
    const QFontMetrics fm(font());
    const int largura = contentsRect().width();
    if (fm.horizontalAdvance(inteiro) <= largura)
        return inteiro;
    // Plain setText() since the last setPartes(): the text is one piece.
    const bool emPartes = m_partes.size() > 1 && m_partes.join(m_separador) == inteiro;
    if (!emPartes)
        return fm.elidedText(inteiro, Qt::ElideRight, largura);
    const int n = int(m_partes.size());
    // Each part gets an equal share of what the separators leave: width 140, a separator 6 wide
    // and two parts give (140 - 6) / 2 = 67 pixels per name.
    const int cada = (largura - fm.horizontalAdvance(m_separador) * (n - 1)) / n;
    QStringList cortadas;
    for (const QString &p : m_partes)
        cortadas << fm.elidedText(p, Qt::ElideRight, cada);
    return cortadas.join(m_separador);
}

void RotuloNome::paintEvent(QPaintEvent *evento)
{
    const QString mostrado = textoMostrado();
    // An uncut text keeps QLabel's own drawing.
    if (mostrado == text()) {
        QLabel::paintEvent(evento);
        return;
    }
    QPainter p(this);
    p.setFont(font());
    style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), mostrado,
                          foregroundRole());
}

bool RotuloNome::event(QEvent *evento)
{
    // Only labels with no tooltip of their own; returning true consumes the event, and a stale
    // tooltip is hidden once the text fits again.
    if (evento->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *ajuda = static_cast<QHelpEvent *>(evento);
        if (cortado())
            QToolTip::showText(ajuda->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(evento);
}
