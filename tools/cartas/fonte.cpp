/*
 * Draws text into a QImage from two tables of hand-drawn glyphs, each a list of row strings in
 * which 'X' marks a lit pixel. Each width function walks the same table as its drawing function
 * and takes the length of row 0 as the glyph's width, so a caller can measure a string before
 * placing it. Index glyphs are set one column apart and can be enlarged into square blocks.
 * Lettering is set two columns apart because every lit pixel also lights the one to its right. A
 * character absent from its table gives an empty glyph: nothing is drawn, but its gap is still
 * counted.
 */
#include "fonte.h"

#include <QHash>
#include <QStringList>

namespace fonte {

namespace {

using Glifo = QStringList;

// Built once on first use; "10" has no glyph of its own and is drawn as '1' followed by '0'.
const QHash<QChar, Glifo> &indices()
{
    static const QHash<QChar, Glifo> g = {
        { '0', { ".XXX.", "XX.XX", "XX.XX", "XX.XX", "XX.XX", "XX.XX", ".XXX." } },
        { '1', { ".XX", "XXX", ".XX", ".XX", ".XX", ".XX", ".XX" } },
        { '2', { ".XXX.", "XX.XX", "...XX", "..XX.", ".XX..", "XX...", "XXXXX" } },
        { '3', { "XXXX.", "...XX", "...XX", ".XXX.", "...XX", "...XX", "XXXX." } },
        { '4', { "...XX", "..XXX", ".X.XX", "X..XX", "XXXXX", "...XX", "...XX" } },
        { '5', { "XXXXX", "XX...", "XXXX.", "...XX", "...XX", "XX.XX", ".XXX." } },
        { '6', { ".XXX.", "XX...", "XX...", "XXXX.", "XX.XX", "XX.XX", ".XXX." } },
        { '7', { "XXXXX", "...XX", "..XX.", "..XX.", ".XX..", ".XX..", ".XX.." } },
        { '8', { ".XXX.", "XX.XX", "XX.XX", ".XXX.", "XX.XX", "XX.XX", ".XXX." } },
        { '9', { ".XXX.", "XX.XX", "XX.XX", ".XXXX", "...XX", "...XX", ".XXX." } },
        { 'J', { "..XXX", "...XX", "...XX", "...XX", "...XX", "XX.XX", ".XXX." } },
        { 'Q', { ".XXX.", "XX.XX", "XX.XX", "XX.XX", "XX.XX", ".XXX.", "...XX" } },
        { 'K', { "XX..X", "XX.XX", "XXXX.", "XXX..", "XXXX.", "XX.XX", "XX..X" } },
        { 'A', { ".XXX.", "XX.XX", "XX.XX", "XXXXX", "XX.XX", "XX.XX", "XX.XX" } },
    };
    return g;
}

// Seven rows: capitals fill rows 0..6, small letters rows 2..6, accents and dots sit in row 0.
const QHash<QChar, Glifo> &letras()
{
    static const QHash<QChar, Glifo> g = {
        { 'H', { "X...X", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X" } },
        { 'T', { "XXXXX", "..X..", "..X..", "..X..", "..X..", "..X..", "..X.." } },
        { 'i', { "X", ".", "X", "X", "X", "X", "X" } },
        { 's', { "....", "....", ".XXX", "X...", ".XX.", "...X", "XXX." } },
        { 't', { "...", ".X.", "XXX", ".X.", ".X.", ".X.", "..X" } },
        { QChar(0x00f3), { "..X.", ".X..", ".XX.", "X..X", "X..X", "X..X", ".XX." } },
        { 'o', { "....", "....", ".XX.", "X..X", "X..X", "X..X", ".XX." } },
        { 'r', { "...", "...", "X.X", "XX.", "X..", "X..", "X.." } },
        { 'c', { "...", "...", ".XX", "X..", "X..", "X..", ".XX" } },
        { 'u', { "....", "....", "X..X", "X..X", "X..X", "X..X", ".XXX" } },
        { 'n', { "....", "....", "XXX.", "X..X", "X..X", "X..X", "X..X" } },
        { 'f', { ".XX", "X..", "XXX", "X..", "X..", "X..", "X.." } },
        { ' ', { "..", "..", "..", "..", "..", "..", ".." } },
    };
    return g;
}

void pinta(QImage &img, int x, int y, QRgb cor)
{
    // Clips each pixel to the image, so text placed partly past an edge is cut off instead of
    // being written out of range.
    if (x >= 0 && y >= 0 && x < img.width() && y < img.height())
        img.setPixel(x, y, cor);
}

} // namespace

int larguraIndice(const QString &texto)
{
    int w = 0;
    for (QChar c : texto)
        w += indices().value(c).value(0).size() + 1;
    // Drops the gap after the last glyph: "10" gives (3+1)+(5+1)-1 = 9, and empty text gives 0.
    // The result is unscaled; drawn with escala it spans 9*escala pixels.
    return w > 0 ? w - 1 : 0;
}

void desenhaIndice(QImage &img, int x, int y, const QString &texto, QRgb cor, int escala)
{
    for (QChar c : texto) {
        const Glifo g = indices().value(c);
        for (int r = 0; r < g.size(); ++r)
            for (int k = 0; k < g[r].size(); ++k)
                if (g[r][k] == 'X')
                    for (int dy = 0; dy < escala; ++dy)
                        for (int dx = 0; dx < escala; ++dx)
                            pinta(img, x + k * escala + dx, y + r * escala + dy, cor);
        // Advances by the glyph width plus one gap column, all multiplied by escala, which matches
        // larguraIndice.
        x += (g.value(0).size() + 1) * escala;
    }
}

int larguraTexto(const QString &texto)
{
    int w = 0;
    for (QChar c : texto)
        w += letras().value(c).value(0).size() + 2;
    // Each glyph adds its width, the column the bold doubling spills into, and one gap, minus the
    // trailing gap: "Ti" gives (5+2)+(1+2)-1 = 9, covering columns 0 to 8.
    return w > 0 ? w - 1 : 0;
}

void desenhaTexto(QImage &img, int x, int y, const QString &texto, QRgb cor)
{
    for (QChar c : texto) {
        const Glifo g = letras().value(c);
        for (int r = 0; r < g.size(); ++r)
            for (int k = 0; k < g[r].size(); ++k)
                if (g[r][k] == 'X') {
                    pinta(img, x + k, y + r, cor);
                    pinta(img, x + k + 1, y + r, cor);   // doubled strokes make it bold
                }
        x += g.value(0).size() + 2;
    }
}

} // namespace fonte
