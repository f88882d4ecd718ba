/*
 * Checks the TEPCard widget by rendering it with grab() and comparing the result pixel by pixel
 * against the pictures its own carregaRecurso loads. A face, a back or a frame is judged by what
 * is drawn, not by property values. Both sides go through rgb, and diferenca returns empty text
 * for equal images, so each check is a QCOMPARE against QString() that prints the first differing
 * pixel when it fails. CartaContada counts paint events and ContaMovimentos counts mouse moves
 * reaching the parent window. With them the tests can tell whether an assignment scheduled a
 * repaint and whether a move escaped from the card.
 */
#include "cardcontrol/epicard.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Grabbed widgets and loaded bitmaps can come in different formats, paletted or not; converting
// both to RGB32 makes image equality and pixel() depend only on colours.
QImage rgb(const QImage &img) { return img.convertToFormat(QImage::Format_RGB32); }

QImage recurso(const QString &nome)
{
    return rgb(TEPCard::carregaRecurso(nome));
}

// grab() renders the widget even when it has no parent and was never shown, which is how most
// tests here look at a card without a window.
QImage tela(TEPCard &carta) { return rgb(carta.grab().toImage()); }

// Counts the control's paints, to tell an assignment that schedules a repaint from one that does not.
class CartaContada : public TEPCard
{
public:
    using TEPCard::TEPCard;
    int pinturas = 0;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        // Counted before delegating, so the control's drawing is unchanged; tests take a baseline
        // once the first paint has settled and compare against it after an assignment.
        ++pinturas;
        TEPCard::paintEvent(e);
    }
};

// First position where two images differ, as text, or empty when they are equal.
QString diferenca(const QImage &a, const QImage &b)
{
    // Size is compared first so the pixel loop never reads past the smaller image; a 71x88 grab
    // against a 71x96 bitmap reports the two sizes instead of a pixel.
    if (a.size() != b.size())
        return QStringLiteral("sizes %1x%2 and %3x%4")
            .arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    // Scans row by row and stops at the first mismatch, printing both colours as 8 hex digits,
    // alpha included.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("pixel (%1,%2): %3 and %4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(b.pixel(x, y), 8, 16);
    return QString();
}

// Counts the mouse moves that reach a widget.
class ContaMovimentos : public QObject
{
public:
    int movimentos = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseMove)
            ++movimentos;
        // Returning false lets the event go on to the window; the filter only observes.
        return false;
    }
};

} // namespace

// Each slot with a _data partner runs once per row of that table, reading the row through QFETCH.
class tst_EPCard : public QObject
{
    Q_OBJECT

private slots:
    void novaCartaEhODoisDePaus();
    void semPaiFicaForaDaTela();
    void faceDoRecurso_data();
    void faceDoRecurso();
    void nomesSemDistinguirCaixa_data();
    void nomesSemDistinguirCaixa();
    void molduraDeSegurada_data();
    void molduraDeSegurada();
    void seguradaDeCostasNaoTemMoldura();
    void versoDeCor_data();
    void versoDeCor();
    void versoDeFiguraEspremido_data();
    void versoDeFiguraEspremido();
    void atribuicaoERepintura_data();
    void atribuicaoERepintura();
    void valorRecusado_data();
    void valorRecusado();
    void viradaEDesviradaMostraAMesmaFace();
    void realValNaoMudaAFigura();
    void cliqueEMovimento();
};

