#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs a program to its end for the command-line and install tests.
struct SaidaDoProcesso
{
    bool terminou = false;   // ended normally within the time
    int codigo = -1;
    QString saida, erro;
};

// No display of any kind: no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, as on a server or in a
// plain terminal.
inline QProcessEnvironment ambienteSemTela()
{
    QProcessEnvironment a = QProcessEnvironment::systemEnvironment();
    for (const char *v : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        a.remove(QString::fromLatin1(v));
    return a;
}

// `extras` are NAME=value pairs added to the environment.
inline SaidaDoProcesso rodaProcesso(const QString &programa, const QStringList &args,
                                    QProcessEnvironment ambiente = ambienteSemTela(),
                                    const QStringList &extras = {})
{
    for (const QString &e : extras)
        ambiente.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    QProcess p;
    p.setProcessEnvironment(ambiente);
    p.start(programa, args);
    SaidaDoProcesso s;
    s.terminou = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    s.codigo = p.exitCode();
    s.saida = QString::fromUtf8(p.readAllStandardOutput());
    s.erro = QString::fromUtf8(p.readAllStandardError());
    return s;
}
