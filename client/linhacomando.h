#pragma once

#include "cli/ajuda.h"

#include <QString>

class QCommandLineParser;
namespace velca { class TForm1; }

// The options for launchers and tests: --server ADDR --name NICK --team 1|2 [--port N] --connect
// fill the connection panel and connect at once. Without options the program starts with an empty panel, as always.
// The program's name, description and options, for the help text and the parser.
ajuda::Programa programaDoJogador();
void declaraOpcoes(QCommandLineParser &parser);

// Puts the parsed options into the window's connection panel; returns an error text for a bad
// value, empty when all is well. The connection itself is left to the caller (conectaPedido).
QString aplicaOpcoes(const QCommandLineParser &parser, velca::TForm1 &janela);
bool conectaPedido(const QCommandLineParser &parser);
