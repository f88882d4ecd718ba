#pragma once

#include "verifica.h"

#include <QtGlobal>
#include <QString>

// Log lines of the program under test are checked, then dropped: writing each one to the terminal
// would cost more than the input that caused it, and a fuzzer runs millions of inputs.
// Every line must stay short, whatever the input quoted in it.
inline void registroCurto(QtMsgType, const QMessageLogContext &, const QString &linha)
{
    VERIFICA(linha.size() < 200);
}

inline void silenciaRegistro()
{
    qInstallMessageHandler(registroCurto);
}
