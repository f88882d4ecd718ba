#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>

namespace {

// The fields stay zero and valido stays false unless leCabecalho found a complete header.
struct CabecalhoBmp {
    bool valido = false;
    quint32 tamanhoArquivo = 0, inicioPixels = 0, tamanhoInfo = 0, compressao = 0, coresUsadas = 0;
    qint32 largura = 0, altura = 0;
    quint16 planos = 0, bits = 0;
};

CabecalhoBmp leCabecalho(const QByteArray &b)
{
    CabecalhoBmp c;
    // 54 bytes are the 14-byte file header plus the 40-byte info header; the offsets read below
    // are fixed positions inside those two headers, all little-endian.
    if (b.size() < 54 || !b.startsWith("BM"))
        return c;
    const uchar *d = reinterpret_cast<const uchar *>(b.constData());
    c.tamanhoArquivo = qFromLittleEndian<quint32>(d + 2);
    c.inicioPixels = qFromLittleEndian<quint32>(d + 10);
    c.tamanhoInfo = qFromLittleEndian<quint32>(d + 14);
    c.largura = qFromLittleEndian<qint32>(d + 18);
    c.altura = qFromLittleEndian<qint32>(d + 22);
    c.planos = qFromLittleEndian<quint16>(d + 26);
    c.bits = qFromLittleEndian<quint16>(d + 28);
    c.compressao = qFromLittleEndian<quint32>(d + 30);
    c.coresUsadas = qFromLittleEndian<quint32>(d + 46);
    c.valido = true;
    return c;
}

QByteArray conteudo(const QString &caminho)
{
    QFile f(caminho);
    // A path that cannot be opened, such as a resource not compiled in, gives an empty array,
    // which callers treat as missing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every picture the player program asks for.
QStringList nomesDosCartoes()
{
    QStringList l;
    // 52 faces, the suits C, D, H and S each with values 2 to 14 (C2 to C14 and so on), then the
    // four backs.
    for (const char *naipe : { "C", "D", "H", "S" })
        for (int v = 2; v <= 14; ++v)
            l << QString::fromLatin1(naipe) + QString::number(v) + ".bmp";
    l << "STANDARD.bmp" << "EGYPT.bmp" << "SUITS.bmp" << "CRYSTALS.bmp";
    return l;
}

QStringList todosOsNomes()
{
    // Adds the four button bitmaps and the table background: every file the generator writes when
    // given only a directory.
    return nomesDosCartoes() << "antBt.bmp" << "distBt.bmp" << "conBt.bmp" << "termBt.bmp"
                             << "mesa.jpg";
}

bool rodaGerador(const QStringList &args, QString *erro)
{
    QProcess p;
    p.start(QStringLiteral(VELCA_CARTAS), args);
    // Waits up to two minutes; a timeout or a nonzero exit fills erro, which callers print through
    // QVERIFY2.
    if (!p.waitForFinished(120000)) {
        *erro = QStringLiteral("the generator did not finish: ") + p.errorString();
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *erro = QStringLiteral("the generator failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace

class tst_Figuras : public QObject
{
    Q_OBJECT

private slots:
    void bitmapNosRecursos_data();
    void bitmapNosRecursos();
    void fundoDaMesa();
    void geradorReproduzOsArquivos();
    void folhaDeContato();
    void geradorReproduzOsIcones();
    void iconeLegivelEm16_data();
    void iconeLegivelEm16();
};

void tst_Figuras::bitmapNosRecursos_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QSize>("tamanho");
    QTest::addColumn<int>("bits");
    for (const QString &n : nomesDosCartoes())
        QTest::newRow(qPrintable(n)) << n << QSize(71, 96) << 4;
    QTest::newRow("antBt") << "antBt.bmp" << QSize(58, 31) << 24;
    QTest::newRow("distBt") << "distBt.bmp" << QSize(58, 31) << 24;
    QTest::newRow("conBt") << "conBt.bmp" << QSize(23, 16) << 24;
    QTest::newRow("termBt") << "termBt.bmp" << QSize(23, 16) << 24;
}

void tst_Figuras::bitmapNosRecursos()
{
    QFETCH(QString, nome);
    QFETCH(QSize, tamanho);
    QFETCH(int, bits);
    const QString caminho = QStringLiteral(":/resources/") + nome;
    const QByteArray b = conteudo(caminho);
    QVERIFY2(!b.isEmpty(), qPrintable(caminho + " is not among the resources"));

    const CabecalhoBmp c = leCabecalho(b);
    QVERIFY(c.valido);
    QCOMPARE(c.tamanhoInfo, quint32(40));
    QCOMPARE(c.largura, tamanho.width());
    QCOMPARE(c.altura, tamanho.height());
    QCOMPARE(c.planos, quint16(1));
    QCOMPARE(int(c.bits), bits);
    QCOMPARE(c.compressao, quint32(0));
    // Rows are padded to a multiple of 4 bytes: a 71-wide 4-bit row is (284+31)/32*4 = 36 bytes,
    // and a 58-wide 24-bit row is (1392+31)/32*4 = 176.
    const quint32 bytesLinha = ((quint32(c.largura) * c.bits + 31) / 32) * 4;
    // A 4-bit image carries a 16-entry palette of 4 bytes each; 24-bit images have none, so their
    // pixels start right after the 54 header bytes.
    const quint32 paleta = bits == 4 ? 16 * 4 : 0;
    if (bits == 4)
        QVERIFY(c.coresUsadas == 0 || c.coresUsadas == 16);
    QCOMPARE(c.inicioPixels, quint32(14 + 40) + paleta);
    // For a card: 54 + 64 + 36*96 = 3574 bytes, and the real file must have exactly that length.
    QCOMPARE(c.tamanhoArquivo, c.inicioPixels + bytesLinha * quint32(c.altura));
    QCOMPARE(quint32(b.size()), c.tamanhoArquivo);

    const QImage img(caminho);
    QCOMPARE(img.size(), tamanho);
}

void tst_Figuras::fundoDaMesa()
{
    const QByteArray b = conteudo(QStringLiteral(":/resources/mesa.jpg"));
    // FF D8 is the JPEG start-of-image marker.
    QVERIFY(b.startsWith("\xff\xd8"));
    const QImage img = QImage::fromData(b, "JPEG");
    QCOMPARE(img.size(), QSize(541, 420));
    // A dark green table, darker still inside the playing area on the left.
    const QColor fora = img.pixelColor(470, 300);
    const QColor dentro = img.pixelColor(180, 270);
    QVERIFY(fora.green() > fora.red() + 20 && fora.green() > fora.blue() + 20);
    QVERIFY(fora.green() < 140);
    QVERIFY(dentro.green() + 15 < fora.green());
}

void tst_Figuras::geradorReproduzOsArquivos()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    QString erro;
    QVERIFY2(rodaGerador({ pasta.path() }, &erro), qPrintable(erro));

    const QStringList esperados = todosOsNomes();
    // Both lists are sorted before comparing, so any extra or missing file fails and the order of
    // entryList does not matter.
    QStringList gerados = QDir(pasta.path()).entryList(QDir::Files);
    gerados.sort();
    QStringList ordenados = esperados;
    ordenados.sort();
    QCOMPARE(gerados, ordenados);

    const QDir recursos(QStringLiteral(VELCA_RECURSOS));
    for (const QString &n : esperados) {
        const QByteArray novo = conteudo(QDir(pasta.path()).filePath(n));
        QVERIFY2(!novo.isEmpty(), qPrintable(n));
        // Each generated file must equal both the committed copy and the compiled-in copy byte for
        // byte, which ties all three together.
        QVERIFY2(novo == conteudo(recursos.filePath(n)),
                 qPrintable(n + " differs from the committed file"));
        QVERIFY2(novo == conteudo(QStringLiteral(":/resources/") + n),
                 qPrintable(n + " differs from the one built into the program"));
    }
}

void tst_Figuras::folhaDeContato()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    const QString saida = QDir(pasta.path()).filePath(QStringLiteral("folha.png"));
    QString erro;
    QVERIFY2(rodaGerador({ QStringLiteral("--folha"), saida, QStringLiteral(VELCA_RECURSOS),
                           QStringLiteral("--escala"), QStringLiteral("1") }, &erro),
             qPrintable(erro));
    const QImage folha(saida, "PNG");
    QVERIFY(!folha.isNull());
    // Leaves room for 13 cards across and five card rows, plus the 420-pixel height of the table
    // picture.
    QVERIFY(folha.width() >= 13 * 71 && folha.height() >= 5 * 96 + 420);
    // The first card of the sheet is the two of clubs, unchanged.
    const QImage c2 = QImage(QStringLiteral(":/resources/C2.bmp")).convertToFormat(QImage::Format_RGB32);
    // At scale 1 the sheet puts its first card at (6,6).
    QCOMPARE(folha.convertToFormat(QImage::Format_RGB32).copy(6, 6, 71, 96), c2);
}

void tst_Figuras::geradorReproduzOsIcones()
{
    QTemporaryDir pasta;
    QVERIFY(pasta.isValid());
    QString erro;
    QVERIFY2(rodaGerador({ QStringLiteral("--icones"), pasta.path() }, &erro), qPrintable(erro));

    const QDir gerados(pasta.path());
    const QDir guardados(QStringLiteral(VELCA_ICONES));
    QStringList nomes = gerados.entryList(QDir::Files);
    // The generated names must match the committed icons exactly, 16 files in all.
    QCOMPARE(nomes, guardados.entryList(QDir::Files));
    QCOMPARE(nomes.size(), 2 * 8);
    for (const QString &n : nomes) {
        const QImage novo = QImage(gerados.filePath(n)).convertToFormat(QImage::Format_ARGB32);
        const QImage guardado = QImage(guardados.filePath(n)).convertToFormat(QImage::Format_ARGB32);
        // The size is read from the name between the first hyphen and the dot, so jogador-16.png
        // gives 16.
        const int tamanho = n.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0).toInt();
        QCOMPARE(novo.size(), QSize(tamanho, tamanho));
        QCOMPARE(guardado.size(), novo.size());
        // Antialiased drawing may round a blend differently on another processor: allow a step or two.
        int pior = 0;
        for (int y = 0; y < novo.height(); ++y)
            for (int x = 0; x < novo.width(); ++x) {
                const QRgb a = novo.pixel(x, y), b = guardado.pixel(x, y);
                // pior keeps the largest difference seen in any channel, over all pixels.
                pior = std::max({ pior, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)),
                              qAbs(qBlue(a) - qBlue(b)), qAbs(qAlpha(a) - qAlpha(b)) });
            }
        QVERIFY2(pior <= 2, qPrintable(n + " differs from the committed icon by " + QString::number(pior)));
    }
}

