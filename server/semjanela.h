#pragma once

#include <QObject>
#include <QStringList>

#include <cstdio>
#include <optional>

#include "server/servidor.h"
class QSocketNotifier;

// The table server for a machine without a desktop: it listens at once, writes the console's log
// lines to standard output with a time stamp, and ends cleanly on SIGINT or SIGTERM.
class ServidorSemJanela : public QObject
{
    Q_OBJECT
public:
    struct Opcoes
    {
        quint16 porta = 12336;
        int nivel = 3;
        bool renuncia = false;
        int prazo = 120;        // seconds a dropped player's seat is held
        int substituto = 0;     // seconds before a bot plays in a held seat; 0 never
        int prazoSemAssentoMs = ServidorVelca::prazoSemAssentoPadraoMs;
        QString prefixo;        // put before every log line: which table, when one process runs several
    };

    // Raises the process's limit of open files to the most the system allows (one process may
    // hold many tables of four connections each); returns the limit now in force, -1 if unknown.
    static long ampliaLimiteArquivos();

    // The level names the operator types: "equilibrado", "medio" (or "médio"), "controlado",
    // "liberado". Anything else has no level.
    static std::optional<int> nivelDoNome(const QString &nome);

    ServidorSemJanela(ServidorVelca *servidor, const Opcoes &opcoes, FILE *saida = stdout,
                      QObject *parent = nullptr);
    ~ServidorSemJanela() override;

    // Starts listening; false when the port cannot be bound (the reason is logged).
    bool inicia();

    // Routes SIGINT and SIGTERM into the event loop, which then stops the server and quits.
    void capturaSinais();

    // Writes one log line with its time stamp (and the table's prefix).
    void escreve(const QString &linha);

signals:
    void encerrado();

private:
    void encerra();

    ServidorVelca *m_servidor;
    Opcoes m_opcoes;
    FILE *m_saida;
    QSocketNotifier *m_notificador = nullptr;
};
