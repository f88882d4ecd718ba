#include "mesa.h"

#include "deck.h"
#include "velca.h"

#include "cardcontrol/epicard.h"
#include "regras/regras.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QFrame>

namespace {

int naipeDe(const TEPCard *c) { return int(c->Suit()) + 1; }

} // namespace

TMesa::TMesa(int left, int top, QWidget *parent, velca::TForm1 *jogo)
    : m_jogo(jogo)
{
    for (int s = 1; s <= 4; ++s) {
        auto *c = new TEPCard(parent);
        c->setObjectName(QStringLiteral("mesa%1").arg(s));
        c->move(leftDe(s, left), topDe(s, top));
        c->hide();
        cartas[s] = c;
    }
}

int TMesa::leftDe(int assento, int left)
{
    switch (assento) {
    case 1: return left - 5;
    case 2: return left - 35;
    case 3: return left - 5;
    default: return left + 30;
    }
}

int TMesa::topDe(int assento, int top)
{
    switch (assento) {
    case 1: return top + 20;
    case 3: return top - 35;
    default: return top - 10;
    }
}

int TMesa::vizinho(int assento, int direcao) const
{
    return regras::vizinho(assento, direcao);
}

bool TMesa::ehTrunfo(const TEPCard *carta) const
{
    return regras::naipeValido(trunfo) && naipeDe(carta) == trunfo;
}

void TMesa::calculaForca()
{
    const int naipeSaida = naipeDe(cartas[saida]);
    for (int s = 1; s <= 4; ++s)
        cartas[s]->setRealVal(quint8(regras::forcaNaVaza(naipeDe(cartas[s]), cartas[s]->Value(), naipeSaida, trunfo)));
}

void TMesa::contaPontos()
{
    for (int s = 1; s <= 4; ++s)
        cartas[s]->setRealVal(quint8(regras::pontosCarta(cartas[s]->Value())));
}

void TMesa::fechaVaza()
{
    calculaForca();
    std::array<regras::Carta, 5> vaza{};
    for (int s = 1; s <= 4; ++s)
        vaza[s] = {naipeDe(cartas[s]), cartas[s]->Value()};
    const int vencedor = regras::vencedorVaza(vaza, saida, trunfo);
    cartas[vencedor]->raise();
    cartas[vencedor]->setHold(true);
    contaPontos();
    int pontos = 0;
    for (int s = 1; s <= 4; ++s)
        pontos += cartas[s]->RealVal();
    if (vencedor == 1 || vencedor == 3)
        m_jogo->pontosDupla1 += pontos;
    else
        m_jogo->pontosDupla2 += pontos;
    m_jogo->ehVezDo(vencedor);
    naMesa = 0;
    saida = 0;
    if (++m_jogo->vazasJogadas == 10)
        encerraMao();
    if (m_jogo->renunciaPermitida)
        m_jogo->renunciaPanel->show();
}

void TMesa::encerraMao()
{
    velca::TForm1 &j = *m_jogo;
    j.pontos1->setText(QString::number(j.pontosDupla1));
    j.pontos2->setText(QString::number(j.pontosDupla2));
    j.historico->appendPlainText(QStringLiteral("%1 - %2").arg(j.pontosDupla1).arg(j.pontosDupla2));
    const regras::Placar p = regras::pontuaMao(j.pontosDupla1, j.pontosDupla2, j.jogosDupla1, j.jogosDupla2,
                                               j.valorBase);
    j.pontos1Tot->setText(QString::number(p.mostrado1));
    j.pontos2Tot->setText(QString::number(p.mostrado2));
    j.jogosDupla1 = p.jogos1;
    j.jogosDupla2 = p.jogos2;
    j.valorBase = p.valorBase;
    j.vazasJogadas = 10;
}

void TMesa::limpaMesa()
{
    for (int s = 1; s <= 4; ++s) {
        TEPCard *c = cartas[s];
        if (m_jogo) {
            m_jogo->rodadaAnterior[s]->setSuit(c->Suit());
            m_jogo->rodadaAnterior[s]->setValue(c->Value());
        }
        c->hide();
        c->resize(71, 96);
        c->setHold(false);
    }
    if (m_jogo && m_jogo->vazasJogadas > 0)
        m_jogo->antBt->setEnabled(true);
}

void TMesa::colocaCarta(int assento, int naipe, int valor)
{
    if (naMesa == 0)
        limpaMesa();
    TEPCard *c = cartas[assento];
    if (regras::naipeValido(naipe))
        c->setSuit(TEPCard::Tsuit(naipe - 1));
    c->setValue(valor);
    c->show();
    c->raise();
    if (++naMesa == 1)
        saida = assento;
    if (naMesa == 4)
        fechaVaza();
    else
        m_jogo->ehVezDo(vizinho(assento, 1));
}

bool TMesa::jogaCarta(TEPCard *carta)
{
    const int naipeSaida = naMesa == 0 ? 0 : naipeDe(cartas[saida]);
    const bool temSaida = naMesa != 0 && m_jogo->mao->temNaipe(cartas[saida]);
    const QString jogada = QStringLiteral("SN %1 %2;").arg(naipeDe(carta)).arg(carta->Value());
    if (regras::seguePossivel(naipeDe(carta), naipeSaida, temSaida)) {
        m_jogo->envia(jogada);
    } else if (m_jogo->renunciaPermitida) {
        m_jogo->envia(jogada + QStringLiteral("RE;"));
    } else {
        return false;
    }
    carta->hide();
    return true;
}
