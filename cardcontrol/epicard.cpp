/*
 * A card widget that paints a face, a picture back or a plain coloured back from images under
 * :/resources, looked up by upper-case base name. Each setter ignores an unchanged value and
 * otherwise schedules a repaint. paintEvent rebuilds m_bitmap in DrawCard and stretches it over
 * the widget. The mouse handlers turn a left press and a release inside the widget into clicked.
 */
#include "cardcontrol/epicard.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QtDebug>

namespace {

// Upper-case base name -> resource path, built once: the pictures are looked up by name
// regardless of letter case, like the named resources of a program module.
const QHash<QString, QString> &indiceRecursos()
{
    // A function-local static, so the index is built on the first lookup and kept afterwards.
    static const QHash<QString, QString> indice = [] {
        QHash<QString, QString> h;
        QDirIterator it(QStringLiteral(":/resources"), QDir::Files);
        while (it.hasNext()) {
            const QString caminho = it.next();
            // A second file with the same upper-case base name replaces the first in the index.
            h.insert(QFileInfo(caminho).completeBaseName().toUpper(), caminho);
        }
        return h;
    }();
    return indice;
}

} // namespace

TEPCard::TEPCard(QWidget *parent)
    : QWidget(parent)
{
    // The widget promises to cover every pixel, which DrawCard does with the picture or with
    // black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_suit = clubs;
    m_value = 2;
    m_cover = CvBitmap;
    m_face = Up;
    m_holdColor = QColor(Qt::blue);
    m_coverColor = QColor(128, 0, 0);
    setGeometry(10, 10, 71, 96);
}

TEPCard::~TEPCard() = default;

void TEPCard::setHoldColor(const QColor &c)
{
    if (c == m_holdColor)
        return;
    m_holdColor = c;
    update();
}

void TEPCard::setCover(TCover c)
{
    if (c == m_cover)
        return;
    m_cover = c;
    update();
}

void TEPCard::setFace(TFace f)
{
    if (f == m_face)
        return;
    m_face = f;
    update();
}

void TEPCard::setCoverBmp(TCoverBmp b)
{
    if (b == m_coverBmp)
        return;
    m_coverBmp = b;
    update();
}

void TEPCard::setValue(int v)
{
    // Values outside 2 to 14 are ignored, so 1 or 15 keeps the previous value.
    if (v < 2 || v > 14 || v == m_value)
        return;
    m_value = quint8(v);
    update();
}

void TEPCard::setSuit(Tsuit s)
{
    if (s == m_suit)
        return;
    m_suit = s;
    update();
}

void TEPCard::setCoverColor(const QColor &c)
{
    if (c == m_coverColor)
        return;
    m_coverColor = c;
    update();
}

void TEPCard::setHold(bool h)
{
    if (h == m_hold)
        return;
    m_hold = h;
    update();
}

QString TEPCard::nomeFace(Tsuit suit, int value)
{
    static const char letras[] = { 'C', 'D', 'H', 'S' };
    // suit & 3 keeps the index inside the four letters; index 2 with value 12 gives H12.
    return QChar::fromLatin1(letras[suit & 3]) + QString::number(value);
}

QString TEPCard::nomeVerso(TCoverBmp cover)
{
    switch (cover) {
    case Egypt:
        return QStringLiteral("EGYPT");
    case Suits:
        return QStringLiteral("SUITS");
    case Crystals:
        return QStringLiteral("CRYSTALS");
    case Standard:
        break;
    }
    return QStringLiteral("STANDARD");
}

QImage TEPCard::carregaRecurso(const QString &nome)
{
    // Upper-casing matches the index keys; an unknown name gives a null image.
    const QString caminho = indiceRecursos().value(nome.toUpper());
    if (caminho.isEmpty())
        return QImage();
    return QImage(caminho);
}

void TEPCard::paintEvent(QPaintEvent *)
{
    DrawCard(m_value, m_suit);
}

void TEPCard::DrawCard(int value, Tsuit suit)
{
    if (m_face == Down && m_cover == CvColor) {
        // The colour back is drawn at the widget's own size; pictures are stretched when painted.
        m_bitmap = QImage(width(), height(), QImage::Format_RGB32);
        m_bitmap.fill(m_coverColor);
        QPainter p(&m_bitmap);
        p.setPen(Qt::black);
        // A rectangle from (0,0) to (w,h) in the old canvas sense: the outline's last pixels
        // are at w-1 and h-1.
        p.drawRect(0, 0, width() - 1, height() - 1);
    } else if (m_face == Down) {
        m_bitmap = carregaRecurso(nomeVerso(m_coverBmp));
    } else {
        m_bitmap = carregaRecurso(nomeFace(suit, value));
        if (m_hold && !m_bitmap.isNull()) {
            // Converted to 32-bit so QPainter can draw on it; the two rectangles make a two-pixel
            // border.
            m_bitmap = m_bitmap.convertToFormat(QImage::Format_RGB32);
            QPainter p(&m_bitmap);
            p.setPen(m_holdColor);
            const int w = m_bitmap.width();
            const int h = m_bitmap.height();
            p.drawRect(0, 0, w - 1, h - 1);
            p.drawRect(1, 1, w - 3, h - 3);
        }
    }

    QPainter p(this);
    if (m_bitmap.isNull()) {
        // Every valid Suit, Value and CoverBmp names a picture; only a broken build gets here.
        qWarning("TEPCard: picture %s missing from the resources",
                 qPrintable(m_face == Up ? nomeFace(suit, value) : nomeVerso(m_coverBmp)));
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.drawImage(rect(), m_bitmap);
}

void TEPCard::mousePressEvent(QMouseEvent *event)
{
    // Taken here like any control takes its own mouse events; the parent does not see them.
    if (event->button() == Qt::LeftButton)
        m_pressionado = true;
}

void TEPCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a press that began on the card counts, and a release dragged outside it emits nothing.
    if (event->button() == Qt::LeftButton && m_pressionado) {
        m_pressionado = false;
        if (rect().contains(event->position().toPoint()))
            emit clicked();
    }
}

void TEPCard::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on, so moves are reported even with no button held.
    const QPoint pos = event->position().toPoint();
    emit mouseMoved(pos.x(), pos.y());
}
