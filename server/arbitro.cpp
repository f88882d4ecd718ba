/*
 * Tracks one hand as a phase machine. distribui resets everything except the match score and hand
 * count, comeca opens play, avalia checks a play, joga records it and closes tricks through
 * fechaVaza, and julga ends the hand with a verdict. Both the tenth trick and a verdict score
 * through pontua into regras::pontuaMao, so m_placar carries the match across hands until
 * zeraPartida. Played cards are flagged by slot in m_jogada rather than removed, so the dealt hand
 * remains readable beside what is left of it.
 */
#include "arbitro.h"

namespace {
bool assentoOk(int assento) { return assento >= 1 && assento <= 4; }
int duplaDe(int assento) { return assento % 2 == 1 ? 1 : 2; }
} // namespace

void Arbitro::distribui(const Maos &maos, int distribuidor, regras::Carta trunfo, bool renunciaPermitida,
                        int nivel)
{
    // The score and the count are saved because assigning a fresh Arbitro clears the table,
    // tricks, revokes and accusations.
    const regras::Placar placar = m_placar;
    const int numero = m_numero;
    *this = Arbitro();
    m_placar = placar;
    m_numero = numero + 1;
    m_fase = Fase::Distribuida;
    m_maos = maos;
    m_distribuidor = distribuidor;
    m_trunfo = trunfo;
    m_renunciaPermitida = renunciaPermitida;
    m_nivel = nivel;
}

void Arbitro::comeca(int primeiro)
{
    // A call out of phase or with a seat outside 1..4 is ignored.
    if (m_fase != Fase::Distribuida || !assentoOk(primeiro))
        return;
    m_fase = Fase::EmJogo;
    m_primeiro = primeiro;
    m_vez = primeiro;
}

bool Arbitro::temNaipe(int assento, int naipe) const
{
    // Only cards not yet played count toward holding the suit.
    for (int k = 0; k < 10; ++k)
        if (!m_jogada[assento - 1][k] && m_maos[assento - 1][k].naipe == naipe)
            return true;
    return false;
}

Arbitro::Recusa Arbitro::avalia(int assento, regras::Carta carta) const
{
    // Checks run in order: phase, turn, card dealt, card already played, follow-suit; the first
    // one that fails gives the refusal. During play m_vez is 1..4, so passing the turn check also
    // keeps the indexing below in range.
    if (m_fase != Fase::EmJogo)
        return Recusa::SemMao;
    if (assento != m_vez)
        return Recusa::ForaDaVez;
    const auto &mao = m_maos[assento - 1];
    int k = 0;
    while (k < 10 && !(mao[k] == carta))
        ++k;
    if (k == 10)
        return Recusa::NaoRecebida;
    if (m_jogada[assento - 1][k])
        return Recusa::JaJogada;
    const int naipeSaida = m_naMesa > 0 ? m_mesa[m_saida].naipe : 0;
    // When revoking is allowed the play passes here, but joga still records it as a revoke.
    if (!m_renunciaPermitida && !regras::seguePossivel(carta.naipe, naipeSaida, temNaipe(assento, naipeSaida)))
        return Recusa::NaoSegueNaipe;
    return Recusa::Nenhuma;
}

void Arbitro::joga(int assento, regras::Carta carta)
{
    if (avalia(assento, carta) != Recusa::Nenhuma)
        return;
    const int naipeSaida = m_naMesa > 0 ? m_mesa[m_saida].naipe : 0;
    // The revoke is recorded whether or not it is allowed, so julga can find it later.
    const bool renuncia = !regras::seguePossivel(carta.naipe, naipeSaida, temNaipe(assento, naipeSaida));
    auto &mao = m_maos[assento - 1];
    for (int k = 0; k < 10; ++k)
        if (mao[k] == carta)
            m_jogada[assento - 1][k] = true;
    m_jogadas.push_back({assento, carta, renuncia, false});
    if (renuncia)
        m_renunciou[assento] = true;

    m_mesa[assento] = carta;
    // The first card on an empty table makes its seat the leader.
    if (++m_naMesa == 1)
        m_saida = assento;
    // After the fourth card, fechaVaza gives the turn to the trick's winner instead of the next
    // seat.
    if (m_naMesa == 4)
        fechaVaza();
    else
        m_vez = regras::vizinho(assento, 1);
}

