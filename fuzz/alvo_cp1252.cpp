// The Windows-1252 wire text: any bytes survive the round trip, every character takes one byte, and
// a character the code page cannot hold becomes "?" and nothing else.
#include "protocol/cp1252.h"
#include "verifica.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString texto = deWire(bytes);
    VERIFICA(texto.size() == bytes.size());
    VERIFICA(paraWire(texto) == bytes);

    // The same bytes taken as UTF-16 text, as a window might hand it over.
    const QString qualquer(reinterpret_cast<const QChar *>(data), int(size / 2));
    // A character past 16 bits (a surrogate pair) is one character to the user, so one byte.
    const QByteArray wire = paraWire(qualquer);
    const QString volta = deWire(wire);
    int j = 0;
    for (int i = 0; i < qualquer.size(); ++i, ++j) {
        VERIFICA(j < volta.size());
        if (qualquer.at(i).isHighSurrogate() && i + 1 < qualquer.size() && qualquer.at(i + 1).isLowSurrogate()) {
            VERIFICA(volta.at(j) == QLatin1Char('?'));
            ++i;
        } else {
            VERIFICA(volta.at(j) == qualquer.at(i) || volta.at(j) == QLatin1Char('?'));
        }
    }
    VERIFICA(j == volta.size());
    return 0;
}
