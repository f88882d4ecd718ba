/*
 * Checks TToken, the cursor that walks a command text, along with tokensDe, the integer readers
 * paraInteiro and lerInteiro, and textoCitado. Tokens end at a blank or a ';'. Double-quoted
 * stretches may hold both, lose their quote characters, and keep a backslash-escaped quote as
 * written. Pos is 1-based and after each token points past its delimiter. EndOfCommand is set on a
 * ';' and never cleared by later reads, so a list reader clears it first. HasMore turns false once
 * Pos passes the end of the text.
 */
#include <QtTest>

#include "protocol/inteiro.h"
#include "protocol/token.h"

// One expected step: the token NextToken returns and the EndOfCommand, HasMore and Pos values
// right after it.
struct Passo
{
    QString token;
    bool fim;
    bool mais;
    int pos;
};
// Registered so a list of steps can be a QTest data column.
Q_DECLARE_METATYPE(QList<Passo>)

class tst_Token : public QObject
{
    Q_OBJECT
private slots:
    void novoSemTexto();
    void sequencia_data();
    void sequencia();
    void listaDeNomes();
    void depoisDoFimSempreVazio();
    void tokensDeUmTexto_data();
    void tokensDeUmTexto();
    void inteiros_data();
    void inteiros();
    void lerInteiroAndaComoNextToken_data();
    void lerInteiroAndaComoNextToken();
    void lerInteiroRuimDizOToken();
    void textoCitadoFechaSempre_data();
    void textoCitadoFechaSempre();
};

void tst_Token::novoSemTexto()
{
    TToken t;
    QCOMPARE(t.Text, QString());
    QCOMPARE(t.Pos, 0);
    QCOMPARE(t.EndOfCommand, false);
    // A new TToken reports no more tokens, but SetText, even with empty text, sets Pos to 1 and
    // HasMore to true until the first read.
    QCOMPARE(t.HasMore, false);
    t.SetText(QString());
    QCOMPARE(t.HasMore, true);
    QCOMPARE(t.Pos, 1);
}

void tst_Token::sequencia_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<Passo>>("passos");

    QTest::newRow("OK;") << "OK;" << QList<Passo>{{"OK", true, false, 4}};
    QTest::newRow("two commands in one read")
        << "IN 2;SN 1 3 7;"
        << QList<Passo>{{"IN", false, true, 4}, {"2", true, true, 6}, {"SN", true, true, 9},
                        {"1", true, true, 11}, {"3", true, true, 13}, {"7", true, false, 15}};
    QTest::newRow("quoted blank and semicolon")
        << "CH 2 \"a b;c\";"
        << QList<Passo>{{"CH", false, true, 4}, {"2", false, true, 6}, {"a b;c", true, false, 14}};
    QTest::newRow("escaped quotes kept")
        << "CH \"say \\\"hi\\\"\";"
        << QList<Passo>{{"CH", false, true, 4}, {"say \\\"hi\\\"", true, false, 17}};
    // Reading empty text yields one empty token and leaves Pos at 1 with HasMore false.
    QTest::newRow("empty text") << "" << QList<Passo>{{"", false, false, 1}};
    QTest::newRow("OK; and a blank")
        << "OK; " << QList<Passo>{{"OK", true, true, 4}, {"", true, false, 5}};
    QTest::newRow("empty quoted stretch, two blanks")
        << "\"\"  x;"
        << QList<Passo>{{"", false, true, 4}, {"", false, true, 5}, {"x", true, false, 7}};
    QTest::newRow("quote at position 1") << "\"x\";" << QList<Passo>{{"x", true, false, 5}};
    // Outside quotes a backslash and quote are two plain characters and open no stretch.
    QTest::newRow("escaped quote outside quotes opens nothing")
        << "a\\\"b c;" << QList<Passo>{{"a\\\"b", false, true, 6}, {"c", true, false, 8}};
    // Quotes can sit inside a token: ab, c d and e join into abc de.
    QTest::newRow("stretch inside a token")
        << "ab\"c d\"e f;" << QList<Passo>{{"abc de", false, true, 10}, {"f", true, false, 12}};
    QTest::newRow("no final semicolon") << "OK" << QList<Passo>{{"OK", false, false, 3}};
    // The closing quote is escaped, so the stretch runs to the end of the text, ';' included;
    // EndOfCommand stays false and Pos is 10, past the 9 characters.
    QTest::newRow("stretch never closed")
        << "CH \"C:\\\";" << QList<Passo>{{"CH", false, true, 4}, {"C:\\\";", false, false, 10}};
    // The same happens to a chat ending in a backslash: the escaped quote takes in the following
    // OK; as well.
    QTest::newRow("chat ending in a backslash runs to the end")
        << "CH \"abc\\\";OK;" << QList<Passo>{{"CH", false, true, 4}, {"abc\\\";OK;", false, false, 14}};
    QTest::newRow("Windows-1252 letters are plain characters")
        << QString::fromUtf8("NM \"João\" 1;")
        << QList<Passo>{{"NM", false, true, 4}, {QString::fromUtf8("João"), false, true, 11},
                        {"1", true, false, 13}};
}

