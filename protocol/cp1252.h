#pragma once

#include <QByteArray>
#include <QString>

// The wire carries single-byte text in the Windows-1252 code page. Every byte maps to exactly
// one character, so positions in the decoded text are positions in the bytes. The five bytes that
// code page leaves undefined decode to the control characters of the same number and encode back,
// so any byte sequence survives a round trip. A character that has no byte becomes "?".
QString deWire(const QByteArray &bytes);
QByteArray paraWire(const QString &texto);