void tst_EPCard::novaCartaEhODoisDePaus()
{
    QWidget janela;
    janela.resize(200, 200);
    TEPCard carta(&janela);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));

    // The constructor places the card at (10,10) with the bitmap size 71x96, with or without a
    // parent, as semPaiFicaForaDaTela also checks.
    QCOMPARE(carta.geometry(), QRect(10, 10, 71, 96));
    QVERIFY(carta.isVisible());
    QCOMPARE(carta.Suit(), TEPCard::clubs);
    QCOMPARE(carta.Value(), quint8(2));
    QCOMPARE(carta.Cover(), TEPCard::CvBitmap);
    QCOMPARE(carta.Face(), TEPCard::Up);
    QCOMPARE(carta.CoverBmp(), TEPCard::Standard);
    QCOMPARE(carta.HoldColor(), QColor(0, 0, 255));
    QCOMPARE(carta.CoverColor(), QColor(128, 0, 0));
    QCOMPARE(carta.Hold(), false);
    QCOMPARE(carta.RealVal(), quint8(0));
    // Tracking lets mouseMoved fire with no button held; WA_OpaquePaintEvent means the control
    // paints every pixel itself, which the whole-image comparisons rely on.
    QVERIFY(carta.hasMouseTracking());
    QVERIFY(carta.testAttribute(Qt::WA_OpaquePaintEvent));

    const QImage c2 = recurso(QStringLiteral("C2"));
    QCOMPARE(c2.size(), QSize(71, 96));
    QCOMPARE(diferenca(tela(carta), c2), QString());

    // What the window shows at (10,10) is the card, pixel for pixel.
    const QImage janelaImg = rgb(janela.grab().toImage());
    QCOMPARE(diferenca(janelaImg.copy(10, 10, 71, 96), c2), QString());
}

void tst_EPCard::semPaiFicaForaDaTela()
{
    TEPCard carta;
    // Without a parent the card is not shown, yet it keeps the same default geometry.
    QCOMPARE(carta.parentWidget(), nullptr);
    QVERIFY(!carta.isVisible());
    QCOMPARE(carta.geometry(), QRect(10, 10, 71, 96));
}

void tst_EPCard::faceDoRecurso_data()
{
    QTest::addColumn<int>("naipe");
    QTest::addColumn<int>("valor");
    QTest::addColumn<QString>("nome");
    // Values run 2 to 14 with the ace as 14; the resource name is the suit letter followed by the
    // value in decimal, so the queen of diamonds, 12, gives D12.
    QTest::newRow("3 of diamonds") << int(TEPCard::diamonds) << 3 << "D3";
    QTest::newRow("7 of hearts") << int(TEPCard::hearts) << 7 << "H7";
    QTest::newRow("8 of spades") << int(TEPCard::spades) << 8 << "S8";
    QTest::newRow("9 of clubs") << int(TEPCard::clubs) << 9 << "C9";
    QTest::newRow("10 of hearts") << int(TEPCard::hearts) << 10 << "H10";
    QTest::newRow("jack of clubs") << int(TEPCard::clubs) << 11 << "C11";
    QTest::newRow("queen of diamonds") << int(TEPCard::diamonds) << 12 << "D12";
    QTest::newRow("king of spades") << int(TEPCard::spades) << 13 << "S13";
    QTest::newRow("ace of spades") << int(TEPCard::spades) << 14 << "S14";
}

void tst_EPCard::faceDoRecurso()
{
    QFETCH(int, naipe);
    QFETCH(int, valor);
    QFETCH(QString, nome);
    TEPCard carta;
    carta.setSuit(TEPCard::Tsuit(naipe));
    carta.setValue(valor);
    QCOMPARE(carta.Value(), quint8(valor));
    QCOMPARE(TEPCard::nomeFace(carta.Suit(), carta.Value()), nome);
    const QImage esperado = recurso(nome);
    QVERIFY(!esperado.isNull());
    QCOMPARE(diferenca(tela(carta), esperado), QString());
}

void tst_EPCard::nomesSemDistinguirCaixa_data()
{
    QTest::addColumn<QString>("pedido");
    QTest::addColumn<QString>("arquivo");
    // The lookup ignores case in both directions: lower-case requests find upper-case files, and
    // the upper-case ANTBT finds antBt.bmp.
    QTest::newRow("lower-case face") << "c2" << ":/resources/C2.bmp";
    QTest::newRow("mixed-case face") << "h13" << ":/resources/H13.bmp";
    QTest::newRow("back as the control names it") << "Standard" << ":/resources/STANDARD.bmp";
    QTest::newRow("lower-case back") << "crystals" << ":/resources/CRYSTALS.bmp";
    QTest::newRow("upper-case button") << "ANTBT" << ":/resources/antBt.bmp";
}

