#pragma once

#include "regras/regras.h"

#include <array>
#include <vector>

// The server's own account of the hand, kept with the same rules the player programs use, so the
// server can refuse a play that no honest player program would send and judge an accusation from
// what was actually played. It also follows the match score the way every player program keeps
// it, so a record of the hand can carry the totals the players see. Seats are absolute (1..4,
// index 0 unused); team 1 is seats 1 and 3.
//
// A hand is dealt (distribui), starts when every player has acknowledged the deal (comeca), and
// ends with its tenth trick or with the first verdict on an accusation. Between the end of a hand
// and the next deal the table, the hands and the turn stay as they were, as they do on the
// players' screens.
class Arbitro
{
public:
    enum class Fase {
        SemMao,       // nothing dealt yet
        Distribuida,  // dealt, waiting for the acknowledgements
        EmJogo,       // the first player has been announced
        Encerrada,    // tenth trick played, or a verdict given
    };

    // Why a play is refused; Nenhuma when it may be made.
    enum class Recusa { Nenhuma, SemMao, ForaDaVez, NaoRecebida, JaJogada, NaoSegueNaipe };

    struct Jogada
    {
        int assento = 0;
        regras::Carta carta;
        bool renuncia = false;    // off the led suit while holding it
        bool declarada = false;   // the player's program announced it with RE
    };

    struct Vaza
    {
        std::array<regras::Carta, 5> cartas {};   // by absolute seat
        int saida = 0;
        int vencedor = 0;
        int pontos = 0;
    };

    struct Acusacao
    {
        int acusador = 0;
        int acusado = 0;
        int veredito = 0;
    };

    using Maos = std::array<std::array<regras::Carta, 10>, 4>;   // index 0 is seat 1

    // A new hand: the cards each seat was sent, the dealer whose hand gave the trump card,
    // whether revoking is allowed in it and the level it was dealt at. Whatever was under way is
    // dropped.
    void distribui(const Maos &maos, int distribuidor, regras::Carta trunfo, bool renunciaPermitida,
                   int nivel);
    // The first player has been announced; from now on plays are taken.
    void comeca(int primeiro);

    // Whether the player at assento may play carta now.
    Recusa avalia(int assento, regras::Carta carta) const;
    // Plays a card avalia accepted: puts it on the table and, with the fourth card, closes the
    // trick; the tenth trick ends and scores the hand.
    void joga(int assento, regras::Carta carta);
    // The player's program announced its last play as a revoke.
    void declaraRenuncia(int assento);

    // The verdict on an accusation: 1 when the accused failed to follow suit while holding it in
    // the current hand. Every verdict is scored the way the player programs score it, 120 card
    // points to one side, and it ends a hand that is under way.
    int julga(int acusador, int acusado);

    // Every player program starts the match again when it receives a name list.
    void zeraPartida();

    Fase fase() const { return m_fase; }
    bool emJogo() const { return m_fase == Fase::EmJogo; }
    int numero() const { return m_numero; }   // hands dealt so far, this one included
    int distribuidor() const { return m_distribuidor; }
    regras::Carta trunfo() const { return m_trunfo; }
    bool renunciaPermitida() const { return m_renunciaPermitida; }
    int nivel() const { return m_nivel; }
    int primeiro() const { return m_primeiro; }

    // The player to play; after the tenth trick, its winner, who the players see as holding the
    // turn. 0 before the first player is announced.
    int vez() const { return m_vez; }
    // The trick on the table: the seat that led it (0 while empty), how many cards lie on it, and
    // the card of each seat that has played to it.
    int saida() const { return m_saida; }
    int naMesa() const { return m_naMesa; }
    const std::array<regras::Carta, 5> &mesa() const { return m_mesa; }
    bool jogouNaVaza(int assento) const;

    const std::array<regras::Carta, 10> &maoDistribuida(int assento) const;
    std::vector<regras::Carta> maoRestante(int assento) const;
    const std::vector<Jogada> &jogadas() const { return m_jogadas; }
    const std::vector<Vaza> &vazas() const { return m_vazas; }
    int vazasJogadas() const { return int(m_vazas.size()); }
    // The last trick closed in this hand, or nullptr.
    const Vaza *vazaAnterior() const { return m_vazas.empty() ? nullptr : &m_vazas.back(); }
    // Card points taken in tricks by team 1 or 2.
    int pontos(int dupla) const;
    bool renunciou(int assento) const;
    const std::vector<Acusacao> &acusacoes() const { return m_acusacoes; }

    // The last hand scored, as the players see it: card points (120 to one side after a
    // verdict) and the match after it.
    int pontosMarcados(int dupla) const;
    const regras::Placar &placar() const { return m_placar; }
    // The match as it stands now (totals back at 0 once a match has ended).
    int jogos(int dupla) const;
    int valorBase() const { return m_placar.valorBase; }

private:
    bool temNaipe(int assento, int naipe) const;
    void fechaVaza();
    void pontua(int pontos1, int pontos2);

    Fase m_fase = Fase::SemMao;
    int m_numero = 0;
    Maos m_maos {};
    std::array<std::array<bool, 10>, 4> m_jogada {};
    int m_distribuidor = 0;
    regras::Carta m_trunfo;
    bool m_renunciaPermitida = false;
    int m_nivel = 0;
    int m_primeiro = 0;
    int m_vez = 0;
    int m_saida = 0;
    int m_naMesa = 0;
    std::array<regras::Carta, 5> m_mesa {};
    std::vector<Jogada> m_jogadas;
    std::vector<Vaza> m_vazas;
    std::array<int, 3> m_pontos {};
    std::array<bool, 5> m_renunciou {};
    std::vector<Acusacao> m_acusacoes;

    std::array<int, 3> m_marcados {};
    regras::Placar m_placar;
};
