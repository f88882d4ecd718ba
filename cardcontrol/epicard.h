#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

// One playing card: its face, one of four pictured backs, or a plain coloured back, with an
// optional held frame round a face. The control is also the record of which card it shows: its
// owners read Suit and Value back. Property assignments never draw; a changed value schedules a
// repaint, and every paint composes the whole card off screen and copies it stretched onto the
// control, which is opaque.
class TEPCard : public QWidget
{
    Q_OBJECT
public:
    enum TCoverBmp { Standard, Egypt, Suits, Crystals };
    enum TCover { CvBitmap, CvColor };
    enum TFace { Up, Down };
    enum Tsuit { clubs, diamonds, hearts, spades };
    Q_ENUM(TCoverBmp)
    Q_ENUM(TCover)
    Q_ENUM(TFace)
    Q_ENUM(Tsuit)

    // Like a control created in code, a card created without a parent stays off screen.
    explicit TEPCard(QWidget *parent = nullptr);
    ~TEPCard() override;

    QColor HoldColor() const { return m_holdColor; }
    void setHoldColor(const QColor &c);
    TCover Cover() const { return m_cover; }
    void setCover(TCover c);
    TFace Face() const { return m_face; }
    void setFace(TFace f);
    TCoverBmp CoverBmp() const { return m_coverBmp; }
    void setCoverBmp(TCoverBmp b);
    quint8 Value() const { return m_value; }
    void setValue(int v);                // refused silently outside 2..14
    Tsuit Suit() const { return m_suit; }
    void setSuit(Tsuit s);
    quint8 RealVal() const { return m_realVal; }
    void setRealVal(quint8 v) { m_realVal = v; }   // the owner's work value; never repaints
    QColor CoverColor() const { return m_coverColor; }
    void setCoverColor(const QColor &c);
    bool Hold() const { return m_hold; }
    void setHold(bool h);

    // Resource name of a picture: "C2".."S14" for faces, "STANDARD".. "CRYSTALS" for backs.
    static QString nomeFace(Tsuit suit, int value);
    static QString nomeVerso(TCoverBmp cover);
    // Loads a picture of the program's resources by name, regardless of letter case.
    static QImage carregaRecurso(const QString &nome);

signals:
    void clicked();
    void mouseMoved(int x, int y);   // pointer position relative to the card

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void DrawCard(int value, Tsuit suit);

    QColor m_holdColor;
    TFace m_face = Up;
    bool m_hold = false;
    QImage m_bitmap;                 // off-screen picture, composed on every paint
    QColor m_coverColor;
    TCoverBmp m_coverBmp = Standard;
    TCover m_cover = CvBitmap;
    Tsuit m_suit = clubs;
    quint8 m_value = 2;
    quint8 m_realVal = 0;
    bool m_pressionado = false;
};
