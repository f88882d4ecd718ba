#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QVector>

// Every picture of the player program, drawn from scratch. The card pictures use one fixed
// 16-colour palette and no antialiasing, so they stay crisp at 71 x 96; the table and the
// buttons are true-colour.
namespace desenho {

QVector<QRgb> paleta();

// 71 x 96, Indexed8 with at most 16 colours (the palette above).
QImage face(char naipe, int valor);       // naipe: 'C', 'D', 'H' or 'S'; valor 2..14
QImage verso(const QString &nome);        // STANDARD, EGYPT, SUITS, CRYSTALS

QImage mesa();                            // 541 x 420
QImage botao(const QString &nome);        // antBt, distBt, conBt, termBt

// The programs' icons for the desktop menus, `tamanho` x `tamanho`, transparent around: the ace of
// hearts (in front of the ace of spades from 32 px on); the server's icon lays it on a round
// green table. Below 32 px the card stands upright on whole pixels so it stays readable at 16.
QImage icone(int tamanho, bool servidor);
// The sizes installed under share/icons/hicolor/.
QList<int> tamanhosDeIcone();

struct Arquivo {
    QString nome;                         // file name inside resources/
    QByteArray bytes;
};
// Every file of resources/, encoded exactly as committed.
QList<Arquivo> arquivos();

// One picture with all 56 cards, the backs squeezed as on the trump card, the buttons and the
// table, enlarged `escala` times without smoothing.
QImage folha(const QList<Arquivo> &lista, int escala);

} // namespace desenho
