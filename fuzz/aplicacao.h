#pragma once

// For the targets that run Qt objects: one application object for the whole run, made before the
// first input, and the log lines of the program under test checked, then dropped. Writing each one
// to the terminal would cost more than the input that caused it, and a fuzzer runs millions.
#include "verifica.h"

#include <QCoreApplication>
#include <QString>

// Every line must stay short, whatever the input quoted in it.
inline void registroCurto(QtMsgType, const QMessageLogContext &, const QString &linha)
{
    VERIFICA(linha.size() < 200);
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler(registroCurto);
    return 0;
}
