/*
 * Draws every picture of the card set: 52 faces, four backs, the button images, the table felt and
 * the application icons. Faces and backs start as 71×96 RGB32 cards from cartaoVazio and are drawn
 * with colours from the shared 16-entry table cores. paraPaleta then turns each one into palette
 * indices, which bmp::indexado4 packs into 4-bit files using that same table. arquivos produces
 * every file in a fixed order, and folha decodes that list again and lays it out as one contact
 * sheet. Buttons, table and icons are drawn in true colour.
 */
#include "desenho.h"

#include "bmp.h"
#include "fonte.h"

#include <QBuffer>
#include <QHash>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QtMath>

#include <cmath>

namespace desenho {

namespace {

// The enumerators follow the order of cores, so c() can turn a name into its colour by plain
// indexing.
enum Cor {
    Branco, Preto, Vermelho, VermelhoEscuro, CinzaClaro, Cinza, CinzaEscuro, Ouro,
    OuroEscuro, Azul, AzulEscuro, Verde, VerdeEscuro, Pele, AzulClaro, Roxo
};

// Exactly 16 colours, the size of a 4-bit BMP palette. Faces and backs are drawn only in these
// colours.
const QRgb cores[16] = {
    qRgb(255, 255, 255), qRgb(0, 0, 0),       qRgb(208, 0, 0),     qRgb(128, 0, 0),
    qRgb(192, 192, 192), qRgb(128, 128, 128), qRgb(64, 64, 64),    qRgb(255, 204, 0),
    qRgb(160, 104, 0),   qRgb(0, 72, 208),    qRgb(0, 0, 128),     qRgb(0, 144, 48),
    qRgb(0, 80, 32),     qRgb(255, 216, 168), qRgb(136, 192, 255), qRgb(112, 40, 152),
};

QRgb c(Cor cor) { return cores[cor]; }

constexpr int W = 71;
constexpr int H = 96;

// Top-left corner of the card: o outside, b edge, w inside. The other corners mirror it.
const char *const canto[4] = { "ooob", "obbw", "obww", "bwww" };

enum Zona { Fora, Borda, Dentro };

// Folds any pixel onto the nearest corner with qMin, so one 4×4 table serves all four corners. For
// example, (70, 0) becomes cx 0, cy 0, which is 'o' (outside), and (2, 1) reads canto[1][2], which
// is 'b' (edge). Away from the corners, only column 0 and row 0 of the folded coordinates are
// edge.
Zona zona(int x, int y)
{
    const int cx = qMin(x, W - 1 - x);
    const int cy = qMin(y, H - 1 - y);
    if (cx < 4 && cy < 4) {
        const char k = canto[cy][cx];
        return k == 'o' ? Fora : k == 'b' ? Borda : Dentro;
    }
    return (cx == 0 || cy == 0) ? Borda : Dentro;
}

// The cut-off corner pixels get dark green, the edge gets black and the rest gets the given
// background.
QImage cartaoVazio(QRgb fundo)
{
    QImage img(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Zona z = zona(x, y);
            img.setPixel(x, y, z == Fora ? c(VerdeEscuro) : z == Borda ? c(Preto) : fundo);
        }
    return img;
}

// Maps every pixel to its palette entry; the drawing uses palette colours only, the nearest
// match just guards against a stray blend.
QImage paraPaleta(const QImage &rgb)
{
    // The result is an 8-bit indexed image whose values stay in 0..15, so indexado4 can keep just
    // the low nibble.
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(paleta());
    // The cache holds each distinct colour's answer, so the 16-way search runs once per colour
    // rather than once per pixel.
    QHash<QRgb, int> cache;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        uchar *dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            // Forcing the alpha byte makes colours that differ only in alpha share one cache key.
            const QRgb p = src[x] | 0xff000000;
            auto it = cache.constFind(p);
            if (it == cache.constEnd()) {
                int melhor = 0;
                int menor = INT_MAX;
                for (int i = 0; i < 16; ++i) {
                    const int dr = qRed(p) - qRed(cores[i]);
                    const int dg = qGreen(p) - qGreen(cores[i]);
                    const int db = qBlue(p) - qBlue(cores[i]);
                    const int d = dr * dr + dg * dg + db * db;
                    // With a strict comparison, a tie goes to the lower palette index.
                    if (d < menor) {
                        menor = d;
                        melhor = i;
                    }
                }
                it = cache.insert(p, melhor);
            }
            dst[x] = uchar(*it);
        }
    }
    return out;
}

// Coordinates outside the image are dropped, so sprites and figures near an edge need no checks of
// their own.
void pinta(QImage &img, int x, int y, QRgb cor)
{
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        img.setPixel(x, y, cor);
}

// ---- suit pips drawn pixel by pixel ----

using Sprite = QStringList;

// Any letter other than H, D or S gets the clubs sprite.
const Sprite &pipGrande(char naipe)
{
    static const Sprite copas = {
        ".XXX...XXX.",
        "XXXXX.XXXXX",
        "XXXXXXXXXXX",
        "XXXXXXXXXXX",
        "XXXXXXXXXXX",
        ".XXXXXXXXX.",
        "..XXXXXXX..",
        "...XXXXX...",
        "....XXX....",
        ".....X.....",
    };
    static const Sprite ouros = {
        "....X....",
        "...XXX...",
        "...XXX...",
        "..XXXXX..",
        ".XXXXXXX.",
        "XXXXXXXXX",
        ".XXXXXXX.",
        "..XXXXX..",
        "...XXX...",
        "...XXX...",
        "....X....",
    };
    static const Sprite espadas = {
        ".....X.....",
        "....XXX....",
        "...XXXXX...",
        "..XXXXXXX..",
        ".XXXXXXXXX.",
        "XXXXXXXXXXX",
        "XXXXXXXXXXX",
        "XXXXXXXXXXX",
        ".XXX.X.XXX.",
        ".....X.....",
        "...XXXXX...",
    };
    static const Sprite paus = {
        "....XXX....",
        "...XXXXX...",
        "...XXXXX...",
        "...XXXXX...",
        ".XX.XXX.XX.",
        "XXXXXXXXXXX",
        "XXXXXXXXXXX",
        "XXXXXXXXXXX",
        ".XX..X..XX.",
        ".....X.....",
        "...XXXXX...",
    };
    switch (naipe) {
    case 'H': return copas;
    case 'D': return ouros;
    case 'S': return espadas;
    default: return paus;
    }
}

