/*
 * Chooses a bot's card in a four-seat trick game with trumps, treating seat 3 as the partner and
 * seats 2 and 4 as opponents. escolheCarta filters the hand to legal plays, then builds a Decisao
 * that counts unseen cards and either leads or follows through a chain of rules. Each rule ranks
 * its candidates with melhor, whose seeded tie-break makes the pick depend only on the state, the
 * hand and the seed.
 */
#include "estrategia.h"

#include <functional>

namespace estrategia {

namespace {

using regras::forcaBase;
using regras::naipeValido;
using regras::pontosCarta;
using regras::valorValido;

bool ehTrunfo(const EstadoMesa &e, const Carta &c)
{
    return naipeValido(e.trunfo) && c.naipe == e.trunfo;
}

int naipeDaSaida(const EstadoMesa &e)
{
    // 0 when nothing is on the table or the lead seat is out of range; e.mesa is indexed by seat.
    if (e.naMesa <= 0 || e.saida < 1 || e.saida > 4)
        return 0;
    return e.mesa[e.saida].naipe;
}

// The cards the bot has not seen: neither in its hand nor played in this hand.
struct Contagem
{
    // Indexed directly by suit 1 to 4 and value; true for a card neither in the hand nor in
    // e.jogadas.
    std::array<std::array<bool, 15>, 5> oculta{};
    std::array<int, 5> ocultasNaipe{};