void tst_EPCard::nomesSemDistinguirCaixa()
{
    QFETCH(QString, pedido);
    QFETCH(QString, arquivo);
    const QImage img = TEPCard::carregaRecurso(pedido);
    QVERIFY(!img.isNull());
    QCOMPARE(diferenca(rgb(img), rgb(QImage(arquivo))), QString());
    // Value 15 names no picture, so the loader gives a null image rather than some other card.
    QVERIFY(TEPCard::carregaRecurso(QStringLiteral("C15")).isNull());
}

void tst_EPCard::molduraDeSegurada_data()
{
    QTest::addColumn<QColor>("cor");
    // An invalid QColor in the table means HoldColor is left unset, and the test then expects the
    // default blue.
    QTest::newRow("default blue") << QColor();
    QTest::newRow("yellow") << QColor(255, 255, 0);
}

void tst_EPCard::molduraDeSegurada()
{
    QFETCH(QColor, cor);
    TEPCard carta;
    carta.setSuit(TEPCard::hearts);
    carta.setValue(5);
    if (cor.isValid())
        carta.setHoldColor(cor);
    else
        cor = QColor(0, 0, 255);
    carta.setHold(true);
    const QImage img = tela(carta);
    const QImage face = recurso(QStringLiteral("H5"));
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The frame is two pixels wide on every side; on the 71x96 card that is columns 0, 1,
            // 69, 70 and rows 0, 1, 94, 95, and everything inside is the H5 face unchanged.
            const bool borda = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const QRgb esperado = borda ? cor.rgb() : face.pixel(x, y);
            if (img.pixel(x, y) != esperado)
                QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is %3, expected %4")
                                     .arg(x).arg(y).arg(img.pixel(x, y), 8, 16).arg(esperado, 8, 16)));
        }

    // Released again, the next paint reloads the picture without the frame.
    carta.setHold(false);
    QCOMPARE(diferenca(tela(carta), face), QString());
}

void tst_EPCard::seguradaDeCostasNaoTemMoldura()
{
    TEPCard carta;
    carta.setFace(TEPCard::Down);
    carta.setHold(true);
    // Held and face down, the card shows the plain back: the frame is drawn on faces only.
    QCOMPARE(diferenca(tela(carta), recurso(QStringLiteral("STANDARD"))), QString());

    carta.setFace(TEPCard::Up);
    const QImage img = tela(carta);
    // Face up again while still held, the frame returns: (0,0) is the corner, (1,40) is the second
    // column on the left, and (69,94) lies inside the two-pixel frame at the bottom right.
    QCOMPARE(img.pixel(0, 0), QColor(0, 0, 255).rgb());
    QCOMPARE(img.pixel(1, 40), QColor(0, 0, 255).rgb());
    QCOMPARE(img.pixel(69, 94), QColor(0, 0, 255).rgb());
}

void tst_EPCard::versoDeCor_data()
{
    QTest::addColumn<QSize>("tamanho");
    QTest::addColumn<QColor>("cor");
    // An invalid colour means the default maroon 128,0,0 is expected; the other sizes show that
    // the colour back fills whatever size the widget has, down to 20x9.
    QTest::newRow("trump card, maroon") << QSize(71, 88) << QColor();
    QTest::newRow("hand card, navy") << QSize(71, 96) << QColor(0, 0, 128);
    QTest::newRow("small, green") << QSize(20, 9) << QColor(0, 128, 0);
}

void tst_EPCard::versoDeCor()
{
    QFETCH(QSize, tamanho);
    QFETCH(QColor, cor);
    TEPCard carta;
    carta.resize(tamanho);
    if (cor.isValid())
        carta.setCoverColor(cor);
    else
        cor = QColor(128, 0, 0);
    carta.setCover(TEPCard::CvColor);
    carta.setFace(TEPCard::Down);
    carta.setHold(true);   // no effect on a back
    const QImage img = tela(carta);
    QCOMPARE(img.size(), tamanho);
    const int w = img.width(), h = img.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A one-pixel black outline surrounds the cover colour; on the 20x9 card that leaves
            // an 18x7 block of colour.
            const bool borda = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const QRgb esperado = borda ? qRgb(0, 0, 0) : cor.rgb();
            if (img.pixel(x, y) != esperado)
                QFAIL(qPrintable(QStringLiteral("pixel (%1,%2) is %3, expected %4")
                                     .arg(x).arg(y).arg(img.pixel(x, y), 8, 16).arg(esperado, 8, 16)));
        }
}

