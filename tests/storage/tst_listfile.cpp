/*
 * Sends list files through WriteListFile and ReadListFile in a working folder and compares the
 * results byte for byte. The layout is fixed: one line with two colours, then for each of 50 names
 * a line of 8 texts and 50 lines of one alias, 2902 items in all. Empty slots are written too, so
 * sizes and line positions can be worked out in advance. The tests build their input with
 * ListBuilder or listFileBytes, and they also check that a failed read or save leaves the file on
 * disk as it was.
 */
#include <QtTest>

#include "storage/listfile.h"
#include "tests/common/errorof.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

class ListFileTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void newListHasItsExactLayout();
    void readingAndWritingBackKeepsTheBytes_data();
    void readingAndWritingBackKeepsTheBytes();
    void keepsEverySlotInPlace();
    void failsOnAFileCutAtAnyItem();
    void readsSurplusAndDropsItOnRewrite();
    void failsWithClearMessages_data();
    void failsWithClearMessages();
    void failedWriteLeavesTheOldFile();
};

void ListFileTest::newListHasItsExactLayout()
{
    WriteListFile(folder().dir(), QStringLiteral("New.lst"), NewListFile());
    const QByteArray bytes = folder().bytes(QStringLiteral("New.lst"));
    // The colour line takes 22 bytes with its CR LF. Each name takes 225: 25 for eight empty texts
    // with seven commas, and 50 alias lines of 4. So 22 + 50 * 225 = 11272.
    QCOMPARE(bytes.size(), 11272);
    QVERIFY(bytes.endsWith("\r\n"));
    // Without chopped(2) the split would add an empty element after the final line end. It also
    // takes the last line's CR, which is why that line alone is compared without one below.
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    // One colour line and 50 blocks of 51 lines.
    QCOMPARE(lines.size(), 2551);
    QCOMPARE(lines[0], QByteArray("16777215,-2147483633\r"));
    QCOMPARE(lines[1], QByteArray("\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r"));
    QCOMPARE(lines[2], QByteArray("\"\"\r"));
    QCOMPARE(lines[51], QByteArray("\"\"\r"));
    // Block n starts at index 1 + 51 * (n - 1): 52 for the second name and 2500 for the fiftieth.
    QCOMPARE(lines[52], lines[1]);
    QCOMPARE(lines[2500], lines[1]);
    QCOMPARE(lines[2550], QByteArray("\"\""));
}

void ListFileTest::readingAndWritingBackKeepsTheBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("new list") << listFileBytes(NewListFile());
    QTest::newRow("names, commas, quotes and high bytes")
        << ListBuilder()
               .colors(33023, 255)
               .name(1, QStringLiteral("Ann"))
               .details(1, {QStringLiteral("Annie"), QStringLiteral("5'6\""), QString(), QStringLiteral("555"),
                            QStringLiteral("a@b.c"), QStringLiteral("Tall, dark hair"), QString::fromUtf8("Zürich €")})
               .alias(1, 1, QStringLiteral("  spaced  "))
               .alias(1, 50, QStringLiteral("\"quoted\""))
               .name(50, QStringLiteral("Zed"))
               .bytes();
    // Texts of every length up to 149 bytes, so that items end on every byte of the blocks of 16
    // and 64 bytes in which the reader and the writer look for quotes, and texts longer than such a
    // block; in the second list each holds a quote, once as its first byte, once as its last.
    for (int quoteAt : {-1, 0, 1}) {
        // A new builder for each round, so no text of the previous round stays in a slot.
        ListBuilder lengths;
        for (int length = 0; length < 150; ++length) {
            // The letter changes with the length, so neighbouring slots differ in content as well
            // as in size.
            QString text(length, QLatin1Char(char('a' + length % 26)));
            if (quoteAt >= 0 && length > 0)
                text[quoteAt == 0 ? 0 : length - 1] = QLatin1Char('"');
            // Fills the aliases of names 1 to 3 in order: length 0 goes to alias 1 of name 1,
            // length 50 to alias 1 of name 2, length 149 to alias 50 of name 3.
            lengths.alias(1 + length / kAliasSlots, 1 + length % kAliasSlots, text);
        }
        // Name 4 is untouched by the loop. Its 64 quotes are doubled to 128 bytes, so the run of
        // quotes crosses block borders.
        lengths.name(4, QString(700, QLatin1Char('n'))).details(4, {QString(64, QLatin1Char('"'))});
        const char *rows[] = {"texts of every length", "a quote first in texts of every length",
                              "a quote last in texts of every length"};
        // Adding 1 turns the values -1, 0 and 1 of quoteAt into the indexes 0, 1 and 2.
        QTest::newRow(rows[quoteAt + 1]) << lengths.bytes();
    }
}

