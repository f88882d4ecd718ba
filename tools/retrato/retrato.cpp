// Writes a picture of a player window in the middle of a hand: a table server and four player
// windows run in this process, off screen; the players join, the cards are dealt, one trick and
// three cards of the next are played, and the first window is saved as a PNG.
//
//   velcaRetrato [janela.png [anterior.png [sobre.png]]]     (default velca-retrato.png)
//
// The optional second and third files get the previous-trick and About windows of that player.

#include "client/deck.h"
#include "client/mesa.h"
#include "client/anterior.h"
#include "client/sobre.h"
#include "client/velca.h"
#include "cardcontrol/epicard.h"
#include "server/servidor.h"
#include "sessao/sessao.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

namespace {

bool espera(const std::function<bool()> &condicao, int ms = 10000)
{
    QDeadlineTimer prazo(ms);
    while (!condicao()) {
        if (prazo.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// A card the follow-suit rule lets this player play now.
TEPCard *cartaLegal(velca::TForm1 &j)
{
    const Sessao &s = *j.sessao;
    TEPCard *qualquer = nullptr;
    for (int i = 1; i <= 10; ++i) {
        TEPCard *c = j.mao->cartas[i];
        if (c->isHidden())
            continue;
        if (!qualquer)
            qualquer = c;
        if (s.naMesa() > 0 && int(c->Suit()) + 1 == s.cartasMesa()[s.saida()].naipe)
            return c;
    }
    return qualquer;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString arquivo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("velca-retrato.png");
    QTextStream erro(stderr);

    ServidorVelca servidor;
    servidor.setSemente(1965);
    if (!servidor.inicia(0, QHostAddress::LocalHost)) {
        erro << "velcaRetrato: the table server could not listen\n";
        return 1;
    }

    const QStringList nomes = {QStringLiteral("Ana"), QStringLiteral("Bia"), QStringLiteral("Caio"),
                               QStringLiteral("Duda")};
    std::vector<std::unique_ptr<velca::TForm1>> janelas;
    for (int i = 0; i < 4; ++i) {
        auto j = std::make_unique<velca::TForm1>();
        j->caixa = [&erro](velca::TForm1::Caixa, const QString &texto, velca::TForm1::Botoes) {
            erro << "velcaRetrato: message box: " << texto << '\n';
            return 1024;
        };
        j->servTxt->setText(QStringLiteral("127.0.0.1"));
        j->porta = servidor.porta();
        j->nomeJogadorTxt->setText(nomes[i]);
        j->duplaEsc->setCurrentIndex(i % 2);
        j->show();
        j->ConBtClick();
        // one at a time, so the seats follow the order of joining
        if (!espera([&] { return servidor.conectados() == i + 1 && !j->sessao->nome(1).isEmpty(); })) {
            erro << "velcaRetrato: player " << nomes[i] << " was not seated\n";
            return 1;
        }
        janelas.push_back(std::move(j));
    }
    auto daVez = [&]() -> velca::TForm1 * {
        for (auto &j : janelas)
            if (j->sessao->minhaVez())
                return j.get();
        return nullptr;
    };
    if (!espera([&] { return daVez() != nullptr; })) {
        erro << "velcaRetrato: the hand did not start\n";
        return 1;
    }
    for (int jogada = 0; jogada < 7; ++jogada) {
        if (!espera([&] { return daVez() != nullptr; })) {
            erro << "velcaRetrato: nobody's turn\n";
            return 1;
        }
        velca::TForm1 *j = daVez();
        const int antes = j->sessao->naMesa() + 4 * j->sessao->vazasJogadas();
        emit cartaLegal(*j)->clicked();
        if (!espera([&] { return j->sessao->naMesa() + 4 * j->sessao->vazasJogadas() > antes; })) {
            erro << "velcaRetrato: a play was not relayed\n";
            return 1;
        }
    }
    // all four have seen the last play
    espera([&] {
        for (auto &j : janelas)
            if (j->sessao->naMesa() != 3)
                return false;
        return true;
    });
    velca::TForm1 &alvo = *janelas.front();
    const QPixmap retrato = alvo.grab();
    if (!retrato.save(arquivo, "PNG")) {
        erro << "velcaRetrato: could not write " << arquivo << '\n';
        return 1;
    }
    erro << "velcaRetrato: wrote " << arquivo << '\n';
    const std::pair<QDialog *, int> extras[] = {{alvo.Form3, 2}, {alvo.Form2, 3}};
    for (const auto &[janela, arg] : extras) {
        if (argc <= arg)
            break;
        janela->show();
        const QString nome = QString::fromLocal8Bit(argv[arg]);
        if (!janela->grab().save(nome, "PNG")) {
            erro << "velcaRetrato: could not write " << nome << '\n';
            return 1;
        }
        janela->hide();
        erro << "velcaRetrato: wrote " << nome << '\n';
    }
    return 0;
}
