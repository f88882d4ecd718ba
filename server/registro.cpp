/*
 * Turns the hand the server has just ended into one compact JSON object and appends it to a file
 * as a single line. acompanha ties the server's maoEncerrada signal to anota(linha(...)), stamping
 * the line with the current UTC time. abre must succeed first; until then anota writes nothing. A
 * write or open failure is kept in m_erro.
 */
#include "registro.h"

#include "server/arbitro.h"
#include "server/servidor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtGlobal>

namespace {

// A card goes out as [naipe, valor]; a card with suit 2 and value 11, for example, becomes [2,
// 11].
QJsonArray carta(const regras::Carta &c)
{
    return QJsonArray {c.naipe, c.valor};
}

// A pair per team, as [team 1, team 2].
QJsonArray par(int a, int b)
{
    return QJsonArray {a, b};
}

} // namespace

RegistroMaos::RegistroMaos(QObject *parent)
    : QObject(parent)
{
}

bool RegistroMaos::abre(const QString &caminho)
{
    // Reopening drops the previous file, so the object appends to one file at a time.
    if (m_arquivo.isOpen())
        m_arquivo.close();
    m_arquivo.setFileName(caminho);
    // An empty name is refused before QFile is asked to open it, and the message gives "nome
    // vazio" as the reason.
    if (caminho.isEmpty() || !m_arquivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
        m_erro = QStringLiteral("Não foi possível abrir o registro de mãos '%1': %2")
                         .arg(caminho, caminho.isEmpty() ? QStringLiteral("nome vazio") : m_arquivo.errorString());
        return false;
    }
    m_erro.clear();
    return true;
}

void RegistroMaos::acompanha(ServidorVelca *servidor)
{
    // The time is taken when the signal arrives, in UTC, and the line reflects the arbiter's state
    // at that moment.
    connect(servidor, &ServidorVelca::maoEncerrada, this, [this, servidor] {
        anota(linha(*servidor, QDateTime::currentDateTimeUtc()));
    });
}

bool RegistroMaos::anota(const QJsonObject &mao)
{
    // A record that was never opened fails quietly: erro is not changed and nothing is logged.
    if (!m_arquivo.isOpen())
        return false;
    // Compact JSON has no line breaks of its own, so the added newline makes exactly one line per
    // hand.
    const QByteArray texto = QJsonDocument(mao).toJson(QJsonDocument::Compact) + '\n';
    // Straight to the system: a finished hand must survive the program being stopped.
    if (m_arquivo.write(texto) != texto.size() || !m_arquivo.flush()) {
        m_erro = QStringLiteral("Falha ao gravar o registro de mãos '%1': %2")
                         .arg(m_arquivo.fileName(), m_arquivo.errorString());
        qWarning("%s", qPrintable(m_erro));
        return false;
    }
    return true;
}

QJsonObject RegistroMaos::linha(const ServidorVelca &servidor, const QDateTime &hora)
{
    const Arbitro &a = servidor.arbitro();
    QJsonObject o;
    o.insert(QStringLiteral("hora"), hora.toUTC().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("mao"), a.numero());
    o.insert(QStringLiteral("nivel"), a.nivel());
    o.insert(QStringLiteral("renunciaPermitida"), a.renunciaPermitida());

    QJsonArray nomes;
    for (int i = 1; i <= 4; ++i)
        nomes.append(servidor.nome(i));
    o.insert(QStringLiteral("nomes"), nomes);

    // Before any deal there is no trump and no hands: trunfo is written as JSON null and maos as
    // an empty array.
    const bool dada = a.fase() != Arbitro::Fase::SemMao;
    o.insert(QStringLiteral("distribuidor"), a.distribuidor());
    o.insert(QStringLiteral("trunfo"), dada ? QJsonValue(carta(a.trunfo())) : QJsonValue());
    QJsonArray maos;
    for (int i = 1; dada && i <= 4; ++i) {
        QJsonArray mao;
        for (const regras::Carta &c : a.maoDistribuida(i))
            mao.append(carta(c));
        maos.append(mao);
    }
    o.insert(QStringLiteral("maos"), maos);
    o.insert(QStringLiteral("primeiro"), a.primeiro());

    QJsonArray jogadas;
    for (const Arbitro::Jogada &j : a.jogadas()) {
        QJsonObject jo {{QStringLiteral("assento"), j.assento}, {QStringLiteral("carta"), carta(j.carta)}};
        // These keys appear only when true, so a missing key reads as false.
        if (j.renuncia)
            jo.insert(QStringLiteral("renuncia"), true);
        if (j.declarada)
            jo.insert(QStringLiteral("declarada"), true);
        jogadas.append(jo);
    }
    o.insert(QStringLiteral("jogadas"), jogadas);

    QJsonArray vazas;
    for (const Arbitro::Vaza &v : a.vazas())
        vazas.append(QJsonObject {{QStringLiteral("saida"), v.saida},
                                  {QStringLiteral("vencedor"), v.vencedor},
                                  {QStringLiteral("pontos"), v.pontos}});
    o.insert(QStringLiteral("vazas"), vazas);
    o.insert(QStringLiteral("pontosVazas"), par(a.pontos(1), a.pontos(2)));

    // A verdict is what scored the hand when there is one; otherwise the tenth trick did.
    if (!a.acusacoes().empty()) {
        // With several accusations, only the latest one is written.
        const Arbitro::Acusacao &ac = a.acusacoes().back();
        o.insert(QStringLiteral("fim"), QStringLiteral("acusacao"));
        o.insert(QStringLiteral("acusacao"), QJsonObject {{QStringLiteral("acusador"), ac.acusador},
                                                          {QStringLiteral("acusado"), ac.acusado},
                                                          {QStringLiteral("veredito"), ac.veredito}});
    } else {
        o.insert(QStringLiteral("fim"), QStringLiteral("vazas"));
    }
    // pontos holds pontosMarcados per team, apart from pontosVazas above; jogos holds the
    // scoreboard's mostrado values.
    o.insert(QStringLiteral("pontos"), par(a.pontosMarcados(1), a.pontosMarcados(2)));
    const regras::Placar &p = a.placar();
    o.insert(QStringLiteral("jogos"), par(p.mostrado1, p.mostrado2));
    o.insert(QStringLiteral("fimDePartida"), p.fimDePartida);
    o.insert(QStringLiteral("valorBase"), p.valorBase);
    return o;
}