const Sprite &pipPequeno(char naipe)
{
    static const Sprite copas = {
        ".XX.XX.",
        "XXXXXXX",
        "XXXXXXX",
        ".XXXXX.",
        "..XXX..",
        "...X...",
    };
    static const Sprite ouros = {
        "...X...",
        "..XXX..",
        ".XXXXX.",
        "XXXXXXX",
        ".XXXXX.",
        "..XXX..",
        "...X...",
    };
    static const Sprite espadas = {
        "...X...",
        "..XXX..",
        ".XXXXX.",
        "XXXXXXX",
        "XXXXXXX",
        ".X.X.X.",
        "..XXX..",
    };
    static const Sprite paus = {
        "..XXX..",
        "..XXX..",
        "XX.X.XX",
        "XXXXXXX",
        "XX.X.XX",
        "...X...",
        "..XXX..",
    };
    switch (naipe) {
    case 'H': return copas;
    case 'D': return ouros;
    case 'S': return espadas;
    default: return paus;
    }
}

// The sprite's width is taken from its first row. With invertido, rows and columns are read from
// the far end, which turns the sprite a half-turn in place while its top-left corner stays at (x,
// y).
void sprite(QImage &img, int x, int y, const Sprite &s, QRgb cor, bool invertido = false)
{
    const int h = s.size();
    const int w = s.value(0).size();
    for (int r = 0; r < h; ++r)
        for (int k = 0; k < w; ++k) {
            const int sr = invertido ? h - 1 - r : r;
            const int sk = invertido ? w - 1 - k : k;
            if (s[sr][sk] == 'X')
                pinta(img, x + k, y + r, cor);
        }
}

// A pip centred on (cx, cy) in card coordinates. Pips below the middle are turned upside down
// and placed as the exact half-turn of their partner above, so the card reads the same both ways.
void pipCentrado(QImage &img, char naipe, double cx, double cy, QRgb cor)
{
    const Sprite &s = pipGrande(naipe);
    const int w = s.value(0).size();
    const int h = s.size();
    // A pip counts as below the middle only when cy is past 47.5. The 0.01 margin keeps a pip on
    // the centre line, as in 3 or 5, upright.
    const bool embaixo = cy > (H - 1) / 2.0 + 0.01;
    const double ux = embaixo ? (W - 1) - cx : cx;
    const double uy = embaixo ? (H - 1) - cy : cy;
    // The top-left corner is rounded from the centre of the pip. For a heart at (35, 16): x =
    // floor(35 − 5 + 0.5) = 30 and y = floor(16 − 4.5 + 0.5) = 12.
    const int x = int(std::floor(ux - (w - 1) / 2.0 + 0.5));
    const int y = int(std::floor(uy - (h - 1) / 2.0 + 0.5));
    if (!embaixo) {
        sprite(img, x, y, s, cor);
    } else {
        // The lower partner is placed from the upper pip's rounded spot and then mirrored. For a
        // heart at (35, 79), the mirror point is (35, 16), which gives (30, 12), so the pip is
        // drawn turned at (70 − 40, 95 − 21) = (30, 74), covering exactly the half-turn of the
        // pixels above.
        sprite(img, (W - 1) - (x + w - 1), (H - 1) - (y + h - 1), s, cor, true);
    }
}

// ---- suit shapes as outlines, for the ace, the backs and the buttons (box 100 x 100) ----

QPainterPath formaNaipe(char naipe)
{
    QPainterPath p;
    // Each part is united into the outline. The first part simply replaces the empty path.
    auto soma = [&p](const QPainterPath &parte) { p = p.isEmpty() ? parte : p.united(parte); };
    auto elipse = [&soma](QPointF centro, double r) {
        QPainterPath e;
        e.addEllipse(centro, r, r);
        soma(e);
    };
    auto poligono = [&soma](const QPolygonF &pol) {
        QPainterPath e;
        e.addPolygon(pol);
        e.closeSubpath();
        soma(e);
    };
    switch (naipe) {
    case 'H':
        elipse(QPointF(27, 30), 25);
        elipse(QPointF(73, 30), 25);
        poligono(QPolygonF({ { 3.5, 38 }, { 50, 98 }, { 96.5, 38 }, { 50, 24 } }));
        break;
    case 'D': {
        QPainterPath d;
        d.moveTo(50, 0);
        d.quadTo(66, 30, 88, 50);
        d.quadTo(66, 70, 50, 100);
        d.quadTo(34, 70, 12, 50);
        d.quadTo(34, 30, 50, 0);
        soma(d);
        break;
    }
    case 'S':
        elipse(QPointF(28, 58), 22);
        elipse(QPointF(72, 58), 22);
        poligono(QPolygonF({ { 7, 52 }, { 50, 0 }, { 93, 52 }, { 50, 70 } }));
        poligono(QPolygonF({ { 50, 62 }, { 56, 84 }, { 68, 99 }, { 32, 99 }, { 44, 84 } }));
        break;
    default:
        elipse(QPointF(50, 26), 22);
        elipse(QPointF(26, 60), 22);
        elipse(QPointF(74, 60), 22);
        poligono(QPolygonF({ { 40, 30 }, { 60, 30 }, { 60, 70 }, { 40, 70 } }));
        poligono(QPolygonF({ { 50, 56 }, { 56, 84 }, { 68, 99 }, { 32, 99 }, { 44, 84 } }));
        break;
    }
    return p;
}

void preencheNaipe(QPainter &p, char naipe, const QRectF &caixa, QColor cor)
{
    // save and restore keep the caller's transform, pen and brush. The scale maps the 100-unit box
    // onto caixa.
    p.save();
    p.translate(caixa.topLeft());
    p.scale(caixa.width() / 100.0, caixa.height() / 100.0);
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    p.drawPath(formaNaipe(naipe));
    p.restore();
}

QRgb corNaipe(char naipe)
{
    return (naipe == 'H' || naipe == 'D') ? c(Vermelho) : c(Preto);
}

QString textoValor(int valor)
{
    // Values 11 to 14 become J, Q, K and A; every other value prints as its number.
    switch (valor) {
    case 11: return QStringLiteral("J");
    case 12: return QStringLiteral("Q");
    case 13: return QStringLiteral("K");
    case 14: return QStringLiteral("A");
    default: return QString::number(valor);
    }
}

// Copies the rectangle onto its half-turn about the card centre, so (1, 2) lands on (69, 93).
void copiaMeiaVolta(QImage &img, const QRect &r)
{
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            img.setPixel(W - 1 - x, H - 1 - y, img.pixel(x, y));
}

void desenhaIndices(QImage &img, char naipe, int valor)
{
    const QString t = textoValor(valor);
    // wt is the drawn width of the index text, used to centre it on column 6.
    const int wt = fonte::larguraIndice(t);
    fonte::desenhaIndice(img, 6 - wt / 2 - (wt == 9 ? 0 : 0), 4, t, corNaipe(naipe));
    const Sprite &s = pipPequeno(naipe);
    sprite(img, 3, 13, s, corNaipe(naipe));
    // The whole corner block, x 1..11 and y 2..20, holding the index and the small pip, is
    // repeated upside down in the opposite corner.
    copiaMeiaVolta(img, QRect(1, 2, 11, 19));
}