void tst_Figuras::iconeLegivelEm16_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("player") << "jogador-16.png";
    QTest::newRow("server") << "servidor-16.png";
}

void tst_Figuras::iconeLegivelEm16()
{
    // At 16 px the icon is still a white card with a red heart on it, on a transparent ground
    // (the player's) or a green table (the server's).
    QFETCH(QString, nome);
    const QImage img = QImage(QDir(QStringLiteral(VELCA_ICONES)).filePath(nome)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(img.size(), QSize(16, 16));
    int branco = 0, vermelho = 0, verde = 0, transparente = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QColor c = img.pixelColor(x, y);
            // Each pixel counts toward the first class it matches only, so a nearly transparent
            // pixel is never counted by its colour.
            if (c.alpha() < 40)
                ++transparente;
            else if (c.red() > 230 && c.green() > 230 && c.blue() > 230)
                ++branco;
            else if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                ++vermelho;
            else if (c.green() > c.red() + 30 && c.green() > c.blue() + 20)
                ++verde;
        }
    QVERIFY2(vermelho >= 12, qPrintable(QString::number(vermelho)));
    QVERIFY2(branco >= 20, qPrintable(QString::number(branco)));
    // The heart sits in the middle of the card.
    const QColor meio = img.pixelColor(8, 8);
    QVERIFY(meio.red() > 150 && meio.green() < 90);
    if (nome.startsWith(QLatin1String("jogador"))) {
        QVERIFY(transparente >= 30);
        // The player's corner pixel must be fully transparent, not just faint.
        QCOMPARE(img.pixelColor(0, 0).alpha(), 0);
    } else {
        QVERIFY(verde >= 20);
    }
}

QTEST_MAIN(tst_Figuras)
#include "tst_figuras.moc"
