// The framing on a stream cut into random reads. No byte is lost or reordered, and the commands
// that come out are those of the stream taken in one read, unless a read ends with ";" inside a
// quoted stretch, where a read is handed on whole by design.
//
// Input: four bytes seeding where the stream is cut, then the stream.
#include "protocol/enquadramento.h"
#include "protocol/token.h"
#include "verifica.h"

#include <QStringList>

#include <random>

namespace {

QStringList tokens(const QByteArray &texto)
{
    QStringList lista;
    TToken t;
    t.SetText(QString::fromLatin1(texto));
    while (t.HasMore)
        lista << t.NextToken();
    return lista;
}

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
    for (const QByteArray &l : leituras) {
        const QByteArray bloco = e.acrescenta(l);
        r.juntos += bloco;
        if (!bloco.isEmpty()) {
            VERIFICA(bloco.endsWith(';'));
            r.lidos += tokens(bloco);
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
    std::minstd_rand gerador(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
    const QByteArray fluxo(reinterpret_cast<const char *>(data) + 4, int(size - 4));

    QList<QByteArray> leituras;
    bool corteEmAspas = false;   // some read but the last ends with ";" inside quotes
    bool aspas = false;
    int inicio = 0;
    for (int i = 0; i < fluxo.size(); ++i) {
        const char c = fluxo.at(i);
        if (c == '"' && (i == 0 || fluxo.at(i - 1) != '\\'))
            aspas = !aspas;
        const bool ultimo = i + 1 == fluxo.size();
        if (ultimo || gerador() % 8 == 0) {
            leituras << fluxo.mid(inicio, i + 1 - inicio);
            inicio = i + 1;
            if (!ultimo && aspas && c == ';')
                corteEmAspas = true;
        }
    }

    const Resultado cortado = alimenta(leituras);
    VERIFICA(cortado.juntos + cortado.resto == fluxo);
    if (!corteEmAspas) {
        const Resultado inteiro = alimenta({fluxo});
        VERIFICA(cortado.juntos == inteiro.juntos);
        VERIFICA(cortado.resto == inteiro.resto);
        VERIFICA(cortado.lidos == inteiro.lidos);
        VERIFICA(cortado.estourou == inteiro.estourou);
    }
    return 0;
}