// Where the pips of 2..10 go: three columns, four rows on the sides.
QVector<QPointF> posicoesPips(int valor)
{
    // Every position pairs with its half-turn: e + d = 70 = W − 1, and l1 + l4 = l2 + l3 = 95 = H
    // − 1. pipCentrado needs this to place the lower pips as mirrors of the upper ones.
    const double e = 22, m = 35, d = 48;
    const double l1 = 16, l2 = 37, l3 = 58, l4 = 79;
    const double meio = 47.5;
    // a = 31.75 and b = 63.25 also add up to 95, and so do a10 = 26.5 and b10 = 68.5. Values
    // outside 2..10 get no pips.
    const double a = (l1 + meio) / 2, b = (meio + l4) / 2;   // 7, 8
    const double a10 = (l1 + l2) / 2, b10 = (l3 + l4) / 2;   // 10
    switch (valor) {
    case 2: return { { m, l1 }, { m, l4 } };
    case 3: return { { m, l1 }, { m, meio }, { m, l4 } };
    case 4: return { { e, l1 }, { d, l1 }, { e, l4 }, { d, l4 } };
    case 5: return { { e, l1 }, { d, l1 }, { m, meio }, { e, l4 }, { d, l4 } };
    case 6: return { { e, l1 }, { d, l1 }, { e, meio }, { d, meio }, { e, l4 }, { d, l4 } };
    case 7: return { { e, l1 }, { d, l1 }, { m, a }, { e, meio }, { d, meio }, { e, l4 }, { d, l4 } };
    case 8:
        return { { e, l1 }, { d, l1 }, { m, a }, { e, meio }, { d, meio }, { m, b }, { e, l4 },
                 { d, l4 } };
    case 9:
        return { { e, l1 }, { d, l1 }, { e, l2 }, { d, l2 }, { m, meio }, { e, l3 }, { d, l3 },
                 { e, l4 }, { d, l4 } };
    case 10:
        return { { e, l1 }, { d, l1 }, { m, a10 }, { e, l2 }, { d, l2 }, { e, l3 }, { d, l3 },
                 { m, b10 }, { e, l4 }, { d, l4 } };
    default: return {};
    }
}

