// The number readers: a token reads as a number exactly when it is decimal digits with an optional
// sign that fit an int, and the value is what the digits say; the message for a bad token is short.
#include "protocol/cp1252.h"
#include "protocol/inteiro.h"
#include "protocol/token.h"
#include "verifica.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString token = deWire(bytes);

    bool forma = !bytes.isEmpty();
    int i = 0;
    if (forma && (bytes.at(0) == '+' || bytes.at(0) == '-'))
        i = 1;
    forma = forma && i < bytes.size();
    for (int k = i; forma && k < bytes.size(); ++k)
        forma = bytes.at(k) >= '0' && bytes.at(k) <= '9';
    bool cabe = false;
    long long esperado = 0;
    if (forma) {
        // Leading zeros do not change the value; only the digits after them can overflow.
        const std::string s = bytes.toStdString();
        errno = 0;
        esperado = std::strtoll(s.c_str(), nullptr, 10);
        cabe = errno == 0 && esperado >= INT_MIN && esperado <= INT_MAX;
    }

    try {
        const int v = paraInteiro(token);
        VERIFICA(forma && cabe && v == esperado);
    } catch (const ErroConversao &e) {
        VERIFICA(!(forma && cabe));
        VERIFICA(e.mensagem().size() < 120);
    }

    // The same through a reader: the first token of the text.
    TToken t;
    t.SetText(token);
    try {
        (void)lerInteiro(t);
    } catch (const ErroConversao &) {
    }
    return 0;
}
