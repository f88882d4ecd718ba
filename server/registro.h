#pragma once

#include <QDateTime>
#include <QFile>
#include <QJsonObject>
#include <QObject>
#include <QString>

class ServidorVelca;

// The record of every hand: one JSON object per line, appended to a file and flushed as soon as
// the hand has been scored, so a finished hand is on disk before anything else happens at the
// table. A line is written when a hand ends with its tenth trick and for every verdict on an
// accusation, since the players' programs score each verdict as a hand of its own.
class RegistroMaos : public QObject
{
    Q_OBJECT

public:
    explicit RegistroMaos(QObject *parent = nullptr);

    // Opens (creating if needed) the file to append to; false with erro() when it cannot.
    bool abre(const QString &caminho);
    QString erro() const { return m_erro; }
    QString caminho() const { return m_arquivo.fileName(); }

    // Writes a line for every hand the server's table finishes.
    void acompanha(ServidorVelca *servidor);

    // The line of the hand the server has just finished; hora is when it ended.
    static QJsonObject linha(const ServidorVelca &servidor, const QDateTime &hora);

    bool anota(const QJsonObject &mao);

private:
    QFile m_arquivo;
    QString m_erro;
};