void desenhaAs(QImage &img, char naipe)
{
    QPainter p(&img);
    // The box is centred on (35.5, 48); spades get a 39-pixel box and the other suits 33.
    const double lado = naipe == 'S' ? 39 : 33;
    const QRectF caixa(35.5 - lado / 2, 48 - lado / 2, lado, lado);
    if (naipe == 'S') {
        // The ace of spades carries the deck's ornament: a gold ring behind the big pip.
        p.setPen(QPen(QColor(c(Ouro)), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(10.5, 23, 50, 50));
        p.setPen(QPen(QColor(c(OuroEscuro)), 1));
        p.drawEllipse(QRectF(8.5, 21, 54, 54));
    }
    preencheNaipe(p, naipe, caixa, QColor(corNaipe(naipe)));
    if (naipe == 'S') {
        p.setPen(QPen(QColor(c(Branco)), 1));
        // The white line is drawn after the fill so that it shows on top of the black spade.
        p.drawLine(QPointF(35.5, 35), QPointF(35.5, 49));
    }
}

// The robe colour, the darker sleeve colour and the trim colour of one suit's court figures.
struct Trajes {
    Cor principal, escuro, detalhe;
};

Trajes trajes(char naipe)
{
    switch (naipe) {
    case 'C': return { Verde, VerdeEscuro, Ouro };
    case 'D': return { Roxo, AzulEscuro, Ouro };
    case 'H': return { Vermelho, VermelhoEscuro, Ouro };
    // Spades, and any letter not listed above, get blue.
    default: return { Azul, AzulEscuro, Ouro };
    }
}

QPolygon poligono(std::initializer_list<QPoint> pts) { return QPolygon(QVector<QPoint>(pts)); }

// Upper half of a court figure, inside the panel x 14..56, y 8..47; the lower half is its
// half-turn, as on a printed court card.
void desenhaFigura(QImage &img, char naipe, int valor)
{
    const Trajes t = trajes(naipe);
    QPainter p(&img);
    // With antialiasing off, edges stay in pure palette colours and are not blended into colours
    // that paraPaleta would have to snap.
    p.setRenderHint(QPainter::Antialiasing, false);
    auto caneta = [&](Cor cor) { p.setPen(QColor(c(cor))); };
    auto semCaneta = [&] { p.setPen(Qt::NoPen); };
    auto pincel = [&](Cor cor) { p.setBrush(QColor(c(cor))); };
    const bool rei = valor == 13, dama = valor == 12;

    // Hair behind the head and shoulders.
    if (dama) {
        // The hair is drawn before the robe and head so that both cover it, leaving only the sides
        // showing.
        caneta(Preto);
        pincel(OuroEscuro);
        p.drawPolygon(poligono({ { 28, 15 }, { 42, 15 }, { 44, 33 }, { 40, 31 }, { 30, 31 }, { 26, 33 } }));
    }

    // Robe with darker sleeves.
    caneta(Preto);
    pincel(t.principal);
    p.drawPolygon(poligono({ { 20, 47 }, { 21, 35 }, { 25, 31 }, { 30, 29 }, { 40, 29 }, { 45, 31 }, { 49, 35 }, { 50, 47 } }));
    pincel(t.escuro);
    p.drawPolygon(poligono({ { 20, 47 }, { 21, 35 }, { 25, 31 }, { 27, 31 }, { 27, 47 } }));
    p.drawPolygon(poligono({ { 50, 47 }, { 49, 35 }, { 45, 31 }, { 43, 31 }, { 43, 47 } }));
    // Cuffs, the front band and its buttons.
    semCaneta();
    pincel(t.detalhe);
    p.drawRect(21, 42, 6, 2);
    p.drawRect(44, 42, 6, 2);
    caneta(Preto);
    p.drawRect(33, 33, 4, 14);
    for (int y = 35; y < 47; y += 4)
        pinta(img, 35, y, c(OuroEscuro));
    // Hands.
    caneta(Preto);
    pincel(Pele);
    p.drawEllipse(QRect(23, 38, 4, 4));
    p.drawEllipse(QRect(44, 37, 4, 4));

    // Collar.
    if (rei) {
        // Ermine.
        caneta(Preto);
        pincel(Branco);
        p.drawPolygon(poligono({ { 26, 30 }, { 44, 30 }, { 41, 34 }, { 29, 34 } }));
        for (int x = 29; x <= 41; x += 3)
            pinta(img, x, 32, c(Preto));
    } else if (dama) {
        caneta(Preto);
        pincel(t.detalhe);
        p.drawPolygon(poligono({ { 29, 29 }, { 41, 29 }, { 38, 33 }, { 35, 34 }, { 32, 33 } }));
        for (int x = 31; x <= 39; x += 2)
            pinta(img, x, 30, c(Vermelho));
    } else {
        caneta(Preto);
        pincel(Branco);
        p.drawPolygon(poligono({ { 28, 29 }, { 42, 29 }, { 38, 33 }, { 35, 32 }, { 32, 33 } }));
    }

    // Head.
    caneta(Preto);
    pincel(Pele);
    // The face features are drawn after the robe and collar, and the beard comes later still, so
    // each layer sits over the one before it.
    p.drawEllipse(QRect(29, 14, 12, 14));
    pinta(img, 32, 19, c(Preto));
    pinta(img, 33, 19, c(AzulEscuro));
    pinta(img, 37, 19, c(AzulEscuro));
    pinta(img, 38, 19, c(Preto));
    pinta(img, 35, 21, c(OuroEscuro));
    pinta(img, 35, 22, c(OuroEscuro));
    for (int x = 34; x <= 36; ++x)
        pinta(img, x, 25, c(Vermelho));

    if (rei) {
        // King: beard and moustache, pointed crown with jewels, a sceptre.
        caneta(Preto);
        pincel(Cinza);
        p.drawPolygon(poligono({ { 30, 23 }, { 40, 23 }, { 40, 26 }, { 38, 30 }, { 35, 32 }, { 32, 30 }, { 30, 26 } }));
        for (int x = 33; x <= 37; ++x)
            pinta(img, x, 23, c(CinzaEscuro));
        for (int x = 34; x <= 36; ++x)
            pinta(img, x, 25, c(VermelhoEscuro));
        caneta(OuroEscuro);
        pincel(Ouro);
        p.drawPolygon(poligono({ { 28, 16 }, { 28, 10 }, { 31, 13 }, { 35, 9 }, { 39, 13 }, { 42, 10 }, { 42, 16 } }));
        semCaneta();
        pincel(t.principal);
        p.drawRect(30, 14, 11, 2);
        pinta(img, 35, 12, c(Vermelho));
        pinta(img, 31, 15, c(Branco));
        pinta(img, 35, 15, c(Branco));
        pinta(img, 39, 15, c(Branco));
        caneta(Preto);
        pincel(OuroEscuro);
        p.drawRect(46, 16, 1, 31);
        caneta(OuroEscuro);
        pincel(Ouro);
        p.drawEllipse(QRect(44, 11, 5, 5));
        pinta(img, 46, 10, c(OuroEscuro));
    } else if (dama) {
        // Queen: tiara, long hair, necklace, a rose.
        caneta(OuroEscuro);
        pincel(Ouro);
        p.drawRect(29, 13, 12, 2);
        p.drawEllipse(QRect(33, 9, 4, 4));
        pinta(img, 35, 11, c(Vermelho));
        pinta(img, 29, 12, c(Ouro));
        pinta(img, 41, 12, c(Ouro));
        caneta(VerdeEscuro);
        p.drawLine(46, 38, 48, 24);
        pinta(img, 48, 31, c(Verde));
        pinta(img, 49, 30, c(Verde));
        pinta(img, 46, 29, c(Verde));
        caneta(VermelhoEscuro);
        pincel(Vermelho);
        p.drawEllipse(QRect(45, 18, 6, 6));
        pinta(img, 48, 21, c(VermelhoEscuro));
        pinta(img, 47, 20, c(Ouro));
    } else {
        // Jack: short hair under a feathered cap, a halberd.
        caneta(Preto);
        pincel(OuroEscuro);
        p.drawRect(29, 16, 1, 6);
        p.drawRect(40, 16, 1, 6);
        pincel(t.principal);
        p.drawPolygon(poligono({ { 27, 16 }, { 29, 11 }, { 35, 9 }, { 41, 11 }, { 43, 16 } }));
        pincel(t.detalhe);
        p.drawRect(27, 15, 16, 2);
        // The feather takes gold on a red cap and red on any other cap, so it never matches the
        // cap.
        caneta(t.principal == Vermelho ? Ouro : Vermelho);
        p.drawLine(40, 12, 44, 10);
        p.drawLine(41, 13, 45, 11);
        caneta(Preto);
        pincel(OuroEscuro);
        p.drawRect(48, 14, 1, 33);
        pincel(CinzaClaro);
        p.drawPolygon(poligono({ { 48, 15 }, { 48, 11 }, { 50, 12 }, { 53, 14 }, { 53, 20 }, { 50, 17 } }));
        p.drawPolygon(poligono({ { 48, 12 }, { 47, 10 }, { 48, 9 }, { 49, 10 }, { 49, 12 } }));
    }
}

void desenhaCorte(QImage &img, char naipe, int valor)
{
    const Trajes t = trajes(naipe);
    // The panel is drawn before the figure, the corner letter and the pip, which all go on top of
    // it.
    const QRect painel(13, 7, 45, 82);   // x 13..57, y 7..88
    {
        QPainter p(&img);
        p.setPen(QColor(c(Preto)));
        p.setBrush(QColor(c(Branco)));
        p.drawRect(painel.adjusted(0, 0, -1, -1));
        p.setPen(QColor(c(t.principal)));
        p.setBrush(Qt::NoBrush);
        p.drawRect(painel.adjusted(1, 1, -2, -2));
    }
    desenhaFigura(img, naipe, valor);
    const QString letra = textoValor(valor);
    fonte::desenhaIndice(img, 16, 10, letra, corNaipe(naipe), 2);
    sprite(img, 17, 26, pipPequeno(naipe), corNaipe(naipe));
    // Divider in the middle of the panel, then the lower half as the half-turn of the upper.
    for (int x = 15; x <= 55; ++x)
        img.setPixel(x, 47, c(t.principal));
    // The copied block x 14..56, y 9..47 includes the divider at row 47. It lands on rows 48..86,
    // so the divider becomes a two-pixel band across rows 47 and 48.
    copiaMeiaVolta(img, QRect(14, 9, 43, 39));
}

// ---- backs ----

constexpr int BX0 = 3, BY0 = 3, BX1 = W - 4, BY1 = H - 4;   // area inside the white margin

QImage versoStandard()
{
    QImage img = cartaoVazio(c(Branco));
    for (int y = BY0; y <= BY1; ++y)
        for (int x = BX0; x <= BX1; ++x) {
            QRgb cor = c(Vermelho);
            const bool borda = x == BX0 || x == BX1 || y == BY0 || y == BY1;
            const bool filete = x == BX0 + 2 || x == BX1 - 2 || y == BY0 + 2 || y == BY1 - 2;
            // u and v are the two diagonal coordinates. Cells where either one is a multiple of 6
            // form the white lattice, and cells where both leave a remainder of 3 get a blue dot.
            // Adding 600 keeps v positive: x − y gets as low as −89, and % on a negative value
            // would give negative remainders.
            const int u = (x - BX0) + (y - BY0);
            const int v = (x - BX0) - (y - BY0) + 600;
            // The tests run in order, so the dark outer line, then the red line, then the white
            // fillet each win over the lattice.
            if (borda)
                cor = c(VermelhoEscuro);
            else if (x == BX0 + 1 || x == BX1 - 1 || y == BY0 + 1 || y == BY1 - 1)
                cor = c(Vermelho);
            else if (filete)
                cor = c(Branco);
            else if (u % 6 == 0 || v % 6 == 0)
                cor = c(Branco);
            else if (u % 6 == 3 && v % 6 == 3)
                cor = c(AzulEscuro);
            pinta(img, x, y, cor);
        }
    // Central medallion.
    QPainter p(&img);
    p.setPen(QColor(c(AzulEscuro)));
    p.setBrush(QColor(c(Branco)));
    p.drawEllipse(QRect(21, 30, 28, 35));
    p.setPen(QColor(c(Vermelho)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(23, 32, 24, 31));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(c(Azul)));
    p.drawEllipse(QRect(32, 35, 6, 10));
    p.drawEllipse(QRect(32, 50, 6, 10));
    p.drawEllipse(QRect(26, 44, 8, 7));
    p.drawEllipse(QRect(36, 44, 8, 7));
    p.setBrush(QColor(c(Vermelho)));
    p.drawEllipse(QRect(33, 45, 4, 5));
    return img;
}

QImage versoEgypt()
{
    QImage img = cartaoVazio(c(Branco));
    QPainter p(&img);
    const QRect area(BX0, BY0, BX1 - BX0 + 1, BY1 - BY0 + 1);
    p.fillRect(area, QColor(c(AzulEscuro)));
    const QRect ceu = area.adjusted(3, 3, -3, -3);
    p.fillRect(ceu, QColor(c(AzulClaro)));
    // The clip keeps the sun's rays and the pyramids inside the sky rectangle.
    p.setClipRect(ceu);
    // Sun with rays.
    p.setPen(QColor(c(Ouro)));
    const QPointF sol(49, 22);
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        p.drawLine(sol + QPointF(9 * std::cos(a), 9 * std::sin(a)),
                   sol + QPointF(13 * std::cos(a), 13 * std::sin(a)));
    }
    p.setPen(QColor(c(OuroEscuro)));
    p.setBrush(QColor(c(Ouro)));
    p.drawEllipse(sol, 7, 7);
    // Sand.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(c(Ouro)));
    p.drawRect(QRect(ceu.left(), 62, ceu.width(), ceu.bottom() - 62 + 1));
    // Pyramids: lit face gold, shaded face brown.
    auto piramide = [&](int topoX, int topoY, int meia, int base) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(c(Ouro)));
        p.drawPolygon(poligono({ { topoX, topoY }, { topoX - meia, base }, { topoX, base } }));
        p.setBrush(QColor(c(OuroEscuro)));
        p.drawPolygon(poligono({ { topoX, topoY }, { topoX + meia, base }, { topoX, base } }));
        p.setPen(QColor(c(Preto)));
        p.drawLine(topoX, topoY, topoX - meia, base);
        p.drawLine(topoX, topoY, topoX + meia, base);
        // Courses of stone on the lit face.
        p.setPen(QColor(c(OuroEscuro)));
        for (int y = topoY + 5; y < base; y += 5) {
            // Each course of stone stops at the slanted edge. For piramide(54, 46, 14, 66), the
            // course at y 51 has dx = 5·14/20 = 3, so it runs from x 52 to 53.
            const int dx = (y - topoY) * meia / (base - topoY);
            p.drawLine(topoX - dx + 1, y, topoX - 1, y);
        }
    };
    piramide(54, 46, 14, 66);
    piramide(27, 30, 22, 68);
    // The river and the dunes.
    p.end();
    for (int x = ceu.left(); x <= ceu.right(); ++x)
        pinta(img, x, 74 + int(std::lround(1.2 * std::sin(x / 5.0))), c(OuroEscuro));
    for (int y = 80; y <= 84; ++y)
        for (int x = ceu.left(); x <= ceu.right(); ++x)
            pinta(img, x, y + int(std::lround(std::sin((x + 2 * y) / 4.0))), c(Azul));
    for (int x = ceu.left() + 2; x <= ceu.right(); x += 6)
        pinta(img, x, 82, c(AzulClaro));
    // A meander of gold on the blue frame.
    for (int x = BX0; x <= BX1; ++x)
        for (int y : { BY0 + 1, BY1 - 1 })
            if ((x / 2) % 2 == 0)
                pinta(img, x, y, c(Ouro));
    // A pixel is gold when (position / 2) is even, which gives two gold pixels, then two blue,
    // around the frame.
    for (int y = BY0; y <= BY1; ++y)
        for (int x : { BX0 + 1, BX1 - 1 })
            if ((y / 2) % 2 == 0)
                pinta(img, x, y, c(Ouro));
    return img;
}

