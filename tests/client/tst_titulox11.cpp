/*
 * Checks window titles as the X server stores them rather than as Qt reports them. Each test shows
 * a real window, runs xprop on its native id, and requires WM_NAME and _NET_WM_NAME to both equal
 * the expected text. The main window is followed across turn changes, and the two dialogs are
 * checked while the main title is switched. Message boxes are caught from a timer, because the
 * call that shows them blocks until they close. initTestCase must pass first, since winId names an
 * X window only on the xcb platform.
 */
#include "client/anterior.h"
#include "client/sobre.h"
#include "client/velca.h"
#include "sessao/sessao.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

// The titles as an X11 desktop sees them: WM_NAME and _NET_WM_NAME of the real windows, read back
// from the X server with xprop. Runs under Xvfb (see CMakeLists.txt).
class tst_TituloX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void janelaPrincipal();
    void janelasSecundarias();
    void caixas();
};

namespace {

// The two title properties of a window as the X server holds them; empty on failure.
QStringList titulosX11(const QWidget *w)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()),
                                          QStringLiteral("WM_NAME"), QStringLiteral("_NET_WM_NAME")});
    // A missing xprop, an unknown window or a run past ten seconds gives an empty list, which
    // never equals the two-item list the checks expect.
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return {};
    QStringList titulos;
    // WM_NAME(UTF8_STRING) = "Quilar's Velca Online 1.65"
    for (const QString &linha : QString::fromUtf8(xprop.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // For a line ending in = "Sobre", the first and last quotes bound the title, so mid(a + 1,
        // b - a - 1) yields Sobre. Inner quotes survive because the last quote is used, and a line
        // with fewer than two quotes adds nothing.
        const qsizetype a = linha.indexOf(QLatin1Char('"'));
        const qsizetype b = linha.lastIndexOf(QLatin1Char('"'));
        if (a >= 0 && b > a)
            titulos << linha.mid(a + 1, b - a - 1);
    }
    return titulos;
}

bool tituloX11(const QWidget *w, const QString &esperado)
{
    // Title changes reach the X server after a delay, so xprop is run again until both properties
    // match or five seconds pass.
    return QTest::qWaitFor([&] { return titulosX11(w) == QStringList{esperado, esperado}; }, 5000);
}

} // namespace

void tst_TituloX11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
}

void tst_TituloX11::janelaPrincipal()
{
    velca::TForm1 j;
    j.show();
    QVERIFY(QTest::qWaitForWindowExposed(&j));
    QVERIFY2(tituloX11(&j, QStringLiteral("Quilar's Velca Online 1.65")), qPrintable(titulosX11(&j).join('|')));
    j.sessao->ehVezDo(1);
    QVERIFY2(tituloX11(&j, QStringLiteral("Velca Online - SUA VEZ")), qPrintable(titulosX11(&j).join('|')));
    j.sessao->ehVezDo(2);
    QVERIFY2(tituloX11(&j, QStringLiteral("Quilar's Velca Online 1.65")), qPrintable(titulosX11(&j).join('|')));
}

void tst_TituloX11::janelasSecundarias()
{
    velca::TForm1 j;
    j.show();
    QVERIFY(QTest::qWaitForWindowExposed(&j));
    j.sessao->ehVezDo(1);
    // The cast gives the braced list one element type. The turn is set first, so each dialog must
    // keep its own title while the main window shows its switched one.
    for (QDialog *d : {static_cast<QDialog *>(j.Form2), static_cast<QDialog *>(j.Form3)}) {
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        const QString esperado = d == j.Form2 ? QStringLiteral("Sobre") : QStringLiteral("Rodada Anterior");
        QVERIFY2(tituloX11(d, esperado), qPrintable(titulosX11(d).join('|')));
        d->hide();
    }
}

void tst_TituloX11::caixas()
{
    velca::TForm1 j;
    j.show();
    QVERIFY(QTest::qWaitForWindowExposed(&j));
    const std::pair<velca::TForm1::Caixa, QString> casos[] = {
        {velca::TForm1::Caixa::Aviso, QStringLiteral("Warning")},
        {velca::TForm1::Caixa::Erro, QStringLiteral("Error")},
        {velca::TForm1::Caixa::Simples, QStringLiteral("Velca Online")},
    };
    for (const auto &[tipo, esperado] : casos) {
        QStringList vistos;
        QTimer fecha;
        fecha.setInterval(20);
        // caixa returns only once its box closes, so this timer is started before the call. Every
        // 20 ms it looks for the active modal box and waits until xprop can read it. It then
        // stores the titles, stops, and clicks Ok so that caixa returns.
        connect(&fecha, &QTimer::timeout, &fecha, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            vistos = titulosX11(box);
            if (vistos.isEmpty())
                return;
            fecha.stop();
            box->button(QMessageBox::Ok)->click();
        });
        fecha.start();
        j.caixa(tipo, QStringLiteral("texto"), velca::TForm1::Botoes::Ok);
        QCOMPARE(vistos, (QStringList{esperado, esperado}));
    }
}

QTEST_MAIN(tst_TituloX11)
#include "tst_titulox11.moc"
