/*
 * Writes files in several encodings, opens them as import input and compares either the lines that
 * come out or the error that is thrown. Both kinds of test read through linesOf, which pulls line
 * after line and decodes each, so an error may arise on opening, on fetching a line or on decoding
 * it. The tests of refusals make the working folder the current one, because the messages repeat
 * the file name as it was given.
 */
#include <QtTest>

#include "contacts/importinput.h"
#include "contacts/inputerror.h"
#include "contacts/textinput.h"
#include "tests/common/workingfoldertest.h"

// The bounded input at its own API: the lines it gives of a file as programs save them, and the
// input it refuses, with the kind and the words of the refusal.
class ImportInputTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void givesTheLines_data();
    void givesTheLines();
    void refuses_data();
    void refuses();
    void refusesALargeFileUnread();
};

namespace {

// The lines of input, each as the text it stands for.
QStringList linesOf(ImportInput &input)
{
    // Each line is decoded before the next is fetched, with the encoding the input itself reports
    // and not the one the test gave. The line number goes along so that an error can name the
    // line.
    QStringList lines;
    QByteArrayView line;
    while (input.nextLine(line))
        lines.append(inputText(line, input.encoding(), input.shownName(), input.lineNumber()));
    return lines;
}

// Gives no byte order mark; rows that want one put it in front. The letter ë, U+00EB, becomes EB
// 00 in little-endian order and 00 EB in big-endian.
QByteArray utf16(const QString &text, bool littleEndian)
{
    QByteArray bytes;
    for (QChar c : text) {
        const auto high = char(c.unicode() >> 8);
        const auto low = char(c.unicode() & 0xFF);
        // The explicit length of 1 matters: the high byte of a Latin letter is zero, and taken as
        // a C string it would vanish.
        bytes += littleEndian ? QByteArray{&low, 1} + QByteArray{&high, 1} : QByteArray{&high, 1} + QByteArray{&low, 1};
    }
    return bytes;
}

} // namespace

void ImportInputTest::givesTheLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<InputEncoding>("encoding");
    QTest::addColumn<QStringList>("lines");

    // ë and è lie outside ASCII, so a wrong decoding shows in the lines, which plain letters might
    // not reveal.
    const QString text = QStringLiteral("Name,Location\r\nZoë,Genève\r\n");
    QTest::newRow("UTF-8, its mark passed over")
        << "\xEF\xBB\xBF" + text.toUtf8() << InputEncoding::Utf8
        << QStringList{QStringLiteral("Name,Location\r\n"), QStringLiteral("Zoë,Genève\r\n")};
    // The last line has no line end and is still given. EB and E8 are ë and è in this code page.
    QTest::newRow("Windows-1252, given") << QByteArray("Name,Location\r\nZo\xEB,Gen\xE8ve")
                                         << InputEncoding::Windows1252
                                         << QStringList{QStringLiteral("Name,Location\r\n"),
                                                        QStringLiteral("Zoë,Genève")};
    // Of the two CRs one is dropped and the other kept: Name CR CR LF gives Name CR LF.
    QTest::newRow("CR CR LF ends a line as CR LF, a bare LF as LF")
        << QByteArray("Name\r\r\nAnn\nBob\r\r\n") << InputEncoding::Utf8
        << QStringList{QStringLiteral("Name\r\n"), QStringLiteral("Ann\n"), QStringLiteral("Bob\r\n")};
    // The bytes FF FE outweigh the encoding given, which would otherwise read every character as
    // two.
    QTest::newRow("UTF-16 little-endian with its mark, whatever is given")
        << "\xFF\xFE" + utf16(text, true) << InputEncoding::Windows1252
        << QStringList{QStringLiteral("Name,Location\r\n"), QStringLiteral("Zoë,Genève\r\n")};
    QTest::newRow("UTF-16 big-endian with its mark")
        << "\xFE\xFF" + utf16(text, false) << InputEncoding::Utf8
        << QStringList{QStringLiteral("Name,Location\r\n"), QStringLiteral("Zoë,Genève\r\n")};
    // Nothing in the bytes states their order here, so the caller has to; the first row of
    // refuses_data leaves it out and is refused.
    QTest::newRow("UTF-16 without a mark, its order given")
        << utf16(text, true) << InputEncoding::Utf16LE
        << QStringList{QStringLiteral("Name,Location\r\n"), QStringLiteral("Zoë,Genève\r\n")};
}