void tst_Token::sequencia()
{
    QFETCH(QString, texto);
    QFETCH(QList<Passo>, passos);
    // A second tokenizer skips every token: it must walk exactly as the reading one does.
    TToken t, pula;
    t.SetText(texto);
    pula.SetText(texto);
    for (int i = 0; i < passos.size(); ++i) {
        const Passo &p = passos.at(i);
        QCOMPARE(t.NextToken(), p.token);
        QVERIFY2(t.EndOfCommand == p.fim, qPrintable(QString("EndOfCommand at token %1").arg(i)));
        QVERIFY2(t.HasMore == p.mais, qPrintable(QString("HasMore at token %1").arg(i)));
        QCOMPARE(t.Pos, p.pos);
        pula.SkipToken();
        QVERIFY2(pula.EndOfCommand == p.fim, qPrintable(QString("EndOfCommand after skipping %1").arg(i)));
        QVERIFY2(pula.HasMore == p.mais, qPrintable(QString("HasMore after skipping %1").arg(i)));
        QCOMPARE(pula.Pos, p.pos);
    }
}

// The name-list reader clears EndOfCommand and reads pairs until it turns true; the dispatcher
// then finds "LI" after the list.
void tst_Token::listaDeNomes()
{
    TToken t;
    t.SetText("NM 3 \"Ana\" 4 \"Bia\" 1 \"Caio\";LI;");
    QCOMPARE(t.NextToken(), QString("NM"));
    // Only NextToken sets the flag, never clears it, so the list reader resets it first; a true
    // value left by an earlier command would end the do-while after one pair.
    t.EndOfCommand = false;
    QStringList lidos;
    do {
        lidos << t.NextToken() << t.NextToken();
    } while (!t.EndOfCommand);
    QCOMPARE(lidos, (QStringList{"3", "Ana", "4", "Bia", "1", "Caio"}));
    // 29 is one past the ';' after "Caio"; LI; fills 29 to 31, so after LI Pos is 32 and HasMore
    // is false.
    QCOMPARE(t.Pos, 29);
    QVERIFY(t.HasMore);
    QCOMPARE(t.NextToken(), QString("LI"));
    QCOMPARE(t.HasMore, false);
    QCOMPARE(t.Pos, 32);
}

void tst_Token::depoisDoFimSempreVazio()
{
    TToken t;
    t.SetText("IN 4;");
    t.NextToken();
    t.NextToken();
    QVERIFY(t.EndOfCommand);
    // Past the end, each NextToken returns empty text and changes nothing: Pos stays at 6, one
    // past "IN 4;".
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(t.NextToken(), QString());
        QCOMPARE(t.HasMore, false);
        QCOMPARE(t.EndOfCommand, true);
        QCOMPARE(t.Pos, 6);
    }
}

void tst_Token::tokensDeUmTexto_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("tokens");
    // tokensDe gives one empty token for empty text and a trailing empty token for a trailing
    // blank, as NextToken does.
    QTest::newRow("empty text") << "" << QStringList{""};
    QTest::newRow("OK;") << "OK;" << QStringList{"OK"};
    QTest::newRow("OK; and a blank") << "OK; " << QStringList{"OK", ""};
    QTest::newRow("two commands") << "IN 2;SN 1 3 7;" << QStringList{"IN", "2", "SN", "1", "3", "7"};
    QTest::newRow("quoted blank and semicolon") << "CH 2 \"a b;c\";" << QStringList{"CH", "2", "a b;c"};
    QTest::newRow("stretch never closed") << "CH \"C:\\\";" << QStringList{"CH", "C:\\\";"};
}

// The list is what a reader taking the tokens one by one gets, up to the last one.
void tst_Token::tokensDeUmTexto()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, tokens);
    QCOMPARE(tokensDe(texto), tokens);
    TToken t;
    t.SetText(texto);
    for (const QString &esperado : std::as_const(tokens)) {
        QVERIFY(t.HasMore);
        QCOMPARE(t.NextToken(), esperado);
    }
    // HasMore is false right after the list's last token, so the list is exactly what a reader
    // gets.
    QVERIFY(!t.HasMore);
}

void tst_Token::inteiros_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<int>("valor");
    // Accepted tokens are an optional sign and ASCII decimal digits with any number of leading
    // zeros, within int range, -2147483648 to 2147483647.
    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("leading zero") << "03" << true << 3;
    QTest::newRow("signed") << "-2" << true << -2;
    QTest::newRow("plus") << "+4" << true << 4;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letter") << "x" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("blank inside") << "1 2" << false << 0;
    QTest::newRow("hex") << "0x10" << false << 0;
    QTest::newRow("too large") << "99999999999" << false << 0;
    QTest::newRow("largest int") << "2147483647" << true << 2147483647;
    QTest::newRow("one past the largest") << "2147483648" << false << 0;
    QTest::newRow("smallest int") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("one past the smallest") << "-2147483649" << false << 0;
    QTest::newRow("a sign past the largest") << "+2147483648" << false << 0;
    // 18446744073709551617 is 2^64 + 1, past any 64-bit value as well as any int.
    QTest::newRow("many digits past any int") << "18446744073709551617" << false << 0;
    QTest::newRow("many leading zeros") << "0000000000000000000042" << true << 42;
    QTest::newRow("minus zero") << "-0" << true << 0;
    QTest::newRow("two signs") << "+-1" << false << 0;
    QTest::newRow("digit then letter") << "7a" << false << 0;
    // The Arabic-Indic one is a digit in Unicode but not an ASCII digit, so it is refused.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١") << false << 0;
}

