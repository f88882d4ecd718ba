/*
 * Makes layout fonts by Windows family name. On the first call it registers open families as
 * substitutes, and it narrows the two families whose substitutes run wider.
 */
#include "fontes.h"

#include <QStringList>

namespace {

void registraSubstitutos()
{
    // A static initialised by a lambda: the registration runs once per process, on the first call
    // of fonte.
    static const bool feito = [] {
        const QStringList sans = {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                  QStringLiteral("DejaVu Sans")};
        // Each of these families gets the same sans-serif list, tried in order.
        for (const char *f : {"Tahoma", "MS Sans Serif", "Trebuchet MS", "Gautami", "Default", "Arial Black"})
            QFont::insertSubstitutions(QString::fromLatin1(f), sans);
        QFont::insertSubstitutions(QStringLiteral("MS Serif"),
                                   {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")});
        QFont::insertSubstitutions(QStringLiteral("Courier New"),
                                   {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")});
        return true;
    }();
    Q_UNUSED(feito);
}

} // namespace

QFont fonte(const char *familia, int pixels, bool negrito)
{
    registraSubstitutos();
    QFont f(QString::fromLatin1(familia));
    f.setPixelSize(pixels);
    f.setBold(negrito);
    // The stand-ins run wider than these two narrow faces; the layout's boxes are sized for them.
    if (qstrcmp(familia, "Trebuchet MS") == 0)
        f.setStretch(88);
    else if (qstrcmp(familia, "Tahoma") == 0)
        f.setStretch(94);
    return f;
}