QImage versoSuits()
{
    QImage img = cartaoVazio(c(Branco));
    for (int y = BY0; y <= BY1; ++y)
        for (int x = BX0; x <= BX1; ++x) {
            // d is the distance to the nearest side of the pattern area. Distances 0 and 1 are
            // dark blue, 2 is gold, 3 is dark blue and everything inside is white.
            const int d = qMin(qMin(x - BX0, BX1 - x), qMin(y - BY0, BY1 - y));
            pinta(img, x, y, d < 2 ? c(AzulEscuro) : d == 2 ? c(Ouro) : d == 3 ? c(AzulEscuro) : c(Branco));
        }
    const char naipes[4] = { 'S', 'H', 'C', 'D' };
    // Eight rows, alternately four and three pips, centred on the card.
    for (int linha = 0; linha < 8; ++linha) {
        const bool par = linha % 2 == 0;
        for (int col = 0; col < (par ? 4 : 3); ++col) {
            // The suit index moves by two per column and by one per row, so the suits shift from
            // row to row. The four-pip rows start at x 11 and the three-pip rows at x 18, and both
            // spans are centred on x 35.
            const char n = naipes[(col * 2 + linha) % 4];
            sprite(img, (par ? 11 : 18) + 14 * col, 10 + 10 * linha, pipPequeno(n), corNaipe(n));
        }
    }
    return img;
}

