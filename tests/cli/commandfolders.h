#pragma once

#include <QtTest>

#include "storage/listregister.h"
#include "tests/common/clirun.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// The base of the companion's command tests: quorvane-cli run as a user runs it, a process in a
// working folder of real list files, its output, its messages and its exit status compared whole.
//
// The working folder holds whole/: two registered lists, a full one that is not registered and a
// folder named like a list; damaged/: a list missing, one cut short, one with a stray quote;
// badregister/: a register of 50 lines; fresh/: nothing at all; fullregister/: a register of 100
// lists; odd/: a name with control characters.
class CommandFolderTest : public WorkingFolderTest
{
protected:
    using Run = CliBytes;

    // With outputFile, standard output goes there and Run::out stays empty.
    Run runCli(const QStringList &arguments, const QString &outputFile = QString()) const
    {
        CliSettings settings;
        settings.outputFile = outputFile;
        return runCliBytes(QStringLiteral(QUORVANE_CLI), root(), arguments, settings);
    }
    QString root() const { return folder().dir().path(); }
    QDir subfolder(const QString &name) const { return QDir(folder().path(name)); }
    // Every file under the root, by path, with its bytes.
    FolderFiles snapshot() const { return readTreeFiles(root()); }

    // The columns of a table of runs that change no file: the arguments, and the standard output,
    // the standard error and the exit status they give.
    static void addRunColumns()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("status");
    }
    // Runs the row's arguments and compares what the run wrote and how it ended, and that it
    // changed no file.
    void runAsTheRowSays() const
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(int, status);
        const auto before = snapshot();
        const Run run = runCli(arguments);
        QCOMPARE(QString::fromUtf8(run.err), err);
        QCOMPARE(QString::fromUtf8(run.out), out);
        QCOMPARE(run.status, status);
        QCOMPARE(snapshot(), before);
    }

    void setUp() override
    {
        for (const char *name : {"whole", "damaged", "badregister", "fresh", "fullregister", "odd"})
            QVERIFY(folder().dir().mkdir(QString::fromLatin1(name)));
        ListBuilder friends;
        friends.name(1, QStringLiteral("Ann"))
            .details(1, {QStringLiteral("Annie"),
                         QStringLiteral("1,70 m"),
                         {},
                         QStringLiteral("555 1234"),
                         {},
                         QStringLiteral("Tall\tand\\kind\nfriend"),
                         QStringLiteral("Zürich")})
            .alias(1, 1, QStringLiteral("Nan"))
            .alias(1, 3, QStringLiteral("--"))
            .name(3, QStringLiteral("Bob"))
            .name(5, QStringLiteral("Ann"))
            .alias(5, 1, QStringLiteral("Nan"));
        ListBuilder club;
        club.name(2, QStringLiteral("Ann")).name(4, QStringLiteral("ann"));
        ListBuilder full;
        for (int slot = 1; slot <= kNameSlots; ++slot)
            full.name(slot, QStringLiteral("Member %1").arg(slot));
        friends.writeTo(subfolder("whole"), QStringLiteral("Friends.lst"));
        club.writeTo(subfolder("whole"), QStringLiteral("Club.lst"));
        full.writeTo(subfolder("whole"), QStringLiteral("Full.lst"));
        QVERIFY(writeBytes(subfolder("whole").filePath(kRegisterFileName), registerOf({"Friends", "Club"})));
        QVERIFY(subfolder("whole").mkdir(QStringLiteral("Folder.lst")));

        friends.writeTo(subfolder("damaged"), QStringLiteral("Friends.lst"));
        club.writeTo(subfolder("damaged"), QStringLiteral("Club.lst"));
        QVERIFY(writeBytes(subfolder("damaged").filePath(QStringLiteral("Cut.lst")), club.bytes().first(5000)));
        QByteArray quoted = club.bytes();
        quoted.insert(quoted.indexOf("\"Ann\"") + 2, '"');
        QVERIFY(writeBytes(subfolder("damaged").filePath(QStringLiteral("Quote.lst")), quoted));
        QVERIFY(writeBytes(subfolder("damaged").filePath(kRegisterFileName),
                           registerOf({"Friends", "Gone", "Cut", "Quote", "Club"})));

        QVERIFY(writeBytes(subfolder("badregister").filePath(kRegisterFileName),
                           registerOf({"Friends"}).first(50 * 4 + 7)));
        friends.writeTo(subfolder("badregister"), QStringLiteral("Friends.lst"));

        ListBuilder()
            .name(1, QStringLiteral("Tab\tBell\aEsc\x1b\x7f"))
            .writeTo(subfolder("odd"), QStringLiteral("Odd.lst"));
        QVERIFY(writeBytes(subfolder("odd").filePath(kRegisterFileName), registerOf({"Odd"})));

        QList<QByteArray> hundred;
        for (int i = 1; i <= kRegisterEntries; ++i)
            hundred.append("List " + QByteArray::number(i));
        QVERIFY(writeBytes(subfolder("fullregister").filePath(kRegisterFileName), registerOf(hundred)));
    }
};
