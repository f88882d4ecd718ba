/*
 * Writes the card pictures of desenho into a folder; after --folha it saves a contact sheet of
 * them instead, and after --icones it saves program icons, so the first argument picks the mode.
 * The sheet uses the freshly drawn files unless a folder is given, in which case each file is read
 * from it under the same name. Usage errors print the help and return 2, failed reads or writes
 * print a message and return 1, and success returns 0.
 */
#include "desenho.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

int uso()
{
    std::fprintf(stderr,
                 "uso: cartas <pasta>                          grava as figuras em <pasta>\n"
                 "     cartas --folha <folha.png> [pasta] [--escala N]\n"
                 "                                             folha de contato das figuras de <pasta>\n"
                 "                                             (ou recém-desenhadas), ampliada N vezes (2)\n"
                 "     cartas --icones <pasta>                 grava os ícones dos programas em <pasta>\n"
                 "                                             (jogador-N.png e servidor-N.png)\n");
    return 2;
}

bool grava(const QString &caminho, const QByteArray &bytes)
{
    QFile f(caminho);
    // A short write is treated like a failed open.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cartas: não foi possível gravar %s\n", qPrintable(caminho));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return uso();

    if (args.first() == QLatin1String("--folha")) {
        args.removeFirst();
        int escala = 2;
        // --escala may stand anywhere after --folha; it and its value are taken out before the
        // positional arguments are counted, so "--folha f.png --escala 3 pasta" is accepted.
        const int i = args.indexOf(QStringLiteral("--escala"));
        if (i >= 0) {
            if (i + 1 >= args.size())
                return uso();
            // A non-numeric value reads as 0 and is raised to 1; anything above 8 becomes 8.
            escala = qBound(1, args.at(i + 1).toInt(), 8);
            args.remove(i, 2);
        }
        if (args.isEmpty() || args.size() > 2)
            return uso();
        QList<desenho::Arquivo> lista = desenho::arquivos();
        if (args.size() == 2) {
            const QDir pasta(args.at(1));
            // Only the bytes are replaced, while the names come from arquivos(); one missing file
            // aborts before any sheet is saved.
            for (desenho::Arquivo &a : lista) {
                QFile f(pasta.filePath(a.nome));
                if (!f.open(QIODevice::ReadOnly)) {
                    std::fprintf(stderr, "cartas: falta %s\n", qPrintable(f.fileName()));
                    return 1;
                }
                a.bytes = f.readAll();
            }
        }
        const QImage folha = desenho::folha(lista, escala);
        if (!folha.save(args.at(0), "PNG")) {
            std::fprintf(stderr, "cartas: não foi possível gravar %s\n", qPrintable(args.at(0)));
            return 1;
        }
        return 0;
    }

    const bool icones = args.first() == QLatin1String("--icones");
    if (icones)
        args.removeFirst();
    if (args.size() != 1)
        return uso();
    const QDir pasta(args.first());
    // mkpath also creates any missing parent folders.
    if (!pasta.exists() && !QDir().mkpath(pasta.path())) {
        std::fprintf(stderr, "cartas: não foi possível criar %s\n", qPrintable(pasta.path()));
        return 1;
    }
    if (icones) {
        for (int tamanho : desenho::tamanhosDeIcone())
            for (bool servidor : { false, true }) {
                // Size 32 with the server variant gives "servidor-32.png".
                const QString nome = QStringLiteral("%1-%2.png")
                                         .arg(servidor ? QStringLiteral("servidor") : QStringLiteral("jogador"))
                                         .arg(tamanho);
                if (!desenho::icone(tamanho, servidor).save(pasta.filePath(nome), "PNG")) {
                    std::fprintf(stderr, "cartas: não foi possível gravar %s\n", qPrintable(pasta.filePath(nome)));
                    return 1;
                }
            }
        return 0;
    }
    for (const desenho::Arquivo &a : desenho::arquivos())
        if (!grava(pasta.filePath(a.nome), a.bytes))
            return 1;
    return 0;
}
