// The framing on a stream cut into random reads. No byte is lost or reordered, and the commands
// that come out are those of the stream taken in one read, unless a read ends with ";" inside a
// quoted stretch, where a read is handed on whole on purpose.
//
// Input: four bytes seeding where the stream is cut, then the stream.
#include "protocol/enquadramento.h"
#include "protocol/token.h"
#include "cortes.h"
#include "verifica.h"

#include <QStringList>

namespace {

struct Resultado
{
    QByteArray juntos;
    QStringList lidos;
    QByteArray resto;
    bool estourou = false;
};

Resultado alimenta(const QList<QByteArray> &leituras)
{
    Enquadramento e;
    Resultado r;
    // Room set aside up front (a token per byte at most, and one more per read): under the
    // sanitizer each allocation costs more than the framing, so the checks make as few as they can.
    qsizetype bytes = 0;
    for (const QByteArray &l : leituras)
        bytes += l.size();
    r.juntos.reserve(bytes);
    r.lidos.reserve(bytes + leituras.size());
    for (const QByteArray &l : leituras) {
        const QByteArray bloco = e.acrescenta(l);
        r.juntos += bloco;
        if (!bloco.isEmpty()) {
            VERIFICA(bloco.endsWith(';'));
            r.lidos += tokensDe(QString::fromLatin1(bloco));
        }
        r.estourou = r.estourou || e.estourou();
    }
    r.resto = e.pendente();
    VERIFICA(r.estourou == e.estourou());
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const QByteArray fluxo(reinterpret_cast<const char *>(data) + 4, int(size - 4));
    const Cortes cortes = corta(fluxo, semente(data), 8);

    const Resultado cortado = alimenta(cortes.leituras);
    VERIFICA(cortado.juntos + cortado.resto == fluxo);
    if (!cortes.corteEmAspas) {
        const Resultado inteiro = alimenta({fluxo});
        VERIFICA(cortado.juntos == inteiro.juntos);
        VERIFICA(cortado.resto == inteiro.resto);
        VERIFICA(cortado.lidos == inteiro.lidos);
        VERIFICA(cortado.estourou == inteiro.estourou);
    }
    return 0;
}
