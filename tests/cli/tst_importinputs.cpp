/*
 * Runs the command-line program as a process on address data in several encodings and line ends,
 * then checks what it stored or how it refused. Each of the two tests takes its rows from the data
 * function of the same name. Both go through one helper, which hands over the bytes as a file or
 * down standard input, and what was stored is read back with the program's own commands rather
 * than from the list file. A refusal is compared word for word, then its advice is tried on the
 * same input.
 */
#include <QtTest>

#include "tests/common/clirun.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// import of inputs in the encodings and line ends that other programs write them in, and its
// refusals: each names what it refuses, and the advice it gives then works.
class ImportInputsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void readsInput_data();
    void readsInput();
    void adviceWorks_data();
    void adviceWorks();

private:
    // Non-empty input goes down standard input and turns the file name into "-": with --format csv
    // the call is "import Friends - --create --format csv". Empty input means the file "in" is
    // read, so an empty pipe cannot be tried through this helper.
    CliRun import(const QStringList &more, const QByteArray &input = QByteArray()) const
    {
        // The input's name has to stay third, since it is replaced by position below.
        QStringList arguments{QStringLiteral("import"), QStringLiteral("Friends"), QStringLiteral("in"),
                              QStringLiteral("--create")};
        if (!input.isEmpty())
            arguments[2] = QStringLiteral("-");
        return runCliIn(QStringLiteral(QUORVANE_CLI), folder().dir().path(), arguments + more, input);
    }
    // Gives standard output alone, one line a name with its slot, a tab and the name. If show
    // fails, that appears as a difference in the names.
    QString shownNames() const
    {
        return runCliIn(QStringLiteral(QUORVANE_CLI), folder().dir().path(),
                        {QStringLiteral("show"), QStringLiteral("Friends")})
            .out;
    }
};

namespace {

// With the mark, little-endian text starts with FF FE and big-endian text with FE FF; without it
// the first bytes are those of the first letter.
QByteArray utf16(const QString &text, QSysInfo::Endian order, bool mark)
{
    QStringEncoder encoder(order == QSysInfo::LittleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                           mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder(text);
}

// Only the second line has letters beyond ASCII, which is why the refusal of the Windows-1252 row
// names in:2. The phone number is the same as in kCard, so one search serves every row of
// readsInput.
const QString kCsv =
    QStringLiteral("Name\tE-mail Address\tMobile Phone\r\nJosé Núñez\tjose@example.org\t079 555 01 02\r\n");
const QString kCard = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoë Weiß\r\nTEL;TYPE=cell:079 555 01 02\r\n"
                                     "END:VCARD\r\n");

} // namespace

void ImportInputsTest::readsInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("piped");
    QTest::addColumn<QString>("names");

    // The vCard rows go without a format, and the name "in" has no ending that could tell it.
    const QStringList csv{QStringLiteral("--format"), QStringLiteral("csv")};
    // Outlook's "Unicode text" and Thunderbird's UTF-16 export: little-endian with a mark.
    QTest::newRow("UTF-16 little-endian with its mark, tab-separated")
        << utf16(kCsv, QSysInfo::LittleEndian, true) << csv << false << "1\tJosé Núñez\n";
    QTest::newRow("UTF-16 big-endian with its mark")
        << utf16(kCard, QSysInfo::BigEndian, true) << QStringList() << false << "1\tZoë Weiß\n";
    QTest::newRow("UTF-16 with its mark, down a pipe")
        << utf16(kCsv, QSysInfo::LittleEndian, true) << csv << true << "1\tJosé Núñez\n";
    // Read as Windows-1252, the mark would turn into two letters and a NUL would follow each ASCII
    // letter, so the right name comes out only if the option gives way.
    QTest::newRow("the mark wins over a given code page")
        << utf16(kCard, QSysInfo::LittleEndian, true) << QStringList{"--encoding", "windows-1252"} << false
        << "1\tZoë Weiß\n";
    QTest::newRow("UTF-16 without a mark, its order given")
        << utf16(kCard, QSysInfo::BigEndian, false) << QStringList{"--encoding", "utf-16be"} << false
        << "1\tZoë Weiß\n";
    // This is what CR LF text becomes when it is written through something that turns each LF into
    // CR LF again. The extra CR must neither end a line of its own nor stay in a value.
    QTest::newRow("a vCard with CR CR LF line ends")
        << kCard.toUtf8().replace("\r\n", "\r\r\n") << QStringList() << false << "1\tZoë Weiß\n";
    QTest::newRow("a CSV with CR CR LF line ends, down a pipe")
        << kCsv.toUtf8().replace("\r\n", "\r\r\n") << csv << true << "1\tJosé Núñez\n";
}

