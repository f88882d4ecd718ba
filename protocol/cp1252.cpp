#include "cp1252.h"

namespace {

// 0x80..0x9F; the gaps (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own number.
constexpr char16_t faixa80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char paraByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (faixa80[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

QString deWire(const QByteArray &bytes)
{
    QString s(bytes.size(), Qt::Uninitialized);
    QChar *d = s.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        *d++ = QChar(u >= 0x80 && u < 0xA0 ? faixa80[u - 0x80] : char16_t(u));
    }
    return s;
}

QByteArray paraWire(const QString &texto)
{
    const int n = texto.size();
    // One byte per character at most: written in place, then cut to what was written.
    QByteArray b(n, Qt::Uninitialized);
    char *d = b.data();
    const QChar *s = texto.constData();
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        // A character beyond the 16-bit range is one character to the user: one "?".
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
            ++i;
        *d++ = paraByte(c.unicode());
    }
    b.truncate(int(d - b.constData()));
    return b;
}
