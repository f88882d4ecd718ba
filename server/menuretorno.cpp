/*
 * Builds the console's Retorno menu from two checkable groups, one of seat-holding times and one
 * of bot delays, with each item carrying its seconds as data. Choosing an item writes that value
 * to the GuardaAssentos and then calls mostra. mostra reads the guard back, so the check marks
 * follow the guard's values rather than the last click.
 */
#include "menuretorno.h"

#include "server/guarda.h"

#include <QActionGroup>

MenuRetorno::MenuRetorno(GuardaAssentos *guarda, QWidget *parent)
    : QMenu(QStringLiteral("Retorno"), parent), m_guarda(guarda)
{
    setObjectName(QStringLiteral("Retorno1"));
    m_prazos = new QActionGroup(this);
    m_substitutos = new QActionGroup(this);
    // Optional, so that a value given on the command line that no item shows leaves none checked.
    m_prazos->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    m_substitutos->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);

    addSection(QStringLiteral("Lugar de quem caiu"));
    // A zero in prazos means the seat is freed at once and gets its own label instead of "0 s".
    for (const int s : prazos) {
        QAction *a = addAction(s == 0 ? QStringLiteral("Liberar de imediato")
                                      : QStringLiteral("Guardar por %1 s").arg(s));
        a->setCheckable(true);
        a->setData(s);
        m_prazos->addAction(a);
        // After the guard is set, mostra redraws both groups, which also turns the bot items off
        // when zero was chosen.
        connect(a, &QAction::triggered, this, [this, s] {
            m_guarda->setPrazo(s);
            mostra();
        });
    }
    addSection(QStringLiteral("Robô substituto"));
    for (const int s : substitutos) {
        QAction *a = addAction(s == 0 ? QStringLiteral("Sem robô")
                                      : QStringLiteral("Robô após %1 s").arg(s));
        a->setCheckable(true);
        a->setData(s);
        m_substitutos->addAction(a);
        connect(a, &QAction::triggered, this, [this, s] {
            m_guarda->setSubstituto(s);
            mostra();
        });
    }
    // Values can change outside this menu, so the marks are read again from the guard each time it
    // opens.
    connect(this, &QMenu::aboutToShow, this, &MenuRetorno::mostra);
    mostra();
}

QAction *MenuRetorno::itemPrazo(int segundos) const
{
    // Returns the first item whose data equals segundos, or nullptr when no item shows it;
    // itemPrazo(45), for example, gives nullptr.
    for (QAction *a : m_prazos->actions())
        if (a->data().toInt() == segundos)
            return a;
    return nullptr;
}

QAction *MenuRetorno::itemSubstituto(int segundos) const
{
    for (QAction *a : m_substitutos->actions())
        if (a->data().toInt() == segundos)
            return a;
    return nullptr;
}

void MenuRetorno::mostra()
{
    // A guard value that is not on the list, such as 45, leaves every item of that group
    // unchecked.
    for (QAction *a : m_prazos->actions())
        a->setChecked(a->data().toInt() == m_guarda->prazo());
    for (QAction *a : m_substitutos->actions())
        a->setChecked(a->data().toInt() == m_guarda->substituto());
    // Without holding there is nothing for a bot to keep.
    for (QAction *a : m_substitutos->actions())
        a->setEnabled(m_guarda->prazo() > 0);
}
