/*
 * Checks the item format that ItemWriter produces and ItemReader takes back: texts in double
 * quotes, plain whole numbers, and a comma or CR LF after each item. Exact output is compared
 * first, then values make the trip through writer and reader, and last come hand-written bytes
 * that the reader must refuse or may leave unread. A reader gets the bytes, a file name for its
 * messages and the number of items expected; the caller then picks ReadText or ReadNumber for each
 * item in file order. Failures are compared by kind and by message text.
 */
#include <QtTest>

#include "storage/itemreader.h"
#include "storage/itemwriter.h"
#include "tests/common/errorof.h"

namespace {

// Which of the reader's two operations reads the items of a row.
enum class ReadAs
{
    Texts,
    Numbers,
};

} // namespace

// Lets a test data column hold a ReadAs. The macro has to stand outside any namespace, after the
// enum is complete.
Q_DECLARE_METATYPE(ReadAs)

class ItemFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void writesLines_data();
    void writesLines();
    void readsBackWhatWasWritten_data();
    void readsBackWhatWasWritten();
    void lineEndsDelimitLikeCommas();
    void readsNumbers_data();
    void readsNumbers();
    void refusesInputTheWriterNeverProduces_data();
    void refusesInputTheWriterNeverProduces();
    void failsPastEndOfFile();
    void ignoresItemsBeyondThoseRead();
};

void ItemFormatTest::writesLines_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("line");
    // An empty text still takes two quotes, so it keeps its place as an item.
    QTest::newRow("empty text") << QByteArray() << QByteArray("\"\"\r\n");
    QTest::newRow("comma inside") << QByteArray("Tall, dark hair") << QByteArray("\"Tall, dark hair\"\r\n");
    QTest::newRow("one space") << QByteArray(" ") << QByteArray("\" \"\r\n");
    QTest::newRow("leading and trailing spaces") << QByteArray("  Ann ") << QByteArray("\"  Ann \"\r\n");
    QTest::newRow("quote doubled") << QByteArray("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"\r\n");
    // One quote becomes four: the outer pair, and the quote itself doubled between them.
    QTest::newRow("only a quote") << QByteArray("\"") << QByteArray("\"\"\"\"\r\n");
    // The CR LF inside the quotes belongs to the text; only the one after the closing quote ends
    // the line.
    QTest::newRow("line break kept") << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"\r\n");
}

void ItemFormatTest::writesLines()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, line);
    ItemWriter writer;
    writer.WriteLine({StoredText(text)});
    QCOMPARE(writer.bytes(), line);
}

void ItemFormatTest::readsBackWhatWasWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("commas") << QByteArray(",,a,");
    // Six bytes, five of them quotes, become 13 when written: ten for the doubled quotes, one for
    // the x and two around the whole.
    QTest::newRow("quotes everywhere") << QByteArray("\"\"x\"\"\"");
    QTest::newRow("line breaks") << QByteArray("\r\n\n\r");
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    // Takes in the zero byte as well as quote, comma, CR and LF, so neither side may treat a text
    // as a zero-terminated string.
    QTest::newRow("every byte value") << everyByte;
    QTest::newRow("ten megabytes") << QByteArray(qsizetype(10) * 1024 * 1024, 'x');
}

void ItemFormatTest::readsBackWhatWasWritten()
{
    QFETCH(QByteArray, text);
    ItemWriter writer;
    // The same text is followed once by a comma and once by a line end, so a reader that loses its
    // position after it fails on "after", on -7 or on the second line.
    writer.WriteLine({StoredText(text), StoredText("after"), ColorValue(-7)});
    writer.WriteLine({StoredText(text)});
    // Three items on the first line and one on the second make 4; the count runs over the whole
    // input, not over a line.
    ItemReader reader(writer.bytes(), QStringLiteral("t.lst"), 4);
    QCOMPARE(reader.ReadText().toByteArray(), text);
    QCOMPARE(reader.ReadText().toByteArray(), QByteArray("after"));
    QCOMPARE(reader.ReadNumber(), -7);
    QCOMPARE(reader.ReadText().toByteArray(), text);
}

void ItemFormatTest::lineEndsDelimitLikeCommas()
{
    // Three lines of one item and one line of three must read alike: the reader does not report to
    // its caller where a line ended.
    for (const QByteArray &bytes : {QByteArray("\"a\"\r\n\"b\"\r\n\"c\"\r\n"), QByteArray("\"a\",\"b\",\"c\"\r\n")}) {
        ItemReader reader(bytes, QStringLiteral("t.dat"), 3);
        QCOMPARE(reader.ReadText().toByteArray(), QByteArray("a"));
        QCOMPARE(reader.ReadText().toByteArray(), QByteArray("b"));
        QCOMPARE(reader.ReadText().toByteArray(), QByteArray("c"));
    }
}

void ItemFormatTest::readsNumbers_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("white") << 16777215 << QByteArray("16777215");
    QTest::newRow("button face") << -2147483633 << QByteArray("-2147483633");
    QTest::newRow("zero") << 0 << QByteArray("0");
    QTest::newRow("largest") << 2147483647 << QByteArray("2147483647");
    // The literal needs LL because the minus sign is applied after 2147483648 is formed, and that
    // value does not fit a 32-bit int.
    QTest::newRow("smallest") << int(-2147483648LL) << QByteArray("-2147483648");
}