void ImportInputTest::givesTheLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(InputEncoding, encoding);
    QFETCH(QStringList, lines);
    QVERIFY(folder().write(QStringLiteral("in.csv"), bytes));
    ImportInput input = ImportInput::open(folder().path(QStringLiteral("in.csv")), encoding);
    QCOMPARE(linesOf(input), lines);
    // The last call of nextLine, which finds nothing, must not raise the number: two lines leave
    // it at 2.
    QCOMPARE(input.lineNumber(), lines.size());
}

void ImportInputTest::refuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<InputEncoding>("encoding");
    QTest::addColumn<InputError::Kind>("kind");
    QTest::addColumn<QString>("message");

    QTest::newRow("UTF-16 without a mark, no order given")
        << utf16(QStringLiteral("Name\r\nAnn\r\n"), true) << InputEncoding::Utf8 << InputError::Kind::NotText
        << "in.csv:1: holds NUL bytes, as UTF-16 text without a byte order mark does: give --encoding utf-16le, or "
           "save it as UTF-8";
    // Six characters make 12 bytes, the mark adds 2 and the lone zero makes 15, an odd count that
    // cannot be whole UTF-16. The fault is the file's, so the message gives no line number.
    QTest::newRow("UTF-16 cut within a character")
        << "\xFE\xFF" + utf16(QStringLiteral("Name\r\n"), false) + QByteArray(1, '\0') << InputEncoding::Utf8
        << InputError::Kind::NotText
        << "in.csv is not whole UTF-16 text (big-endian): a character is cut or damaged; save it again, as UTF-8 or "
           "UTF-16";
    QTest::newRow("Windows-1252 read as UTF-8")
        << QByteArray("Name\r\nZo\xEB\r\n") << InputEncoding::Utf8 << InputError::Kind::NotText
        << "in.csv:2: not UTF-8 text; save the file as UTF-8, or give the code page it is in with --encoding "
           "windows-1252 or --encoding iso-8859-1";
}

void ImportInputTest::refuses()
{
    QFETCH(QByteArray, bytes);
    QFETCH(InputEncoding, encoding);
    QFETCH(InputError::Kind, kind);
    QFETCH(QString, message);
    QVERIFY(folder().write(QStringLiteral("in.csv"), bytes));
    // Named as a person gives it, in the folder it is in.
    QDir::setCurrent(folder().dir().path());
    try {
        // Opening and reading stand in the same try because a row does not say which of them
        // refuses.
        ImportInput input = ImportInput::open(QStringLiteral("in.csv"), encoding);
        linesOf(input);
        QFAIL("the input was read");
    } catch (const InputError &error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(error.kind(), kind);
    }
}

void ImportInputTest::refusesALargeFileUnread()
{
    QVERIFY(folder().write(QStringLiteral("in.csv"), {}));
    // Grows the empty file to one byte past the limit without the test having to build that much
    // data.
    QVERIFY(QFile::resize(folder().path(QStringLiteral("in.csv")), kLargestInput + 1));
    QDir::setCurrent(folder().dir().path());
    try {
        // No line is asked for, so the refusal has to come from open itself.
        ImportInput input = ImportInput::open(QStringLiteral("in.csv"));
        QFAIL("the large input was opened");
    } catch (const InputError &error) {
        QCOMPARE(error.kind(), InputError::Kind::TooLarge);
        QCOMPARE(error.message(), QStringLiteral("in.csv is larger than 32 MiB, more than a list's 50 contacts could "
                                                 "come from; split it, or leave out what a list has no place for "
                                                 "(photos)"));
    }
}

QTEST_GUILESS_MAIN(ImportInputTest)
#include "tst_importinput.moc"