void tst_EPCard::versoDeFiguraEspremido_data()
{
    QTest::addColumn<int>("verso");
    QTest::addColumn<QString>("nome");
    QTest::newRow("standard") << int(TEPCard::Standard) << "STANDARD";
    QTest::newRow("egypt") << int(TEPCard::Egypt) << "EGYPT";
    QTest::newRow("suits") << int(TEPCard::Suits) << "SUITS";
    QTest::newRow("crystals") << int(TEPCard::Crystals) << "CRYSTALS";
}

void tst_EPCard::versoDeFiguraEspremido()
{
    QFETCH(int, verso);
    QFETCH(QString, nome);
    TEPCard carta;
    // 71x88 is shorter than the 71x96 bitmap, so the back has to be scaled to fit.
    carta.resize(71, 88);
    carta.setCoverBmp(TEPCard::TCoverBmp(verso));
    carta.setFace(TEPCard::Down);
    const QImage img = tela(carta);
    const QImage original = recurso(nome);
    QCOMPARE(original.size(), QSize(71, 96));
    QCOMPARE(img.size(), QSize(71, 88));

    // The whole back squeezed, as one stretched copy draws it...
    QImage esperado(71, 88, QImage::Format_RGB32);
    {
        QPainter p(&esperado);
        // Drawing into a target rectangle scales the whole source to fit it, which gives the
        // reference picture the control must match exactly.
        p.drawImage(esperado.rect(), original);
    }
    QCOMPARE(diferenca(img, esperado), QString());
    // ...which keeps every column and takes each row from the matching height of the back, so
    // nothing is cut off at the top or the bottom.
    for (int y = 0; y < 88; ++y) {
        // The row whose span holds the centre of this one; a centre right on a boundary may
        // take either neighbour.
        const int origem = (2 * y + 1) * 96 / (2 * 88);
        // For y = 5 the centre 5.5 scales to exactly 6.0 (11*96 = 1056, and 1056/176 = 6), a
        // boundary, so row 5 or row 6 of the back is accepted; for y = 43 it gives 8352/176, about
        // 47.45, so only row 47.
        const bool limite = (2 * y + 1) * 96 % (2 * 88) == 0;
        const QImage linha = img.copy(0, y, 71, 1);
        QVERIFY2(linha == original.copy(0, origem, 71, 1)
                     || (limite && linha == original.copy(0, origem - 1, 71, 1)),
                 qPrintable(QStringLiteral("row %1 is not row %2 of the back").arg(y).arg(origem)));
    }
    // The first and last rows of the grab equal the back's first and last rows, so the scaling
    // reaches both edges of the bitmap.
    QCOMPARE(img.pixel(35, 0), original.pixel(35, 0));
    QCOMPARE(img.pixel(35, 87), original.pixel(35, 95));
}