void tst_Token::inteiros()
{
    QFETCH(QString, token);
    QFETCH(bool, valido);
    QFETCH(int, valor);
    if (valido) {
        QCOMPARE(paraInteiro(token), valor);
    } else {
        try {
            paraInteiro(token);
            QFAIL("no conversion error");
        } catch (const ErroConversao &e) {
            // The error carries the offending token and names it in its message.
            QCOMPARE(e.token, token);
            QVERIFY(e.mensagem().contains(token));
        }
    }
}

// Numbers are read in place when they can be; the reader must end up where NextToken would, with
// the same flags, whatever the token looks like.
void tst_Token::lerInteiroAndaComoNextToken_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QList<int>>("valores");
    QTest::newRow("a play") << "1 3 7;" << QList<int>{1, 3, 7};
    QTest::newRow("two commands") << "2;4 5;" << QList<int>{2, 4, 5};
    QTest::newRow("quoted number") << "\"4\" 5;" << QList<int>{4, 5};
    // A quote inside a number token is dropped as in any token, so 1"2" reads as 12.
    QTest::newRow("quote inside") << "1\"2\" 3;" << QList<int>{12, 3};
    QTest::newRow("no final semicolon") << "8 9" << QList<int>{8, 9};
    QTest::newRow("signs") << "-1 +2;" << QList<int>{-1, 2};
}

void tst_Token::lerInteiroAndaComoNextToken()
{
    QFETCH(QString, texto);
    QFETCH(QList<int>, valores);
    TToken numeros, tokens;
    numeros.SetText(texto);
    tokens.SetText(texto);
    for (const int v : valores) {
        QVERIFY(tokens.HasMore);
        QCOMPARE(lerInteiro(numeros), v);
        QCOMPARE(tokens.NextToken().toInt(), v);
        // After each number both tokenizers must agree on Pos and on both flags.
        QCOMPARE(numeros.Pos, tokens.Pos);
        QCOMPARE(numeros.EndOfCommand, tokens.EndOfCommand);
        QCOMPARE(numeros.HasMore, tokens.HasMore);
    }
    QCOMPARE(tokens.HasMore, false);
}

// A bad number read in place reports the whole token and leaves the reader past it.
void tst_Token::lerInteiroRuimDizOToken()
{
    TToken t;
    t.SetText(QStringLiteral("SN x7 3;"));
    QCOMPARE(t.NextToken(), QStringLiteral("SN"));
    try {
        lerInteiro(t);
        QFAIL("no conversion error");
    } catch (const ErroConversao &e) {
        // The error names the whole token, x7, not just the part up to where reading failed.
        QCOMPARE(e.token, QStringLiteral("x7"));
    }
    // The bad token has been consumed, so the next read finds 3.
    QCOMPARE(lerInteiro(t), 3);
}

// Whatever a quoted text holds, the receiver's tokenizer must find its end and go on with the
// next command.
void tst_Token::textoCitadoFechaSempre_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("lido");
    QTest::newRow("plain") << "oi" << "oi";
    QTest::newRow("escaped quote") << "a \\\"b\\\"" << "a \\\"b\\\"";
    // A trailing backslash gets a blank after it so it cannot escape the closing quote; the text
    // reads back with that blank.
    QTest::newRow("trailing backslash") << "C:\\" << "C:\\ ";
    QTest::newRow("two trailing backslashes") << "x\\\\" << "x\\\\ ";
    QTest::newRow("backslash alone") << "\\" << "\\ ";
    // Empty text quotes to an empty stretch and reads back as an empty token.
    QTest::newRow("empty") << "" << "";
}

void tst_Token::textoCitadoFechaSempre()
{
    QFETCH(QString, texto);
    QFETCH(QString, lido);
    TToken t;
    // ";IN 3;" follows, so the test sees the quoted text end at its own closing quote and the next
    // command read whole.
    t.SetText("CH 2 " + textoCitado(texto) + ";IN 3;");
    QCOMPARE(t.NextToken(), QString("CH"));
    QCOMPARE(t.NextToken(), QString("2"));
    QCOMPARE(t.NextToken(), lido);
    QCOMPARE(t.NextToken(), QString("IN"));
    QCOMPARE(t.NextToken(), QString("3"));
    QCOMPARE(t.HasMore, false);
}

QTEST_GUILESS_MAIN(tst_Token)
#include "tst_token.moc"
