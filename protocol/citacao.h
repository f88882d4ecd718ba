#pragma once

#include <QString>

// Input from the network quoted in a log line or a message: at most limiteCitacao characters of
// it, control characters shown as "?", so a hostile peer can neither flood the log with one
// enormous line nor write terminal controls into it.
constexpr int limiteCitacao = 40;

QString citaEntrada(const QString &texto);
