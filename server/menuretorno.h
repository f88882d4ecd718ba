#pragma once

#include <QMenu>

class GuardaAssentos;
class QActionGroup;

// The console's "Retorno" menu: how long the seat of a player whose connection dropped is held,
// and after how long a bot plays in a held seat. The choices act on the server's GuardaAssentos
// and show its current values, those given on the command line included.
class MenuRetorno : public QMenu
{
    Q_OBJECT
public:
    static constexpr int prazos[] = {30, 60, 120, 300, 0};
    static constexpr int substitutos[] = {0, 10, 30, 60};

    MenuRetorno(GuardaAssentos *guarda, QWidget *parent = nullptr);

    QAction *itemPrazo(int segundos) const;
    QAction *itemSubstituto(int segundos) const;

private:
    void mostra();

    GuardaAssentos *m_guarda;
    QActionGroup *m_prazos;
    QActionGroup *m_substitutos;
};