void ItemFormatTest::readsNumbers()
{
    QFETCH(int, value);
    QFETCH(QByteArray, written);
    ItemWriter writer;
    // Written twice so that the number is read once up to a comma and once up to a line end.
    writer.WriteLine({ColorValue(value), ColorValue(value)});
    QCOMPARE(writer.bytes(), written + ',' + written + "\r\n");
    ItemReader reader(writer.bytes(), QStringLiteral("t.lst"), 2);
    QCOMPARE(reader.ReadNumber(), value);
    QCOMPARE(reader.ReadNumber(), value);
}

void ItemFormatTest::refusesInputTheWriterNeverProduces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<ReadAs>("readAs");
    QTest::addColumn<QString>("message");
    // The message is only a part of the expected text, since the test looks for it with
    // contains(). The first row spells it out from the start, and later rows give just the part
    // that matters to them.
    const auto row = [](const char *name, const char *bytes, ReadAs readAs, const char *message) {
        QTest::newRow(name) << QByteArray(bytes) << readAs << QString::fromLatin1(message);
    };
    row("unquoted text", "\"a\",b,\"c\"\r\n", ReadAs::Texts,
        "Damaged file: t.lst (line 1, item 2 of 3): a text in double quotes was expected");
    row("space before an item", "\"a\", \"b\",\"c\"\r\n", ReadAs::Texts, "(line 1, item 2 of 3)");
    row("space after a closing quote", "\"a\" ,\"b\",\"c\"\r\n", ReadAs::Texts,
        "(line 1, item 1 of 3): a comma or a line end (CR LF) was expected after an item");
    row("blank line", "\"a\"\r\n\r\n\"b\"\r\n\"c\"\r\n", ReadAs::Texts, "(line 2, item 2 of 3)");
    row("bare line feed", "\"a\"\n\"b\"\r\n\"c\"\r\n", ReadAs::Texts, "(line 1, item 1 of 3)");
    row("last line without CR LF", "\"a\"\r\n\"b\"\r\n\"c\"", ReadAs::Texts,
        "(line 3, item 3 of 3): the last line does not end with CR LF");
    row("text never closed", "\"a\"\r\n\"b\"\r\n\"c\r\n", ReadAs::Texts,
        "(line 3, item 3 of 3): a text has no closing double quote");
    // The quote before hi is not doubled, so it closes the item after "say "; the h that follows
    // is no delimiter.
    row("single quote inside a text", "\"say \"hi\"\"\r\n\"b\"\r\n\"c\"\r\n", ReadAs::Texts, "(line 1, item 1 of 3)");
    row("empty number", ",1,2\r\n", ReadAs::Numbers, "(line 1, item 1 of 3): a whole number was expected");
    row("quoted number", "\"1\",2,3\r\n", ReadAs::Numbers, "item 1 of 3): a whole number was expected");
    // The 1 is accepted as a number and the point is then refused as a delimiter, so the message
    // differs from that for a plus sign, where no number starts at all.
    row("fractional number", "1.5,2,3\r\n", ReadAs::Numbers, "item 1 of 3): a comma or a line end");
    row("plus sign", "+1,2,3\r\n", ReadAs::Numbers, "item 1 of 3): a whole number was expected");
    row("above the 32-bit range", "1,2147483648,3\r\n", ReadAs::Numbers, "item 2 of 3): a number is outside the range");
    row("below the 32-bit range", "1,2,-2147483649\r\n", ReadAs::Numbers,
        "item 3 of 3): a number is outside the range");
    // Too large even for 64 bits, so the range check cannot rest on reading into a wider integer
    // first.
    row("far out of range", "99999999999999999999999,2,3\r\n", ReadAs::Numbers,
        "item 1 of 3): a number is outside the range");
}

void ItemFormatTest::refusesInputTheWriterNeverProduces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(ReadAs, readAs);
    QFETCH(QString, message);
    ItemReader reader(bytes, QStringLiteral("t.lst"), 3);
    const Failure failure = failureOf([&] {
        // All three items are read because the fault may sit in the last one. The casts to void
        // give both branches one type, as the two reads return different ones.
        for (int i = 0; i < 3; ++i)
            readAs == ReadAs::Numbers ? void(reader.ReadNumber()) : void(reader.ReadText());
    });
    // The kind is an optional, so input that is accepted by mistake has no kind and fails here
    // too.
    QVERIFY2(failure.kind == StorageError::Kind::Damaged && failure.message.contains(message),
             qPrintable(failure.message));
}

void ItemFormatTest::failsPastEndOfFile()
{
    // Promises three items where the bytes hold two. Running out right after a complete item is
    // PastEnd, not Damaged, and the message then gives no line.
    ItemReader reader(QByteArray("\"a\",\"b\"\r\n"), QStringLiteral("Friends.lst"), 3);
    reader.ReadText();
    reader.ReadText();
    const Failure failure = failureOf([&] { reader.ReadText(); });
    QCOMPARE(failure.kind, std::optional(StorageError::Kind::PastEnd));
    QCOMPARE(failure.message, QStringLiteral("Input past end of file: Friends.lst (item 3 of 3)"));
}

void ItemFormatTest::ignoresItemsBeyondThoseRead()
{
    // The tail would be refused as an unquoted text if it were read. Neither creating the reader
    // nor reading the two items before it may look that far.
    ItemReader reader(QByteArray("\"a\"\r\n\"b\"\r\nnot an item at all"), QStringLiteral("t.dat"), 2);
    QCOMPARE(reader.ReadText().toByteArray(), QByteArray("a"));
    QCOMPARE(reader.ReadText().toByteArray(), QByteArray("b"));
}

QTEST_GUILESS_MAIN(ItemFormatTest)
#include "tst_itemformat.moc"