void tst_EPCard::atribuicaoERepintura_data()
{
    QTest::addColumn<QString>("propriedade");
    QTest::addColumn<QVariant>("valor");
    QTest::addColumn<bool>("repinta");
    // Each property appears once with its default value, which must not repaint, and once with a
    // new value, which must. RealVal is the exception: a new value still brings no repaint.
    QTest::newRow("HoldColor, same") << "HoldColor" << QVariant(QColor(0, 0, 255)) << false;
    QTest::newRow("HoldColor, new") << "HoldColor" << QVariant(QColor(0, 255, 0)) << true;
    QTest::newRow("Cover, same") << "Cover" << QVariant(int(TEPCard::CvBitmap)) << false;
    QTest::newRow("Cover, new") << "Cover" << QVariant(int(TEPCard::CvColor)) << true;
    QTest::newRow("Face, same") << "Face" << QVariant(int(TEPCard::Up)) << false;
    QTest::newRow("Face, new") << "Face" << QVariant(int(TEPCard::Down)) << true;
    QTest::newRow("CoverBmp, same") << "CoverBmp" << QVariant(int(TEPCard::Standard)) << false;
    QTest::newRow("CoverBmp, new") << "CoverBmp" << QVariant(int(TEPCard::Egypt)) << true;
    QTest::newRow("Value, same") << "Value" << QVariant(2) << false;
    QTest::newRow("Value, 8") << "Value" << QVariant(8) << true;
    QTest::newRow("Value, 10") << "Value" << QVariant(10) << true;
    QTest::newRow("Value, 14") << "Value" << QVariant(14) << true;
    QTest::newRow("Suit, same") << "Suit" << QVariant(int(TEPCard::clubs)) << false;
    QTest::newRow("Suit, new") << "Suit" << QVariant(int(TEPCard::spades)) << true;
    QTest::newRow("CoverColor, same") << "CoverColor" << QVariant(QColor(128, 0, 0)) << false;
    QTest::newRow("CoverColor, new") << "CoverColor" << QVariant(QColor(0, 0, 128)) << true;
    QTest::newRow("Hold, same") << "Hold" << QVariant(false) << false;
    QTest::newRow("Hold, new") << "Hold" << QVariant(true) << true;
    QTest::newRow("RealVal, new") << "RealVal" << QVariant(200) << false;
}

void tst_EPCard::atribuicaoERepintura()
{
    QFETCH(QString, propriedade);
    QFETCH(QVariant, valor);
    QFETCH(bool, repinta);

    QWidget janela;
    janela.resize(100, 120);
    CartaContada carta(&janela);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    // Waits for the exposure paint and drains leftover events, so antes is a stable baseline for
    // counting later paints.
    QTRY_VERIFY(carta.pinturas > 0);
    QCoreApplication::processEvents();
    const int antes = carta.pinturas;

    if (propriedade == "HoldColor") {
        carta.setHoldColor(valor.value<QColor>());
        QCOMPARE(carta.HoldColor(), valor.value<QColor>());
    } else if (propriedade == "Cover") {
        carta.setCover(TEPCard::TCover(valor.toInt()));
        QCOMPARE(int(carta.Cover()), valor.toInt());
    } else if (propriedade == "Face") {
        carta.setFace(TEPCard::TFace(valor.toInt()));
        QCOMPARE(int(carta.Face()), valor.toInt());
    } else if (propriedade == "CoverBmp") {
        carta.setCoverBmp(TEPCard::TCoverBmp(valor.toInt()));
        QCOMPARE(int(carta.CoverBmp()), valor.toInt());
    } else if (propriedade == "Value") {
        carta.setValue(valor.toInt());
        QCOMPARE(int(carta.Value()), valor.toInt());
    } else if (propriedade == "Suit") {
        carta.setSuit(TEPCard::Tsuit(valor.toInt()));
        QCOMPARE(int(carta.Suit()), valor.toInt());
    } else if (propriedade == "CoverColor") {
        carta.setCoverColor(valor.value<QColor>());
        QCOMPARE(carta.CoverColor(), valor.value<QColor>());
    } else if (propriedade == "Hold") {
        carta.setHold(valor.toBool());
        QCOMPARE(carta.Hold(), valor.toBool());
    } else if (propriedade == "RealVal") {
        carta.setRealVal(quint8(valor.toInt()));
        QCOMPARE(int(carta.RealVal()), valor.toInt());
    } else {
        QFAIL("unknown property");
    }

    if (repinta) {
        // QTRY_COMPARE keeps running the event loop until the scheduled repaint is delivered, and
        // the count must then be exactly one above the baseline.
        QTRY_COMPARE(carta.pinturas, antes + 1);
    } else {
        // A pending repaint would be delivered by these; none may come.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(carta.pinturas, antes);
    }
}

void tst_EPCard::valorRecusado_data()
{
    QTest::addColumn<int>("valor");
    // Accepted values are 2 to 14. The rows 0, 1, 15 and 255 lie outside that range. -1 and 256
    // would become 255 and 0 if cut to a byte, which are also refused, so the rows hold however
    // the setter narrows its argument.
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("15") << 15;
    QTest::newRow("255") << 255;
    QTest::newRow("-1") << -1;
    QTest::newRow("256") << 256;
}

