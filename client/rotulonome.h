#pragma once

#include <QLabel>
#include <QStringList>

// A label for player names in a fixed, narrow place. text() keeps the whole text; when it does not
// fit, the label draws it cut with "…" and shows the whole text as its tooltip. A text made of
// parts (the two names of a team joined by "/") is cut part by part, so both names stay in sight.
class RotuloNome : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    void setPartes(const QStringList &partes, const QString &separador);
    // What the label draws: text() itself, or its parts cut to share the label's width.
    QString textoMostrado() const;
    bool cortado() const { return textoMostrado() != text(); }

protected:
    void paintEvent(QPaintEvent *evento) override;
    bool event(QEvent *evento) override;

private:
    QStringList m_partes;
    QString m_separador;
};