void Arbitro::declaraRenuncia(int assento)
{
    // Searching from the newest play marks only this seat's latest one; a seat with no plays
    // leaves everything unchanged.
    for (auto it = m_jogadas.rbegin(); it != m_jogadas.rend(); ++it) {
        if (it->assento == assento) {
            it->declarada = true;
            return;
        }
    }
}

void Arbitro::fechaVaza()
{
    Vaza v;
    v.cartas = m_mesa;
    v.saida = m_saida;
    v.vencedor = regras::vencedorVaza(m_mesa, m_saida, m_trunfo.naipe);
    v.pontos = regras::pontosVaza(m_mesa);
    m_vazas.push_back(v);
    // Seats 1 and 3 score for team 1, seats 2 and 4 for team 2.
    m_pontos[duplaDe(v.vencedor)] += v.pontos;
    m_vez = v.vencedor;
    m_naMesa = 0;
    m_saida = 0;
    m_mesa = {};
    // After the tenth trick m_vez stays with its winner, and the hand is scored from the card
    // points taken.
    if (m_vazas.size() == 10) {
        m_fase = Fase::Encerrada;
        pontua(m_pontos[1], m_pontos[2]);
    }
}

int Arbitro::julga(int acusador, int acusado)
{
    if (!assentoOk(acusador) || !assentoOk(acusado))
        return 0;
    // Any revoke recorded in this hand convicts, whether or not it was declared.
    const int veredito = m_renunciou[acusado] ? 1 : 0;
    m_acusacoes.push_back({acusador, acusado, veredito});
    if (m_fase == Fase::Distribuida || m_fase == Fase::EmJogo)
        m_fase = Fase::Encerrada;
    // A correct accusation gives the accused's opponents all the points, a wrong one the
    // accused's own side.
    const int credita = veredito == 1 ? 3 - duplaDe(acusado) : duplaDe(acusado);
    // Example: the accused at seat 2 revoked, so credita is 1 and team 1 scores 120 to 0; had seat
    // 2 not revoked, team 2 would score 0 to 120.
    pontua(credita == 1 ? 120 : 0, credita == 2 ? 120 : 0);
    return veredito;
}

void Arbitro::pontua(int pontos1, int pontos2)
{
    // Index 0 is unused, matching the team numbers 1 and 2.
    m_marcados = {0, pontos1, pontos2};
    m_placar = regras::pontuaMao(pontos1, pontos2, m_placar.jogos1, m_placar.jogos2, m_placar.valorBase);
}

void Arbitro::zeraPartida()
{
    m_placar = regras::Placar();
}

bool Arbitro::jogouNaVaza(int assento) const
{
    if (!assentoOk(assento) || m_naMesa == 0)
        return false;
    int s = m_saida;
    // Walks from the leader in play order over the seats that have played, so a seat counts only
    // if its card is already on the table.
    for (int i = 0; i < m_naMesa; ++i, s = regras::vizinho(s, 1))
        if (s == assento)
            return true;
    return false;
}

const std::array<regras::Carta, 10> &Arbitro::maoDistribuida(int assento) const
{
    // An out-of-range seat gets a static empty hand, so the returned reference always refers to a
    // valid array.
    static const std::array<regras::Carta, 10> nenhuma {};
    return assentoOk(assento) ? m_maos[assento - 1] : nenhuma;
}

std::vector<regras::Carta> Arbitro::maoRestante(int assento) const
{
    std::vector<regras::Carta> resto;
    // Empty before any deal; once a hand has ended it still returns the cards that were not
    // played.
    if (!assentoOk(assento) || m_fase == Fase::SemMao)
        return resto;
    for (int k = 0; k < 10; ++k)
        if (!m_jogada[assento - 1][k])
            resto.push_back(m_maos[assento - 1][k]);
    return resto;
}

int Arbitro::pontos(int dupla) const
{
    return dupla == 1 || dupla == 2 ? m_pontos[dupla] : 0;
}

bool Arbitro::renunciou(int assento) const
{
    return assentoOk(assento) && m_renunciou[assento];
}

int Arbitro::pontosMarcados(int dupla) const
{
    return dupla == 1 || dupla == 2 ? m_marcados[dupla] : 0;
}

int Arbitro::jogos(int dupla) const
{
    return dupla == 1 ? m_placar.jogos1 : dupla == 2 ? m_placar.jogos2 : 0;
}
