#include "bot/jogadorbot.h"
#include "cardcontrol/epicard.h"
#include "client/mesa.h"
#include "client/velca.h"
#include "server/guarda.h"
#include "server/servidor.h"
#include "sessao/reconexao.h"
#include "sessao/sessao.h"

#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QToolButton>
#include <QtTest>

#include <memory>

using velca::TForm1;

// The player window at a real table of three bots: its connection drops on its turn in the middle
// of a trick, it says so, comes back by itself and shows the table as it was; closing it leaves
// on purpose.
class tst_JanelaRetorno : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void voltaSozinhaEMostraAMesa();
    void fecharAJanelaLiberaOLugar();
    void cleanupTestCase();

private:
    std::unique_ptr<ServidorVelca> m_servidor;
    std::array<std::unique_ptr<JogadorBot>, 3> m_bots;
    std::unique_ptr<TForm1> m_janela;
    QStringList m_caixas;
};

void tst_JanelaRetorno::initTestCase()
{
    static QtMessageHandler anterior = nullptr;
    anterior = qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &ctx, const QString &msg) {
        if (!msg.startsWith(QLatin1String("This plugin does not support")))
            anterior(tipo, ctx, msg);
    });
    m_servidor = std::make_unique<ServidorVelca>();
    m_servidor->setSemente(9);
    QVERIFY(m_servidor->inicia(0, QHostAddress::LocalHost));

    // Ana (seat 3), then Bia in this window (seat 2), then Caio and Duda.
    const char *nomes[3] = {"Ana", "Caio", "Duda"};
    const int duplas[3] = {1, 1, 2};
    auto sentaBot = [&](int i) {
        m_bots[i] = std::make_unique<JogadorBot>(QString::fromLatin1(nomes[i]), duplas[i]);
        m_bots[i]->setAtraso(0);
        const int antes = m_servidor->conectados();
        m_bots[i]->conecta(QStringLiteral("127.0.0.1"), m_servidor->porta());
        return QTest::qWaitFor([&] { return m_servidor->conectados() == antes + 1; }, 10000);
    };
    QVERIFY(sentaBot(0));
    m_janela = std::make_unique<TForm1>();
    m_janela->caixa = [this](TForm1::Caixa, const QString &texto, TForm1::Botoes) {
        m_caixas.append(texto);
        return int(QMessageBox::Ok);
    };
    // The port typed with the address, as players do: coming back goes to that same port, not to
    // the window's default one (nothing listens at port 1).
    m_janela->servTxt->setText(QStringLiteral("127.0.0.1:%1").arg(m_servidor->porta()));
    m_janela->porta = 1;
    m_janela->nomeJogadorTxt->setText(QStringLiteral("Bia"));
    m_janela->duplaEsc->setCurrentIndex(1);
    m_janela->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
    m_janela->ConBtClick();
    QTRY_COMPARE(m_servidor->conectados(), 2);
    QVERIFY(sentaBot(1));
    QVERIFY(sentaBot(2));
    QTRY_VERIFY(!m_janela->sessao->ficha().isEmpty());
}

void tst_JanelaRetorno::voltaSozinhaEMostraAMesa()
{
    Sessao *s = m_janela->sessao;
    auto joga = [s] {
        for (int p = 1; p <= 10 && s->minhaVez(); ++p)
            if (s->mao()[p].naMao && s->jogaCarta(p))
                return;
    };
    // The window plays the first card it may whenever its turn comes, except once: on its turn in
    // the third trick with cards on the table its connection drops instead, and it plays nothing
    // until the test has looked at the table it came back to.
    bool derrubou = false;
    bool pausa = false;
    connect(s, &Sessao::vezMudou, this, [&, s](int vez) {
        if (vez != 1 || pausa)
            return;
        if (!derrubou && s->naMesa() > 0 && s->vazasJogadas() >= 2) {
            derrubou = pausa = true;
            s->socket()->abort();
            return;
        }
        QMetaObject::invokeMethod(this, joga, Qt::QueuedConnection);
    });
    QSignalSpy tentando(m_janela->reconexao, &Reconexao::tentando);
    QSignalSpy voltou(m_janela->reconexao, &Reconexao::voltou);
    QVERIFY(tentando.wait(30000));
    QVERIFY(m_janela->textoStatus().startsWith(QStringLiteral("Reconectando…")));
    QVERIFY(m_servidor->guarda()->guardado(2));
    // The table stays on the screen meanwhile.
    QCOMPARE(m_janela->jog2->text(), QStringLiteral("Ana"));
    QVERIFY(!m_janela->conBt->isEnabled());
    QVERIFY(m_janela->termBt->isEnabled());

    QVERIFY(voltou.wait(30000));
    QCOMPARE(m_janela->textoStatus(), QStringLiteral("De volta à mesa. Sua vez de jogar."));
    QCOMPARE(m_janela->jog1->text(), QStringLiteral("Bia"));
    QCOMPARE(m_janela->jog2->text(), QStringLiteral("Ana"));
    QCOMPARE(m_janela->jog3->text(), QStringLiteral("Duda"));
    QCOMPARE(m_janela->jog4->text(), QStringLiteral("Caio"));
    QVERIFY(m_janela->trunfoCard->isVisible());
    QVERIFY(m_janela->antBt->isEnabled());
    QVERIFY(m_janela->chatBox->toPlainText().contains(QStringLiteral("<SERVIDOR> - Bia voltou -")));
    int visiveis = 0;
    for (TEPCard *c : m_janela->mesa->cartas)
        visiveis += c && c->isVisible();
    QCOMPARE(visiveis, s->naMesa());
    QVERIFY(m_caixas.isEmpty());

    // The hand goes on to its end, scored alike by the window and the bots.
    QSignalSpy fim(s, &Sessao::maoEncerrada);
    QSignalSpy fimAna(m_bots[0].get(), &JogadorBot::maoEncerrada);
    QVERIFY(s->minhaVez());
    pausa = false;
    joga();
    QVERIFY(fim.wait(30000));
    QVERIFY(!fimAna.isEmpty() || fimAna.wait(10000));
    // Ana plays for the other side: her own points are Bia's opponents'.
    QCOMPARE(fim.first().at(0).toInt(), fimAna.first().at(1).toInt());
    QCOMPARE(fim.first().at(1).toInt(), fimAna.first().at(0).toInt());
    QCOMPARE(m_janela->pontos1->text(), QString::number(fim.first().at(0).toInt()));
}

void tst_JanelaRetorno::fecharAJanelaLiberaOLugar()
{
    QVERIFY(m_servidor->ocupado(2));
    m_janela->close();
    QTRY_VERIFY(!m_servidor->ocupado(2));
    QVERIFY(!m_servidor->guarda()->guardado(2));
}

void tst_JanelaRetorno::cleanupTestCase()
{
    m_janela.reset();
    for (auto &b : m_bots)
        b.reset();
    m_servidor.reset();
    QVERIFY(m_caixas.isEmpty());
}

QTEST_MAIN(tst_JanelaRetorno)
#include "tst_janelaretorno.moc"
