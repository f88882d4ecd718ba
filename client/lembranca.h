#pragma once

class QSettings;
namespace velca { class TForm1; }

// The connection panel is remembered between runs: the last server address, nickname and team go
// into the user's settings whenever the player connects, and fill the panel at the next start.
// Command-line options are applied after this, so they win.
void lembraConexao(velca::TForm1 &janela, QSettings &ajustes);
