#pragma once

#include <QImage>
#include <QString>

// Hand-drawn pixel glyphs: the card indices must stay crisp at 7 pixels high, and drawing our own
// keeps the pictures identical on every machine, whatever fonts it has.
namespace fonte {

// Bold 7-pixel glyphs of the card indices: "2".."10", "J", "Q", "K", "A".
int larguraIndice(const QString &texto);
void desenhaIndice(QImage &img, int x, int y, const QString &texto, QRgb cor, int escala = 1);

// Small lettering of the table headings (letters of "Histórico" and "Trunfo"), bold.
int larguraTexto(const QString &texto);
void desenhaTexto(QImage &img, int x, int y, const QString &texto, QRgb cor);

} // namespace fonte
