#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QLockFile;
class QWidget;

// Where a player window opens. Two players on one machine (a second person at a shared table, or
// a developer) would otherwise get two windows exactly on top of each other. Each running window
// holds a numbered place through a lock file, which the system frees when the program ends, crash
// included; place 0 is the window's usual place, the next ones lie beside it.
class LugarJanela
{
public:
    // Takes the lowest free place among the lock files in pasta (the user's runtime folder when empty).
    explicit LugarJanela(const QString &pasta = QString());
    ~LugarJanela();

    int numero() const { return m_numero; }
    // Moves the window, not yet shown, to its place on its screen.
    void posiciona(QWidget &janela) const;

    // Place n of windows of this size on a screen with this free area: rows of places from the
    // usual one rightwards and then downwards; past the last whole place, a cascade.
    static QPoint lugar(int n, QSize tamanho, QRect tela, QPoint usual = {47, 167});

private:
    std::unique_ptr<QLockFile> m_trava;
    int m_numero = 0;
};