void ListFileTest::readingAndWritingBackKeepsTheBytes()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(folder().write(QStringLiteral("a.lst"), bytes));
    const ListFile list = ReadListFile(folder().dir(), QStringLiteral("a.lst"));
    // Goes to a second file, so a write that does nothing cannot pass by leaving the input in
    // place.
    WriteListFile(folder().dir(), QStringLiteral("b.lst"), list);
    QCOMPARE(folder().bytes(QStringLiteral("b.lst")), bytes);
}

void ListFileTest::keepsEverySlotInPlace()
{
    // Slots 37 and 40 share a name, and slot 12 has details and an alias but no name. Reading and
    // writing must not merge, move or clear any of them.
    ListBuilder()
        .name(37, QStringLiteral("Ann"))
        .name(40, QStringLiteral("Ann"))
        .details(12, {QStringLiteral("left in a free slot")})
        .alias(12, 3, QStringLiteral("free alias"))
        .details(40, {QString(), QString(), QString(), QString(), QString(), QStringLiteral("Tall, dark hair")})
        .writeTo(folder().dir(), QStringLiteral("a.lst"));
    const QList<QByteArray> lines = folder().bytes(QStringLiteral("a.lst")).split('\n');
    // Slot 37 comes after the colour line and 36 blocks of 51 lines, at index 1 + 1836 = 1837.
    QCOMPARE(lines[2 + 51 * 36 - 1], QByteArray("\"Ann\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r"));

    const ListFile list = ReadListFile(folder().dir(), QStringLiteral("a.lst"));
    // Slots count from 1 as in ListBuilder, while the arrays count from 0; hence slot 12 is
    // Names[11] below and its alias 3 is Aliases[2].
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const bool named = slot == 37 || slot == 40;
        QCOMPARE(text(list.Names[slot - 1].Name), named ? QStringLiteral("Ann") : QString());
    }
    QCOMPARE(text(list.Names[11].Nickname), QStringLiteral("left in a free slot"));
    QCOMPARE(text(list.Names[11].Aliases[2]), QStringLiteral("free alias"));
    QCOMPARE(text(list.Names[39].Description), QStringLiteral("Tall, dark hair"));
    QCOMPARE(text(list.Names[39].Location), QString());
}

void ListFileTest::failsOnAFileCutAtAnyItem()
{
    // None of these texts holds a comma or a line break, so each comma or CR LF found below is a
    // true delimiter.
    const QByteArray whole = ListBuilder().name(1, QStringLiteral("Ann")).alias(50, 50, QStringLiteral("z")).bytes();
    // Every item ends at a comma or a line end; cut right after each delimiter but the last.
    int cuts = 0;
    // The bound stops ahead of the final CR LF, as a cut after that would be the whole file. At 0
    // the byte is part of a colour number, so the look back at whole[at - 1] is not reached.
    for (qsizetype at = 0; at + 2 < whole.size(); ++at) {
        const bool itemEnds = whole[at] == ',' || (whole[at] == '\n' && whole[at - 1] == '\r');
        if (!itemEnds && at != 0)
            continue;
        // Position 0 stands for the empty file, which must fail like the others.
        const QByteArray cut = whole.left(at == 0 ? 0 : at + 1);
        QVERIFY(folder().write(QStringLiteral("cut.lst"), cut));
        const Failure failure = failureOf([&] { ReadListFile(folder().dir(), QStringLiteral("cut.lst")); });
        // The expected text stops before the item number, since that changes with each cut.
        QVERIFY2(failure.is(StorageError::Kind::PastEnd, QStringLiteral("Input past end of file: cut.lst (item ")),
                 qPrintable(failure.message));
        QCOMPARE(folder().bytes(QStringLiteral("cut.lst")), cut);
        ++cuts;
    }
    // 2902 items have 2902 delimiters; the last is left out and the empty file is added, so the
    // count comes to 2902 again. It guards against a loop that skips cuts.
    QCOMPARE(cuts, kListFileItems);
}

void ListFileTest::readsSurplusAndDropsItOnRewrite()
{
    const QByteArray whole = listFileBytes(NewListFile());
    // Two items beyond the fixed layout are no error on reading, but ListFile does not keep them,
    // so the rewrite below restores the plain size.
    QVERIFY(folder().write(QStringLiteral("long.lst"), whole + "\"surplus\"\r\n\"more\"\r\n"));
    const ListFile list = ReadListFile(folder().dir(), QStringLiteral("long.lst"));
    WriteListFile(folder().dir(), QStringLiteral("long.lst"), list);
    QCOMPARE(folder().bytes(QStringLiteral("long.lst")), whole);
}

