// Bad input in both directions: a damaged list file that every command is run on, and texts typed
// into the boxes that the files cannot hold as they are. A command either refuses with a message
// and leaves every file byte for byte, or stores what was typed so that it reads back exactly.

#include <QtTest>

#include "organizer/listoperations.h"
#include "storage/listfile.h"
#include "storage/windows1252.h"
#include "tests/common/errorof.h"
#include "tests/common/folderfiles.h"
#include "tests/common/operation.h"
#include "tests/common/workingfoldertest.h"
#include "tests/reliability/fixture.h"

namespace {

const std::pair<const char *, Operation> kListCommands[] = {
    {"LoadList", &LoadList}, {"SelectName", &SelectName}, {"AddName", &AddName},         {"DeleteName", &DeleteName},
    {"SaveList", &SaveList}, {"AddAlias", &AddAlias},     {"DeleteAlias", &DeleteAlias},
};

// Swaps the single byte at the given offset for a text of any length: an empty one deletes the
// byte, a longer one inserts. The caller's array stays as it was, because bytes is a copy.
QByteArray replaced(QByteArray bytes, qsizetype at, QByteArrayView with)
{
    return bytes.replace(at, 1, with.toByteArray());
}

} // namespace

class BadInputTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void damagedListIsLeftAlone_data();
    void damagedListIsLeftAlone();
    void typedTextIsStoredOrRefused_data();
    void typedTextIsStoredOrRefused();

private:
};

void BadInputTest::damagedListIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("damaged");
    const QByteArray full = fullListBytes();
    // Cut off anywhere, the last line lacks its CR LF or items are missing.
    for (qsizetype size = 0; size < full.size(); size += 509)
        QTest::addRow("cut to %lld bytes", size) << full.left(size);
    QTest::newRow("last LF missing") << full.chopped(1);
    QTest::newRow("last CR LF missing") << full.chopped(2);
    // The search matches the CR LF before the record as well, so 2 is added to land on the opening
    // quote of "Name 02". The rows below count from that offset: minus 2 is the CR, and the first
    // comma after it is the one behind the name.
    const qsizetype secondRecord = full.indexOf("\r\n\"Name 02\"") + 2;
    QTest::newRow("a name's opening quote lost") << replaced(full, secondRecord, "x");
    QTest::newRow("a name's closing quote lost") << replaced(full, full.indexOf("02\"", secondRecord) + 2, "x");
    QTest::newRow("a comma replaced by a tab") << replaced(full, full.indexOf(',', secondRecord), "\t");
    QTest::newRow("CR LF replaced by LF") << replaced(full, secondRecord - 2, "");
    QTest::newRow("a blank line") << replaced(full, secondRecord, "\r\n\"");
    // Offset 3 lies within the first colour, 12648430 for 0x00C0FFEE.
    QTest::newRow("colour with a letter") << replaced(full, 3, "x");
    // Only the colour line is exchanged; 99999999999 is beyond the 4294967295 that 32 bits can
    // hold.
    QTest::newRow("colour out of range") << QByteArray("99999999999,0\r\n") + full.mid(full.indexOf("\r\n") + 2);
    QTest::newRow("colour empty") << QByteArray(",0\r\n") + full.mid(full.indexOf("\r\n") + 2);
    // The length is given because a view made from the literal alone would end at the NUL and be
    // empty.
    QTest::newRow("a NUL byte for a quote") << replaced(full, secondRecord, QByteArrayView("\0", 1));
    QTest::newRow("register in a list's place") << registerBytesWith(100);
}

void BadInputTest::damagedListIsLeftAlone()
{
    QFETCH(QByteArray, damaged);
    const QDir folder = this->folder().dir();
    QVERIFY(writeBytes(folder.filePath(kFullListFile), damaged));
    QVERIFY(writeBytes(folder.filePath(QStringLiteral("Lists.dat")), registerBytesWith(3)));
    const FolderFiles before = readFolderFiles(folder);
    for (const auto &[name, command] : kListCommands) {
        MainWindowState state;
        state.txtList = kFullListFile;
        state.cmbName.text = kWorkedName;
        state.cmbAlias.text = kToggledAlias;
        // Lambdas may not capture structured bindings under every compiler the checks use.
        const auto &run = command;
        const QString error = errorOf([&] { run(state, folder); });
        QVERIFY2(error.contains(kFullListFile), qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") + error));
        QCOMPARE(readFolderFiles(folder), before);
    }
}

void BadInputTest::typedTextIsStoredOrRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::newRow("double quote") << QStringLiteral("6'2\" tall") << true;
    QTest::newRow("only double quotes") << QStringLiteral("\"\"\"") << true;
    QTest::newRow("quote and comma as an item's end") << QStringLiteral("a\",\"b") << true;
    QTest::newRow("CR LF") << QStringLiteral("first\r\nsecond") << true;
    QTest::newRow("lone LF") << QStringLiteral("first\nsecond") << true;
    QTest::newRow("commas and spaces") << QStringLiteral("  Tall, dark hair,  ") << true;
    // The euro sign and the S with caron have codes from 0x80 to 0x9F in Windows-1252, where
    // Latin-1 has control characters, so this row tells the two encodings apart.
    QTest::newRow("Windows-1252 letters") << QStringLiteral("Zo\u00eb \u20ac \u0160") << true;
    QTest::newRow("control character") << QStringLiteral("bell\u0007") << true;
    QTest::newRow("a megabyte") << QString(1 << 20, u'm') << true;
    QTest::newRow("emoji") << QStringLiteral("smile \U0001F600") << false;
    QTest::newRow("Cyrillic") << QStringLiteral("\u0418\u0432\u0430\u043d") << false;
}

void BadInputTest::typedTextIsStoredOrRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    const QDir folder = this->folder().dir();
    QVERIFY(writeBytes(folder.filePath(kFullListFile), fullListBytes()));

    // The text as a detail (SaveList), as an alias (AddAlias) and as a name (AddName, into the slot
    // that DeleteName freed); each read back from the file or refused with the file unchanged.
    const int worked = kWorkedSlot - 1;
    const struct
    {
        Operation command;
        QString name;
        StoredText NameRecord::*field;
        int alias; // the alias slot for field == nullptr
    } steps[] = {
        {&SaveList, kWorkedName, &NameRecord::Description, 0},
        {&AddAlias, kWorkedName, nullptr, kAliasSlots - 1},
        {&AddName, text, &NameRecord::Name, 0},
    };
    for (const auto &step : steps) {
        MainWindowState state;
        state.txtList = kFullListFile;
        if (step.command == &AddName) {
            state.cmbName.text = kWorkedName;
            DeleteName(state, folder);
        }
        state.cmbName.text = step.name;
        state.cmbAlias.text = text;
        for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
            state.*box = text;
        const QByteArray before = fileBytes(folder.filePath(kFullListFile));
        const QString error = errorOf([&] { step.command(state, folder); });
        QCOMPARE(error == QLatin1String("(no error)"), stored);
        if (!stored) {
            QVERIFY2(error.contains(QStringLiteral("Windows-1252")), qPrintable(error));
            QCOMPARE(fileBytes(folder.filePath(kFullListFile)), before);
            continue;
        }
        const ListFile list = ReadListFile(folder, ListFileName(kFullListFile));
        const NameRecord &record = list.Names[worked];
        QCOMPARE(decodeText(step.field ? record.*step.field : record.Aliases[step.alias]), text);
    }
}

QTEST_GUILESS_MAIN(BadInputTest)
#include "tst_badinput.moc"
