/*
 * Builds BMP file bytes by hand. cabecalhos writes the 14-byte file header and the 40-byte info
 * header, with poe16 and poe32 putting each field in little-endian order. indexado4 then appends a
 * 16-entry palette and packs two pixels per byte, while rgb24 writes three bytes per pixel. Both
 * pad every row to a multiple of 4 bytes and write the rows from the bottom of the image up, which
 * is what the positive height in the header declares.
 */
#include "bmp.h"

#include <QtEndian>

namespace bmp {

namespace {

void poe16(QByteArray &b, quint16 v)
{
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}

void poe32(QByteArray &b, quint32 v)
{
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

QByteArray cabecalhos(int largura, int altura, int bits, int cores, int bytesLinha)
{
    // Pixel data starts after both headers and the palette: 14 + 40 + 4·16 = 118 for indexado4,
    // and 54 for rgb24, which passes zero colours.
    const quint32 deslocamento = 14 + 40 + 4 * cores;
    const quint32 tamanhoImagem = quint32(bytesLinha) * quint32(altura);
    QByteArray b;
    b.append("BM", 2);
    poe32(b, deslocamento + tamanhoImagem);
    poe16(b, 0);
    poe16(b, 0);
    poe32(b, deslocamento);
    poe32(b, 40);
    poe32(b, quint32(largura));
    poe32(b, quint32(altura));   // positive: rows stored bottom-up
    poe16(b, 1);
    poe16(b, quint16(bits));
    poe32(b, 0);                 // no compression
    poe32(b, tamanhoImagem);
    poe32(b, 2835);              // 72 dpi
    poe32(b, 2835);
    poe32(b, quint32(cores));
    poe32(b, 0);
    return b;
}

} // namespace

QByteArray indexado4(const QImage &indices, const QVector<QRgb> &paleta)
{
    const int w = indices.width();
    const int h = indices.height();
    // Two pixels per byte, rounded up, then padded to 4 bytes: a 71-pixel row needs 36 bytes, and
    // 36 is already a multiple of 4.
    const int bytesLinha = ((w + 1) / 2 + 3) & ~3;
    QByteArray b = cabecalhos(w, h, 4, 16, bytesLinha);
    for (int i = 0; i < 16; ++i) {
        // Palette entries go out as blue, green, red and a zero byte. Entries missing from a short
        // palette are written as black.
        const QRgb c = i < paleta.size() ? paleta[i] : 0;
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray linha(bytesLinha, '\0');
        const uchar *px = indices.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // Only the low four bits of each index are kept. An even x fills the high nibble of
            // its byte and the next odd x fills the low one.
            const uchar v = px[x] & 0x0f;
            if (x % 2 == 0)
                linha[x / 2] = char(v << 4);
            else
                linha[x / 2] = char(uchar(linha[x / 2]) | v);
        }
        b.append(linha);
    }
    return b;
}

QByteArray rgb24(const QImage &imagem)
{
    // Converting to RGB32 lets each scanline be read as QRgb words, whatever format the caller
    // passed.
    const QImage img = imagem.convertToFormat(QImage::Format_RGB32);
    const int w = img.width();
    const int h = img.height();
    // Three bytes per pixel, padded: 71 pixels need 213 bytes, rounded up to 216.
    const int bytesLinha = (w * 3 + 3) & ~3;
    QByteArray b = cabecalhos(w, h, 24, 0, bytesLinha);
    for (int y = h - 1; y >= 0; --y) {
        QByteArray linha(bytesLinha, '\0');
        const QRgb *px = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            linha[3 * x] = char(qBlue(px[x]));
            linha[3 * x + 1] = char(qGreen(px[x]));
            linha[3 * x + 2] = char(qRed(px[x]));
        }
        b.append(linha);
    }
    return b;
}

} // namespace bmp