void tst_EPCard::valorRecusado()
{
    QFETCH(int, valor);
    QWidget janela;
    janela.resize(100, 120);
    CartaContada carta(&janela);
    carta.setSuit(TEPCard::diamonds);
    carta.setValue(7);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    QTRY_VERIFY(carta.pinturas > 0);
    QCoreApplication::processEvents();
    const int antes = carta.pinturas;

    carta.setValue(valor);
    // A refused value keeps the old value, schedules no paint and leaves the seven of diamonds on
    // screen.
    QCOMPARE(carta.Value(), quint8(7));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(carta.pinturas, antes);
    QCOMPARE(diferenca(tela(carta), recurso(QStringLiteral("D7"))), QString());
}

void tst_EPCard::viradaEDesviradaMostraAMesmaFace()
{
    TEPCard carta;
    carta.setSuit(TEPCard::hearts);
    carta.setValue(12);
    // Crystals differs from the default back, so the later grab shows that a back chosen while
    // face up is the one used once the card is turned over.
    carta.setCoverBmp(TEPCard::Crystals);
    const QImage face = tela(carta);
    QCOMPARE(diferenca(face, recurso(QStringLiteral("H12"))), QString());

    carta.setFace(TEPCard::Down);
    QCOMPARE(diferenca(tela(carta), recurso(QStringLiteral("CRYSTALS"))), QString());
    // Turning the card over keeps its suit and value, which is why turning it back redraws the
    // identical face.
    QCOMPARE(carta.Suit(), TEPCard::hearts);
    QCOMPARE(carta.Value(), quint8(12));

    carta.setFace(TEPCard::Up);
    QCOMPARE(diferenca(tela(carta), face), QString());
}

void tst_EPCard::realValNaoMudaAFigura()
{
    TEPCard carta;
    carta.setSuit(TEPCard::spades);
    carta.setValue(13);
    const QImage antes = tela(carta);
    // RealVal takes the whole byte range, 0 and 255 included, unlike Value, and it never touches
    // the value or the drawn figure.
    for (int v : { 1, 11, 255, 0 }) {
        carta.setRealVal(quint8(v));
        QCOMPARE(carta.RealVal(), quint8(v));
        QCOMPARE(carta.Value(), quint8(13));
        QCOMPARE(diferenca(tela(carta), antes), QString());
    }
}

void tst_EPCard::cliqueEMovimento()
{
    QWidget janela;
    janela.resize(200, 200);
    TEPCard carta(&janela);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    // The window tracks the mouse and is filtered, so any move the card passed on to its parent
    // would be counted.
    janela.setMouseTracking(true);
    ContaMovimentos naJanela;
    janela.installEventFilter(&naJanela);
    QSignalSpy cliques(&carta, &TEPCard::clicked);
    QSignalSpy movimentos(&carta, &TEPCard::mouseMoved);

    // mouseClick presses and releases at the same point inside the card, so exactly one clicked
    // signal is emitted.
    QTest::mouseClick(&carta, Qt::LeftButton, {}, QPoint(30, 40));
    QCOMPARE(cliques.count(), 1);

    // Pressed on the card but released outside it: no click.
    QTest::mousePress(&carta, Qt::LeftButton, {}, QPoint(30, 40));
    // x = 90 lies past the card's 71-pixel width, so the release happens outside it.
    QTest::mouseRelease(&carta, Qt::LeftButton, {}, QPoint(90, 40));
    QCOMPARE(cliques.count(), 1);

    QTest::mouseMove(&carta, QPoint(12, 34));
    QTRY_VERIFY(!movimentos.isEmpty());
    const QList<QVariant> ultimo = movimentos.last();
    // mouseMoved carries the position in the card's own coordinates, x first, then y.
    QCOMPARE(ultimo.at(0).toInt(), 12);
    QCOMPARE(ultimo.at(1).toInt(), 34);
    // The card keeps its mouse moves to itself, as a control does.
    QCOMPARE(naJanela.movimentos, 0);
}

QTEST_MAIN(tst_EPCard)
#include "tst_epicard.moc"