QImage versoCrystals()
{
    QImage img = cartaoVazio(c(Branco));
    QPainter p(&img);
    const QRect area(BX0, BY0, BX1 - BX0 + 1, BY1 - BY0 + 1);
    p.fillRect(area, QColor(c(AzulClaro)));
    p.fillRect(area.adjusted(1, 1, -1, -1), QColor(c(AzulEscuro)));
    p.setClipRect(area.adjusted(2, 2, -2, -2));
    const int mx = 7, my = 10;   // half the spacing of the crystals
    int linha = 0;
    // The loops start before and end past the pattern area, so crystals cut by the clip still fill
    // the edges. Odd rows are offset by half a step.
    for (int cy = BY0 + 2; cy <= BY1 + my; cy += my, ++linha) {
        const int desloc = (linha % 2) ? mx : 0;
        for (int cx = BX0 + 2 - mx + desloc; cx <= BX1 + mx; cx += 2 * mx) {
            const QPoint topo(cx, cy - my + 2), dir(cx + mx - 2, cy), base(cx, cy + my - 2),
                esq(cx - mx + 2, cy), centro(cx, cy);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(c(AzulClaro)));
            p.drawPolygon(poligono({ topo, esq, centro }));
            p.setBrush(QColor(c(Branco)));
            p.drawPolygon(poligono({ topo, dir, centro }));
            p.setBrush(QColor(c(Azul)));
            p.drawPolygon(poligono({ esq, base, centro }));
            p.setBrush(QColor(c(Roxo)));
            p.drawPolygon(poligono({ dir, base, centro }));
            // The table facet.
            p.setBrush(QColor(c(AzulClaro)));
            p.drawPolygon(poligono({ { cx, cy - 3 }, { cx + 2, cy }, { cx, cy + 3 }, { cx - 2, cy } }));
            pinta(img, cx, cy - 1, c(Branco));
        }
    }
    return img;
}

// ---- table and buttons (true colour) ----

// Small deterministic generator, so the texture is the same on every machine and every run.
struct Ruido {
    quint32 s;
    // A xorshift step. A seed of zero would stay zero for ever.
    quint32 proximo()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    // Returns a value in 0..n−1 by taking the remainder.
    int faixa(int n) { return int(proximo() % quint32(n)); }
};

void desenhaCartaMini(QPainter &p, const QRectF &r, bool costas, char naipe = 'H')
{
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(costas ? QColor(200, 30, 30) : QColor(255, 255, 255));
    p.drawRoundedRect(r, 1.5, 1.5);
    if (costas) {
        p.setPen(QPen(QColor(255, 255, 255), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 1, 1);
    } else {
        // A face-up mini card carries a single pip, half its smaller side.
        const double l = qMin(r.width(), r.height()) * 0.5;
        preencheNaipe(p, naipe, QRectF(r.center().x() - l / 2, r.center().y() - l / 2, l, l),
                      naipe == 'H' || naipe == 'D' ? QColor(210, 0, 0) : QColor(0, 0, 0));
    }
}

// One card of an icon: rounded white card, a big pip in the middle and, when it is large enough,
// an "A" and a small pip in two corners.
void desenhaCartaIcone(QPainter &p, const QRectF &r, char naipe, bool pipDoMeio = true)
{
    const QColor cor = naipe == 'H' || naipe == 'D' ? QColor(208, 0, 0) : QColor(16, 16, 16);
    // The border and corner radius grow with the card's width, with a floor of one pixel.
    const double borda = qMax(1.0, r.width() / 40.0);
    const double raio = qMax(1.0, r.width() * 0.09);
    p.setPen(QPen(QColor(32, 32, 32), borda));
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(r, raio, raio);

    // Cards narrower than 24 pixels get a bigger middle pip and no corner indices.
    const double l = r.width() * (r.width() >= 24 ? 0.56 : 0.74);
    if (pipDoMeio)
        preencheNaipe(p, naipe, QRectF(r.center().x() - l / 2, r.center().y() - l / 2, l, l), cor);
    if (r.width() < 24)
        return;

    // The index: a letter A as a path, so it scales without a font; the other corner is the
    // same turned half way round.
    const double a = r.width() * 0.16;
    QPainterPath letra;
    letra.moveTo(0, a * 1.25);
    letra.lineTo(a * 0.4, 0);
    letra.lineTo(a * 0.6, 0);
    letra.lineTo(a, a * 1.25);
    letra.lineTo(a * 0.78, a * 1.25);
    letra.lineTo(a * 0.66, a * 0.88);
    letra.lineTo(a * 0.34, a * 0.88);
    letra.lineTo(a * 0.22, a * 1.25);
    letra.closeSubpath();
    QPainterPath furo;
    furo.moveTo(a * 0.40, a * 0.68);
    furo.lineTo(a * 0.5, a * 0.30);
    furo.lineTo(a * 0.60, a * 0.68);
    furo.closeSubpath();
    // The triangle subtracted from the letter forms the counter of the A.
    letra = letra.subtracted(furo);
    for (int canto = 0; canto < 2; ++canto) {
        p.save();
        p.translate(r.center());
        p.rotate(180.0 * canto);
        // The second pass is turned 180° about the card's centre, so the same translation to the
        // top-left inset, 8% of the width, puts the index in the opposite corner.
        p.translate(-r.width() / 2 + r.width() * 0.08, -r.height() / 2 + r.width() * 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(cor);
        p.drawPath(letra);
        preencheNaipe(p, naipe, QRectF(0, a * 1.4, a, a), cor);
        p.restore();
    }
}

QColor fundoBotao() { return QColor(212, 208, 200); }

QImage botaoAnt()
{
    QImage img(58, 31, QImage::Format_RGB32);
    img.fill(fundoBotao());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Pile of cards, seen from the side.
    for (int i = 0; i < 3; ++i)
        desenhaCartaMini(p, QRectF(3.5 + 2.5 * i, 17.5 - 1.5 * i, 15, 11), true);
    // The eye above it.
    QPainterPath olho;
    olho.moveTo(2.5, 7.5);
    olho.quadTo(14, -3, 25.5, 7.5);
    olho.quadTo(14, 18, 2.5, 7.5);
    p.setPen(QPen(QColor(0, 0, 0), 1.2));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(olho);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 90, 200));
    p.drawEllipse(QPointF(14, 7.5), 4, 4);
    p.setBrush(QColor(0, 0, 0));
    p.drawEllipse(QPointF(14, 7.5), 1.8, 1.8);
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QPointF(15.2, 6.3), 0.8, 0.8);
    // A fan of cards.
    const char naipes[4] = { 'S', 'H', 'C', 'D' };
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(43, 29);
        // The four cards fan out at −36°, −12°, 12° and 36° around the pivot (43, 29).
        p.rotate(-36 + i * 24);
        desenhaCartaMini(p, QRectF(-6.5, -24, 13, 18), false, naipes[i]);
        p.restore();
    }
    return img;
}

