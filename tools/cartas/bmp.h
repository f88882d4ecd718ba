#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// Uncompressed device-independent bitmaps written byte by byte, so the output does not depend
// on what an image library chooses for a given picture.
namespace bmp {

// 4 bits per pixel: every pixel of the image is an index into the 16-entry palette.
QByteArray indexado4(const QImage &indices, const QVector<QRgb> &paleta);
// 24 bits per pixel.
QByteArray rgb24(const QImage &imagem);

} // namespace bmp