void ListFileTest::failsWithClearMessages_data()
{
    using Kind = StorageError::Kind;
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringLiteral("Friends.lst") << Kind::NotFound
                                  << QStringLiteral("File not found: Friends.lst");
    QTest::newRow("empty name") << QString() << Kind::NoFileName << QStringLiteral("No file name given");
    QTest::newRow("folder where a file is expected") << QStringLiteral("Folder.lst") << Kind::NotRegularFile
                                                     << QStringLiteral("Not a file but a folder: Folder.lst");
    // Reading reports a missing folder just like a missing file; saving has a kind of its own for
    // it, FolderNotFound.
    QTest::newRow("folder that does not exist") << QStringLiteral("nowhere/Friends.lst") << Kind::NotFound
                                                << QStringLiteral("File not found: nowhere/Friends.lst");
    QTest::newRow("2901 items") << QStringLiteral("short.lst") << Kind::PastEnd
                                << QStringLiteral("Input past end of file: short.lst (item 2902 of 2902)");
    QTest::newRow("colour out of range") << QStringLiteral("range.lst") << Kind::Damaged
                                         << QStringLiteral("Damaged file: range.lst (line 1, item 1 of 2902)");
}

void ListFileTest::failsWithClearMessages()
{
    QFETCH(QString, fileName);
    QFETCH(StorageError::Kind, kind);
    QFETCH(QString, message);
    // mkdir() returns false for a folder that already exists, so each data row has to start with a
    // working folder free of the previous row's leftovers.
    QVERIFY(folder().dir().mkdir(QStringLiteral("Folder.lst")));
    const QByteArray whole = listFileBytes(NewListFile());
    // The last four bytes are one empty alias with its CR LF, so 2901 complete items remain.
    QVERIFY(folder().write(QStringLiteral("short.lst"), whole.chopped(4)));
    // mid(8) drops the eight digits of 16777215, and 4294967295 takes their place. It fits 32 bits
    // without a sign but is above the signed limit of 2147483647.
    QVERIFY(folder().write(QStringLiteral("range.lst"), "4294967295" + whole.mid(8)));
    const Failure failure = failureOf([&] { ReadListFile(folder().dir(), fileName); });
    QVERIFY2(failure.is(kind, message), qPrintable(failure.message));
}

void ListFileTest::failedWriteLeavesTheOldFile()
{
    const QByteArray old = ListBuilder().name(1, QStringLiteral("Ann")).bytes();
    QVERIFY(folder().write(QStringLiteral("a.lst"), old));
    QVERIFY(folder().dir().mkdir(QStringLiteral("Folder.lst")));

    using Kind = StorageError::Kind;
    const auto saveFailure = [&](const QString &fileName) {
        return failureOf([&] { WriteListFile(folder().dir(), fileName, NewListFile()); });
    };
    // Compares the whole message, where failure.is() in the other tests also accepts a part of it.
    const auto check = [](const Failure &failure, Kind kind, const QString &message) {
        return failure.kind == kind && failure.message == message;
    };
    QVERIFY(check(saveFailure(QStringLiteral("Folder.lst")), Kind::NotRegularFile,
                  QStringLiteral("Cannot save Folder.lst: a folder of that name is in the way.")));
    QVERIFY(check(saveFailure(QStringLiteral("nowhere/a.lst")), Kind::FolderNotFound,
                  QStringLiteral("Cannot save nowhere/a.lst: the folder does not exist.")));
    // Takes away write permission but leaves the owner able to read, as the byte comparison below
    // needs.
    QVERIFY(QFile::setPermissions(folder().path(QStringLiteral("a.lst")), QFile::ReadOwner));
    QVERIFY(check(saveFailure(QStringLiteral("a.lst")), Kind::NotWritable,
                  QStringLiteral("Cannot save a.lst: the file is read-only.")));
    QCOMPARE(folder().bytes(QStringLiteral("a.lst")), old);
    // Hidden files are listed too, so a temporary file left behind by a failed save would show up.
    // QDir::Files keeps Folder.lst out of the list.
    QCOMPARE(folder().dir().entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.lst")});
}

QTEST_GUILESS_MAIN(ListFileTest)
#include "tst_listfile.moc"