QImage botaoDist()
{
    QImage img(58, 31, QImage::Format_RGB32);
    img.fill(fundoBotao());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centro(29, 15.5);
    const QPointF destinos[4] = { { 7, 6 }, { 51, 6 }, { 7, 24 }, { 51, 24 } };
    // Motion trails from the deck to each place.
    p.setPen(QPen(QColor(0, 110, 40), 1.4, Qt::DotLine));
    for (const QPointF &d : destinos)
        p.drawLine(centro, centro + (d - centro) * 0.72);
    for (int i = 0; i < 4; ++i) {
        p.save();
        p.translate(destinos[i]);
        p.rotate(i % 2 == 0 ? -18 : 18);
        desenhaCartaMini(p, QRectF(-5, -6.5, 10, 13), true);
        p.restore();
    }
    for (int i = 0; i < 3; ++i)
        desenhaCartaMini(p, QRectF(23.5 + i, 8.5 - i, 11, 15), true);
    return img;
}

QImage botaoTomada(bool conecta)
{
    QImage img(23, 16, QImage::Format_RGB32);
    img.fill(fundoBotao());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor corpo = conecta ? QColor(20, 160, 40) : QColor(210, 20, 20);
    const QColor escuro = conecta ? QColor(0, 90, 20) : QColor(120, 0, 0);
    // When connected, the prongs reach x 14..18, into the socket at 16.5. Pulled out, they end at
    // x 13, short of it.
    const double x = conecta ? 6 : 1;   // the plug sits in the socket or is pulled out
    // Socket on the right.
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(120, 120, 120));
    p.drawRoundedRect(QRectF(16.5, 2.5, 5, 11), 1.5, 1.5);
    // Cable.
    p.setPen(QPen(escuro, 2));
    p.drawLine(QPointF(0, 8), QPointF(x + 1, 8));
    // Prongs.
    p.setPen(QPen(QColor(150, 150, 150), 1.4));
    p.drawLine(QPointF(x + 8, 5.5), QPointF(x + 12, 5.5));
    p.drawLine(QPointF(x + 8, 10.5), QPointF(x + 12, 10.5));
    // Body.
    p.setPen(QPen(escuro, 1));
    p.setBrush(corpo);
    p.drawRoundedRect(QRectF(x + 0.5, 3.5, 8, 9), 2, 2);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawLine(QPointF(x + 2.5, 5), QPointF(x + 2.5, 10));
    if (!conecta) {
        // A break between plug and socket.
        p.setPen(QPen(QColor(210, 20, 20), 1.2));
        p.drawLine(QPointF(14, 1.5), QPointF(15.5, 4));
        p.drawLine(QPointF(14, 14.5), QPointF(15.5, 12));
    }
    return img;
}

} // namespace

QVector<QRgb> paleta()
{
    // Returns the same table the drawing used, so indices written by paraPaleta refer to these
    // colours.
    return QVector<QRgb>(std::begin(cores), std::end(cores));
}

QImage face(char naipe, int valor)
{
    QImage img = cartaoVazio(c(Branco));
    // The indices go on first. The ace, court or pip drawing never reaches the corner blocks they
    // occupy.
    desenhaIndices(img, naipe, valor);
    if (valor == 14) {
        desenhaAs(img, naipe);
    } else if (valor >= 11) {
        desenhaCorte(img, naipe, valor);
    } else {
        for (const QPointF &pt : posicoesPips(valor))
            pipCentrado(img, naipe, pt.x(), pt.y(), corNaipe(naipe));
    }
    return paraPaleta(img);
}

QImage verso(const QString &nome)
{
    if (nome == QLatin1String("EGYPT"))
        return paraPaleta(versoEgypt());
    if (nome == QLatin1String("SUITS"))
        return paraPaleta(versoSuits());
    if (nome == QLatin1String("CRYSTALS"))
        return paraPaleta(versoCrystals());
    // Any name other than the three above gets the standard back.
    return paraPaleta(versoStandard());
}

QImage mesa()
{
    const int w = 541, h = 420;
    QImage img(w, h, QImage::Format_RGB32);
    // Fixed seed. The grid takes its random values first, then each pixel takes one grain in row
    // order, so changing that order changes the texture.
    Ruido r{ 0x5eedcafe };
    // Coarse grid of values, bilinearly spread: the cloudy look of worn felt.
    const int passo = 24;
    // Two extra cells per side keep ix + 1 and iy + 1 inside the grid. For example, 541 / 24 + 2 =
    // 24 columns, and the largest ix is 540 / 24 = 22.
    const int gw = w / passo + 2, gh = h / passo + 2;
    QVector<int> grade(gw * gh);
    for (int &v : grade)
        v = r.faixa(21) - 10;
    const QPointF centro(181, 266);
    const double rx = 192, ry = 160;
    for (int y = 0; y < h; ++y) {
        QRgb *linha = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double gx = double(x) / passo, gy = double(y) / passo;
            const int ix = int(gx), iy = int(gy);
            const double fx = gx - ix, fy = gy - iy;
            // Bilinear mix of the four surrounding grid values, each between −10 and 10, weighted
            // by how close the pixel is to each one.
            const double nuvem = grade[iy * gw + ix] * (1 - fx) * (1 - fy)
                + grade[iy * gw + ix + 1] * fx * (1 - fy) + grade[(iy + 1) * gw + ix] * (1 - fx) * fy
                + grade[(iy + 1) * gw + ix + 1] * fx * fy;
            const int grao = r.faixa(17) - 8;
            double vr = 12, vg = 72, vb = 34;
            const double dx = (x - centro.x()) / rx, dy = (y - centro.y()) / ry;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Inside the playing area the felt is darker; a raised rim and its shadow ring it.
            // Distances are in pixels along the radius, blended over one pixel so the rim is smooth.
            const double px = (d - 1.0) * std::min(rx, ry);
            auto passo01 = [](double v) { return qBound(0.0, v + 0.5, 1.0); };
            // Brightness rises from 0.6 inside the ellipse to 1.0 outside. Around the rim it
            // blends towards 1.45: at px = 0 the step is 0.5 and the rim weight is 0.5, so fator =
            // 0.4 + 0.725 = 1.125.
            double fator = 0.6 + 0.4 * passo01(px);
            const double aro = passo01(px) * (1.0 - passo01(px - 3.0));
            fator = fator * (1.0 - aro) + 1.45 * aro;
            // Just outside the rim, a shadow ramps from 0.8 at 3 pixels back up to 1.0 at 10
            // pixels.
            if (px > 3.0 && px < 10.0)
                fator *= 0.8 + 0.2 * (px - 3.0) / 7.0;
            const double var = nuvem + grao;
            vr = (vr + var * 0.3) * fator;
            vg = (vg + var) * fator;
            vb = (vb + var * 0.6) * fator;
            linha[x] = qRgb(qBound(0, int(vr), 255), qBound(0, int(vg), 255), qBound(0, int(vb), 255));
        }
    }
    auto titulo = [&](const QString &texto, int centroX, int y) {
        const int tw = fonte::larguraTexto(texto);
        const int x = centroX - tw / 2;
        // The black copy, offset one pixel down and right, is drawn first as a shadow under the
        // gold text.
        fonte::desenhaTexto(img, x + 1, y + 1, texto, qRgb(0, 0, 0));
        fonte::desenhaTexto(img, x, y, texto, qRgb(236, 206, 96));
    };
    titulo(QStringLiteral("Hist\u00f3rico"), 394 + 67 / 2, 5);
    titulo(QStringLiteral("Trunfo"), 463 + 71 / 2, 6);
    return img;
}

