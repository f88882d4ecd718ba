#include "lugarjanela.h"

#include <QDir>
#include <QLayout>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

namespace {

const int maximoDeLugares = 16;
// The window's frame is not known before it is shown: room for a title bar and borders.
const QSize moldura(12, 40);
const int cascata = 32;

} // namespace

LugarJanela::LugarJanela(const QString &pasta)
{
    QString dir = pasta;
    if (dir.isEmpty()) {
        dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (dir.isEmpty() || !QDir(dir).exists())
            dir = QDir::tempPath();
    }
    const QString usuario = qEnvironmentVariable("USER", QStringLiteral("jogador"));
    for (int n = 0; n < maximoDeLugares; ++n) {
        auto trava = std::make_unique<QLockFile>(
            QDir(dir).filePath(QStringLiteral("velcaOnline-%1-janela%2.lock").arg(usuario).arg(n)));
        // Only a lock whose program has ended is stale, however long a game lasts.
        trava->setStaleLockTime(0);
        if (trava->tryLock(0)) {
            m_trava = std::move(trava);
            m_numero = n;
            return;
        }
    }
    m_numero = maximoDeLugares;
}

LugarJanela::~LugarJanela() = default;

void LugarJanela::posiciona(QWidget &janela) const
{
    QScreen *tela = janela.screen();
    if (!tela)
        return;
    // Before the first show the window has not taken its fixed size yet.
    janela.ensurePolished();
    if (janela.layout())
        janela.layout()->activate();
    janela.move(lugar(m_numero, janela.size(), tela->availableGeometry()));
}

QPoint LugarJanela::lugar(int n, QSize tamanho, QRect tela, QPoint usual)
{
    const QSize passo = tamanho + moldura;
    const QPoint inicio = usual + tela.topLeft();
    const int colunas = qMax(1, (tela.right() + 1 - inicio.x()) / passo.width());
    const int linhas = qMax(1, (tela.bottom() + 1 - inicio.y()) / passo.height());
    if (n < colunas * linhas)
        return inicio + QPoint(n % colunas * passo.width(), n / colunas * passo.height());
    const int k = n - colunas * linhas + 1;
    return inicio + QPoint(cascata * k, cascata * k);
}