    bool haMaior(const Carta &c) const
    {
        if (!naipeValido(c.naipe))
            return false;
        // Compares forcaBase, the card's rank in play, not its face value.
        for (int v : regras::ordemValores)
            if (forcaBase(v) > forcaBase(c.valor) && oculta[c.naipe][v])
                return true;
        return false;
    }
};

Contagem conta(const EstadoMesa &e, const QList<Carta> &mao)
{
    Contagem k;
    for (int n = 1; n <= 4; ++n)
        for (int v : regras::ordemValores)
            k.oculta[n][v] = true;
    auto vista = [&k](const Carta &c) {
        if (naipeValido(c.naipe) && valorValido(c.valor))
            k.oculta[c.naipe][c.valor] = false;
    };
    for (const Carta &c : mao)
        vista(c);
    for (const Carta &c : e.jogadas)
        vista(c);
    for (int n = 1; n <= 4; ++n)
        for (int v : regras::ordemValores)
            k.ocultasNaipe[n] += k.oculta[n][v] ? 1 : 0;
    return k;
}

quint32 mistura(quint32 x)
{
    // Bit-mixing hash: nearby inputs give unrelated outputs, so tie-breaks do not follow card
    // order.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// The candidate with the highest score; equal scores are settled by the seed.
Carta melhor(const QList<Carta> &cands, quint32 semente, const std::function<int(const Carta &)> &nota)
{
    // cands must not be empty. Each card's id, spread by the multiplier and xored with the seed,
    // gives it a fixed draw; on equal scores the higher draw wins, so list order rarely matters.
    Carta escolhida = cands.first();
    int melhorNota = nota(escolhida);
    quint32 melhorSorte = mistura(semente ^ quint32(escolhida.naipe * 16 + escolhida.valor) * 0x9e3779b9U);
    for (int i = 1; i < cands.size(); ++i) {
        const Carta &c = cands.at(i);
        const int n = nota(c);
        const quint32 sorte = mistura(semente ^ quint32(c.naipe * 16 + c.valor) * 0x9e3779b9U);
        if (n > melhorNota || (n == melhorNota && sorte > melhorSorte)) {
            escolhida = c;
            melhorNota = n;
            melhorSorte = sorte;
        }
    }
    return escolhida;
}

QList<Carta> filtra(const QList<Carta> &cartas, const std::function<bool(const Carta &)> &f)
{
    QList<Carta> r;
    r.reserve(cartas.size());
    for (const Carta &c : cartas)
        if (f(c))
            r.append(c);
    return r;
}

class Decisao
{
public:
    // Holds references to e and mao, so it must not outlive them; escolheCarta uses it only as a
    // temporary.
    Decisao(const EstadoMesa &e, const QList<Carta> &mao, quint32 semente)
        : e(e), mao(mao), semente(semente), k(conta(e, mao)), naipeSaida(naipeDaSaida(e))
    {
        if (naipeValido(e.trunfo))
            trunfosOcultos = k.ocultasNaipe[e.trunfo];
        for (const Carta &c : mao)
            if (naipeValido(c.naipe))
                ++comprimento[c.naipe];
    }

    Carta escolhe(const QList<Carta> &legais)
    {
        if (legais.size() == 1)
            return legais.first();
        return e.naMesa == 0 ? lidera(legais) : segue(legais);
    }

private:
    const EstadoMesa &e;
    const QList<Carta> &mao;
    quint32 semente;
    Contagem k;
    int naipeSaida;
    int trunfosOcultos = 0;
    std::array<int, 5> comprimento{};

    bool trunfo(const Carta &c) const { return ehTrunfo(e, c); }
    int forca(const Carta &c) const { return regras::forcaNaVaza(c.naipe, c.valor, naipeSaida, e.trunfo); }

    bool semNaipe(int assento, int naipe) const
    {
        return naipeValido(naipe) && e.semNaipe[assento][naipe];
    }

    // Whether the opponent still to play after the bot (seat 2) is likely to hold a card of suit.
    bool provavelmenteTem(int assento, int naipe) const
    {
        // Not shown void and at least two cards of the suit still unseen.
        return !semNaipe(assento, naipe) && naipeValido(naipe) && k.ocultasNaipe[naipe] >= 2;
    }

    bool podeTrunfar(int assento) const
    {
        return naipeValido(e.trunfo) && trunfosOcultos > 0 && !semNaipe(assento, e.trunfo);
    }

    // A card that wins the trick so far: can the opponent who plays after the bot take it?
    bool segura(const Carta &c) const
    {
        // With three cards down the bot plays last, so nothing can take its card.
        if (e.naMesa >= 3)
            return true;
        if (trunfo(c)) {
            // A trump holds if no higher trump is unseen, if a side suit was led and seat 2
            // probably must follow, or if seat 2 is void in trumps.
            if (!k.haMaior(c))
                return true;
            if (naipeSaida != e.trunfo && provavelmenteTem(2, naipeSaida))
                return true;
            return semNaipe(2, e.trunfo);
        }
        // A side card loses to an unseen higher card of the led suit unless seat 2 is void in it;
        // otherwise it is at risk only if seat 2 may trump and probably lacks the led suit.
        if (k.haMaior(c) && !semNaipe(2, naipeSaida))
            return false;
        if (!podeTrunfar(2))
            return true;
        return provavelmenteTem(2, naipeSaida);
    }

    // Leading a card of this suit: will both opponents follow (or be unable to trump)?
    bool naipeSeguroParaSair(int naipe) const
    {
        // Unsafe when an opponent void in the suit may trump; else the suit needs two or more
        // unseen cards for the opponents to follow.
        if (!podeTrunfar(2) && !podeTrunfar(4))
            return true;
        for (int opp : {2, 4})
            if (semNaipe(opp, naipe) && podeTrunfar(opp))
                return false;
        return k.ocultasNaipe[naipe] >= 2;
    }

    int custoDescarte(const Carta &c) const
    {
        // Cheapest goes first. Points weigh eight each, a trump adds 50 plus three times its
        // strength unless trump was led, a top card with points adds 8, a side card adds its
        // suit's length: a pointless card of strength 3 in a suit of two costs 0 + 1 + 2 = 3.
        int custo = pontosCarta(c.valor) * 8 + forcaBase(c.valor) / 3;
        if (trunfo(c) && naipeSaida != e.trunfo)
            custo += 50 + 3 * forcaBase(c.valor);
        if (pontosCarta(c.valor) > 0 && !k.haMaior(c))
            custo += 8;
        // Emptying a short suit opens the way to trumping it later.
        if (!trunfo(c) && naipeValido(c.naipe))
            custo += comprimento[c.naipe];
        return custo;
    }

    Carta descarte(const QList<Carta> &cands) const
    {
        return melhor(cands, semente, [this](const Carta &c) { return -custoDescarte(c); });
    }

    // Points onto a trick the partner will win; trumps stay home unless trump was led, and a
    // trump that will win a trick of its own later stays too.
    Carta carrega(const QList<Carta> &cands) const
    {
        return melhor(cands, semente, [this](const Carta &c) {
            // Ten per point minus strength, so the richest, weakest card goes; an off-lead trump
            // loses 200 plus twenty times its strength, a top trump on a trump lead loses 60.
            int nota = pontosCarta(c.valor) * 10 - forcaBase(c.valor);
            if (trunfo(c)) {
                if (naipeSaida != e.trunfo)
                    nota -= 200 + forcaBase(c.valor) * 20;
                else if (!k.haMaior(c))
                    nota -= 60;
            }
            return nota;
        });
    }

    // The lowest trick points for which cutting with trump t is worth it.
    static int limiarTrunfo(const Carta &t)
    {
        // A low trump (strength up to 6) cuts for 2 points, a middle one (up to 13) for 4, a
        // higher one only for 10.
        const int f = forcaBase(t.valor);
        if (f <= 6)
            return 2;
        if (f <= 13)
            return 4;
        return 10;
    }

    int pontosNaMesa() const
    {
        int total = 0;
        int assento = e.saida;
        for (int i = 0; i < e.naMesa && i < 4; ++i) {
            total += pontosCarta(e.mesa[assento].valor);
            assento = regras::vizinho(assento, 1);
        }
        return total;
    }

    Carta maisBaixa(const QList<Carta> &cands) const
    {
        // Strength weighs sixteen times a point, so lower strength chiefly decides.
        return melhor(cands, semente, [](const Carta &c) { return -forcaBase(c.valor) * 16 - pontosCarta(c.valor); });
    }

    Carta maisPontos(const QList<Carta> &cands) const
    {
        return melhor(cands, semente, [](const Carta &c) { return pontosCarta(c.valor) * 16 - forcaBase(c.valor); });
    }

    Carta segue(const QList<Carta> &legais)
    {
        const int w = vencedorParcial(e);
        const int forcaVencedor = w ? forca(e.mesa[w]) : 0;
        const int pontos = pontosNaMesa();
        const bool ultimo = e.naMesa >= 3;
        // seguem and cortes split ganhadoras by the led suit, so whenever ganhadoras has cards,
        // one of the two does.
        const QList<Carta> ganhadoras = filtra(legais, [&](const Carta &c) { return forca(c) > forcaVencedor; });
        const QList<Carta> seguem = filtra(ganhadoras, [&](const Carta &c) { return c.naipe == naipeSaida; });
        const QList<Carta> cortes = filtra(ganhadoras, [&](const Carta &c) { return c.naipe != naipeSaida; });

        // Partner winning: load points if nothing can overtake it; else overtake with a holding
        // card, or cut only for ten or more points, else throw the cheapest card.
        if (w == 3) {
            if (ultimo || segura(e.mesa[3]))
                return carrega(legais);
            const QList<Carta> seguras = filtra(seguem, [this](const Carta &c) { return segura(c); });
            if (!seguras.isEmpty())
                return maisPontos(seguras);
            const QList<Carta> cortesSeguros = filtra(cortes, [this](const Carta &c) { return segura(c); });
            if (!cortesSeguros.isEmpty() && pontos >= 10)
                return maisBaixa(cortesSeguros);
            return descarte(legais);
        }

        if (ganhadoras.isEmpty())
            return descarte(legais);

        const Carta perda = descarte(legais);
        if (ultimo) {
            if (!seguem.isEmpty())
                return maisPontos(seguem);
            const Carta t = maisBaixa(cortes);
            // The trick's points plus what the discard would give away must reach the cheapest
            // cut's threshold.
            if (pontos + pontosCarta(perda.valor) >= limiarTrunfo(t))
                return t;
            return perda;
        }

        const QList<Carta> seguras = filtra(seguem, [this](const Carta &c) { return segura(c); });
        if (!seguras.isEmpty())
            return maisPontos(seguras);
        const QList<Carta> cortesSeguros = filtra(cortes, [this](const Carta &c) { return segura(c); });
        if (!cortesSeguros.isEmpty()) {
            const Carta t = maisBaixa(cortesSeguros);
            if (pontos + pontosCarta(perda.valor) >= limiarTrunfo(t))
                return t;
        }
        // With two or more points at stake the bot tries to win without a holding card: lowest cut
        // first, else lowest follower.
        if (pontos >= 2) {
            if (!cortes.isEmpty())
                return maisBaixa(cortes);
            return maisBaixa(seguem);
        }
        return perda;
    }

    Carta lidera(const QList<Carta> &legais)
    {
        // A sure winner of a side suit that the opponents still hold: take its points now.
        const QList<Carta> mestres = filtra(legais, [this](const Carta &c) {
            return !trunfo(c) && pontosCarta(c.valor) > 0 && !k.haMaior(c) && naipeSeguroParaSair(c.naipe);
        });
        if (!mestres.isEmpty())
            return melhor(mestres, semente, [](const Carta &c) { return pontosCarta(c.valor) * 16 + forcaBase(c.valor); });

        // Holding the top trump and length, draw the opponents' trumps.
        const QList<Carta> trunfos = filtra(legais, [this](const Carta &c) { return trunfo(c); });
        // Draws trumps only with three or more in hand while some remain unseen, leading the first
        // top trump in legal order rather than a seeded pick.
        if (trunfosOcultos > 0 && trunfos.size() >= 3) {
            const QList<Carta> topo = filtra(trunfos, [this](const Carta &c) { return !k.haMaior(c); });
            if (!topo.isEmpty())
                return topo.first();
        }

        // A suit the partner has shown void in: the partner may cut it.
        if (podeTrunfar(3)) {
            const QList<Carta> paraParceiro = filtra(legais, [this](const Carta &c) {
                return !trunfo(c) && semNaipe(3, c.naipe) && pontosCarta(c.valor) == 0 && naipeSeguroParaSair(c.naipe);
            });
            if (!paraParceiro.isEmpty())
                return maisBaixa(paraParceiro);
        }

        // A low card of a long suit: the partner can take it cheaply, and the high cards stay home.
        const QList<Carta> baixas = filtra(legais, [this](const Carta &c) { return !trunfo(c) && pontosCarta(c.valor) == 0; });
        if (!baixas.isEmpty()) {
            return melhor(baixas, semente, [this](const Carta &c) {
                // Twenty per card of suit length outweighs strength; an unsafe suit loses 60.
                int nota = comprimento[c.naipe] * 20 - forcaBase(c.valor);
                if (!naipeSeguroParaSair(c.naipe))
                    nota -= 60;
                return nota;
            });
        }

        const QList<Carta> figuras = filtra(legais, [this](const Carta &c) {
            return !trunfo(c) && pontosCarta(c.valor) > 0 && pontosCarta(c.valor) < 10;
        });
        if (!figuras.isEmpty())
            return melhor(figuras, semente, [](const Carta &c) { return -pontosCarta(c.valor); });

        // What remains here is trumps and side cards worth ten or more; the lowest trump goes
        // before those.
        if (!trunfos.isEmpty())
            return maisBaixa(trunfos);
        return descarte(legais);
    }
};

} // namespace

QList<Carta> jogadasLegais(const EstadoMesa &e, const QList<Carta> &mao)
{
    const int naipeSaida = naipeDaSaida(e);
    bool temNaipe = false;
    for (const Carta &c : mao)
        temNaipe = temNaipe || c.naipe == naipeSaida;
    return filtra(mao, [&](const Carta &c) { return regras::seguePossivel(c.naipe, naipeSaida, temNaipe); });
}

int vencedorParcial(const EstadoMesa &e)
{
    const int naipeSaida = naipeDaSaida(e);
    if (naipeSaida == 0)
        return 0;
    return regras::vencedorVaza(e.mesa, e.saida, e.trunfo, e.naMesa);
}

Carta escolheCarta(const EstadoMesa &e, const QList<Carta> &mao, quint32 semente)
{
    const QList<Carta> legais = jogadasLegais(e, mao);
    // With no legal play the hand's first card is returned, or a default Carta for an empty hand.
    if (legais.isEmpty())
        return mao.isEmpty() ? Carta{} : mao.first();
    return Decisao(e, mao, semente).escolhe(legais);
}

Carta escolheAleatoria(const EstadoMesa &e, const QList<Carta> &mao, quint32 sorteio)
{
    const QList<Carta> legais = jogadasLegais(e, mao);
    if (legais.isEmpty())
        return mao.isEmpty() ? Carta{} : mao.first();
    // Three legal plays and a draw of 7 give index 1, the second play.
    return legais.at(int(sorteio % quint32(legais.size())));
}

} // namespace estrategia