QImage botao(const QString &nome)
{
    if (nome == QLatin1String("antBt"))
        return botaoAnt();
    if (nome == QLatin1String("distBt"))
        return botaoDist();
    // Only "conBt" gets the plugged-in picture; every other name, "termBt" included, gets the
    // pulled-out plug.
    return botaoTomada(nome == QLatin1String("conBt"));
}

QList<int> tamanhosDeIcone()
{
    return { 16, 22, 24, 32, 48, 64, 128, 256 };
}

QImage icone(int tamanho, bool servidor)
{
    const double s = tamanho;
    QImage img(tamanho, tamanho, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    double escala = 1.0;
    // The server icon puts the cards on a round felt and shrinks them to 72% so they fit inside
    // the rim.
    if (servidor) {
        // The felt of the table, lit from the top left, with a dark rim.
        const QRectF mesa(0.5, 0.5, s - 1, s - 1);
        QRadialGradient luz(mesa.center() - QPointF(s / 6, s / 6), s * 0.7);
        luz.setColorAt(0, QColor(40, 150, 70));
        luz.setColorAt(1, QColor(10, 80, 35));
        p.setPen(QPen(QColor(60, 36, 16), qMax(1.0, s / 20)));
        p.setBrush(luz);
        p.drawEllipse(mesa.adjusted(s / 40, s / 40, -s / 40, -s / 40));
        escala = 0.72;
    }
    if (tamanho < 32) {
        // Upright on whole pixels: a white card, a black edge and a big red heart.
        const int h = int(std::lround(s * escala));
        const int w = int(std::lround(h * 0.75));
        const QRectF r((tamanho - w) / 2 + 0.5, (tamanho - h) / 2 + 0.5, w - 1, h - 1);
        desenhaCartaIcone(p, r, 'H');
    } else {
        const double h = s * 0.78 * escala;
        const double w = h * 0.71;
        const QPointF centro(s / 2, s / 2);
        // The card behind shows only its corner, so its middle pip would peep out as a blot.
        const struct { char naipe; double dx, dy, giro; bool pip; } cartas[2] = {
            { 'S', -0.10, 0.02, -14, false },
            { 'H', 0.10, 0.0, 10, true },
        };
        // The spade is drawn first and sits behind the heart.
        for (const auto &c : cartas) {
            p.save();
            p.translate(centro + QPointF(c.dx * s * escala, c.dy * s * escala));
            p.rotate(c.giro);
            desenhaCartaIcone(p, QRectF(-w / 2, -h / 2, w, h), c.naipe, c.pip);
            p.restore();
        }
    }
    return img;
}

QList<Arquivo> arquivos()
{
    QList<Arquivo> lista;
    // The 52 faces are named like "C2.bmp" through "S14.bmp", in suit order C, D, H, S. Then come
    // the four backs and the four buttons, and the table JPEG goes last.
    for (char naipe : { 'C', 'D', 'H', 'S' })
        for (int v = 2; v <= 14; ++v)
            lista.append({ QString(QChar::fromLatin1(naipe)) + QString::number(v) + ".bmp",
                           bmp::indexado4(face(naipe, v), paleta()) });
    for (const char *nome : { "STANDARD", "EGYPT", "SUITS", "CRYSTALS" })
        lista.append({ QString::fromLatin1(nome) + ".bmp", bmp::indexado4(verso(QString::fromLatin1(nome)), paleta()) });
    for (const char *nome : { "antBt", "distBt", "conBt", "termBt" })
        lista.append({ QString::fromLatin1(nome) + ".bmp", bmp::rgb24(botao(QString::fromLatin1(nome))) });
    QByteArray jpeg;
    {
        // The inner scope ends the writer and the buffer before jpeg is added to the list.
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        QImageWriter w(&buf, "jpeg");
        w.setQuality(92);
        w.write(mesa());
    }
    lista.append({ QStringLiteral("mesa.jpg"), jpeg });
    return lista;
}

QImage folha(const QList<Arquivo> &lista, int escala)
{
    QHash<QString, QImage> img;
    for (const Arquivo &a : lista)
        img.insert(a.nome, QImage::fromData(a.bytes).convertToFormat(QImage::Format_RGB32));
    const int m = 6;
    // There are 13 columns of W plus the margin, and 5 card rows plus the 420-pixel table, which
    // makes a sheet of 1007 × 942.
    const int largura = m + 13 * (W + m);
    const int altura = m + 5 * (H + m) + 420 + m;
    QImage f(largura, altura, QImage::Format_RGB32);
    f.fill(QColor(48, 48, 48));
    QPainter p(&f);
    int y = m;
    for (char naipe : { 'C', 'D', 'H', 'S' }) {
        for (int v = 2; v <= 14; ++v)
            p.drawImage(m + (v - 2) * (W + m), y,
                        img.value(QString(QChar::fromLatin1(naipe)) + QString::number(v) + ".bmp"));
        y += H + m;
    }
    int x = m;
    for (const char *nome : { "STANDARD", "EGYPT", "SUITS", "CRYSTALS" }) {
        p.drawImage(x, y, img.value(QString::fromLatin1(nome) + ".bmp"));
        x += W + m;
    }
    // The backs as the trump card shows them, squeezed to 71 x 88.
    for (const char *nome : { "STANDARD", "EGYPT", "SUITS", "CRYSTALS" }) {
        p.drawImage(QRect(x, y, W, 88), img.value(QString::fromLatin1(nome) + ".bmp"));
        x += W + m;
    }
    for (const char *nome : { "antBt", "distBt", "conBt", "termBt" }) {
        const QImage b = img.value(QString::fromLatin1(nome) + ".bmp");
        p.drawImage(x, y, b);
        x += b.width() + m;
    }
    y += H + m;
    p.drawImage(m, y, img.value(QStringLiteral("mesa.jpg")));
    p.end();
    // Scale factors of 1 or less leave the sheet at its natural size.
    return escala > 1 ? f.scaled(f.size() * escala) : f;
}

} // namespace desenho