void ImportInputsTest::readsInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, arguments);
    QFETCH(bool, piped);
    QFETCH(QString, names);
    if (!piped)
        QVERIFY(writeBytes(folder().path(QStringLiteral("in")), bytes));
    // A piped row writes no file, so its bytes can come only from standard input.
    const CliRun imported = import(arguments, piped ? bytes : QByteArray());
    // The error text is compared before the status, so that a failing row shows what the program
    // said and not just a number.
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.status, 0);
    QCOMPARE(shownNames(), names);
    // Every detail came through: the phone is the same in each input.
    const CliRun shown = runCliIn(QStringLiteral(QUORVANE_CLI), folder().dir().path(),
                                  {QStringLiteral("search"), QStringLiteral("--any"), QStringLiteral("0795550102")});
    // The number is sought without the spaces it was imported with; status 0 means that it was
    // found.
    QCOMPARE(shown.status, 0);
}

void ImportInputsTest::adviceWorks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("refusal");
    // What the refusal advises, given as it says; empty where it advises nothing to give.
    QTest::addColumn<QStringList>("advised");

    QTest::newRow("UTF-16 little-endian without a mark")
        << utf16(kCard, QSysInfo::LittleEndian, false) << QStringList()
        << "quorvane-cli: in:1: holds NUL bytes, as UTF-16 text without a byte order mark does: give --encoding "
           "utf-16le, or save it as UTF-8\n"
        << QStringList{"--encoding", "utf-16le"};
    // Every byte has some reading in a single-byte code page, so the NUL bytes have to be refused
    // even though an encoding was given. The order advised follows from the bytes: big-endian "N"
    // is 00 4E.
    QTest::newRow("UTF-16 without a mark, a code page given")
        << utf16(kCsv, QSysInfo::BigEndian, false) << QStringList{"--format", "csv", "--encoding", "windows-1252"}
        << "quorvane-cli: in:1: holds NUL bytes, as UTF-16 text without a byte order mark does: give --encoding "
           "utf-16be, or save it as UTF-8\n"
        << QStringList{"--format", "csv", "--encoding", "utf-16be"};
    QTest::newRow("Outlook's CSV in Windows-1252")
        << encodeText(kCsv) << QStringList{"--format", "csv"}
        << "quorvane-cli: in:2: not UTF-8 text; save the file as UTF-8, or give the code page it is in with "
           "--encoding windows-1252 or --encoding iso-8859-1\n"
        << QStringList{"--format", "csv", "--encoding", "windows-1252"};
    // A phone's vCard 2.1 in Windows-1251, its charset named on each property.
    const QByteArray cyrillic = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=Windows-1251:\xcf\xe5\xf2\xf0\xee\xe2;"
                                "\xc8\xe2\xe0\xed\r\nFN;CHARSET=Windows-1251:\xc8\xe2\xe0\xed \xcf\xe5\xf2\xf0\xee\xe2"
                                "\r\nTEL;CELL:+7 900 555 01 01\r\nEND:VCARD\r\n";
    const QString notRead = QStringLiteral("quorvane-cli: in:4: contact 1, FN: CHARSET=WINDOWS-1251 is not read; "
                                           "UTF-8, ISO-8859-1, WINDOWS-1252 and US-ASCII are\n");
    QTest::newRow("a vCard in Windows-1251") << cyrillic << QStringList() << notRead << QStringList();
    // The option does not override a charset that the property names itself.
    QTest::newRow("a vCard in Windows-1251, a code page given")
        << cyrillic << QStringList{"--encoding", "windows-1252"} << notRead << QStringList();
}

void ImportInputsTest::adviceWorks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, arguments);
    QFETCH(QString, refusal);
    QFETCH(QStringList, advised);
    QVERIFY(writeBytes(folder().path(QStringLiteral("in")), bytes));
    const CliRun refused = import(arguments);
    QCOMPARE(refused.err, refusal);
    QCOMPARE(refused.status, 2);
    // Despite --create, a refused import leaves no list behind. This needs a folder without
    // Friends.lst at the start of each row.
    QVERIFY(!QFile::exists(folder().path(QStringLiteral("Friends.lst"))));
    if (advised.isEmpty())
        return;
    // The advised arguments replace the first ones instead of following them, so a row must repeat
    // whatever is still needed, such as --format csv. The file "in" is the one written above.
    const CliRun followed = import(advised);
    QCOMPARE(followed.err, QString());
    QCOMPARE(followed.status, 0);
    QCOMPARE(followed.out, QStringLiteral("Friends.lst: 1 contact imported, into slot 1\n"));
}

QTEST_GUILESS_MAIN(ImportInputsTest)
#include "tst_importinputs.moc"
