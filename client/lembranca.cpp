/*
 * Fills the connection panel from the user's settings and saves it again each time the window asks
 * to connect.
 */
#include "lembranca.h"

#include "velca.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSettings>

namespace {

const QString chaveServidor = QStringLiteral("conexao/servidor");
const QString chaveApelido = QStringLiteral("conexao/apelido");
const QString chaveDupla = QStringLiteral("conexao/dupla");

} // namespace

void lembraConexao(velca::TForm1 &janela, QSettings &ajustes)
{
    // Cut to the box's length limit, like text typed into it.
    if (ajustes.contains(chaveServidor))
        janela.servTxt->setText(ajustes.value(chaveServidor).toString().left(janela.servTxt->maxLength()));
    // Quotes are stripped as when typing; an empty result leaves the box as it was.
    const QString apelido = ajustes.value(chaveApelido).toString().remove(QLatin1Char('"'));
    if (!apelido.isEmpty())
        janela.nomeJogadorTxt->setText(apelido.left(janela.nomeJogadorTxt->maxLength()));
    // A stored team that is not one of the combo's items is ignored.
    const int dupla = janela.duplaEsc->findText(ajustes.value(chaveDupla).toString());
    if (dupla >= 0)
        janela.duplaEsc->setCurrentIndex(dupla);

    // Captures the settings by reference, so they must outlive the window. The panel is saved on
    // every request, whether or not the connection then succeeds.
    QObject::connect(&janela, &velca::TForm1::conexaoPedida, &janela, [&janela, &ajustes] {
        ajustes.setValue(chaveServidor, janela.servTxt->text().trimmed());
        ajustes.setValue(chaveApelido, janela.nomeJogadorTxt->text());
        ajustes.setValue(chaveDupla, janela.duplaEsc->currentText());
        // Written to storage at once rather than at exit.
        ajustes.sync();
    });
}
