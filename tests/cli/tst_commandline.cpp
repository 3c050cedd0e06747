/*
 * Checks the behaviour that does not belong to a single command, by running the program and
 * comparing its messages and exit status. The table of plain runs goes through runAsTheRowSays,
 * which also checks that no file changed. The runs into a full device and the layout of the help
 * have test bodies of their own, as their output is not compared whole.
 */
#include <QtTest>

#include "tests/cli/commandfolders.h"

// What every command of quorvane-cli shares: its version and help, the arguments it refuses and
// a standard output it cannot write.
class CommandLineTest : public CommandFolderTest
{
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void fullStandardOutputIsAnError_data();
    void fullStandardOutputIsAnError();
    void helpListsEachCommandApart();
};

void CommandLineTest::commandLine_data()
{
    // Each refused run below leaves standard output empty and ends with status 2, so a script
    // reading the output gets no part of a message.
    addRunColumns();
    const QString whole = QStringLiteral("whole");

    QTest::newRow("--version") << QStringList{"--version"} << "quorvane-cli " QUORVANE_VERSION "\n"
                               << "" << 0;
    QTest::newRow("an unknown command") << QStringList{"frobnicate"} << ""
                                        << "quorvane-cli: Unknown command frobnicate; see quorvane-cli --help\n"
                                        << 2;
    QTest::newRow("an unknown option") << QStringList{"search", "--loud", "Ann"} << ""
                                       << "quorvane-cli: Unknown option --loud; see quorvane-cli search --help\n"
                                       << 2;
    QTest::newRow("too few arguments")
        << QStringList{"show"} << ""
        << "quorvane-cli: Usage: quorvane-cli [--dir DIR] show [--json] LIST [NAME]; see quorvane-cli show --help\n"
        << 2;
    // The folder and the list both exist, so the format is the one thing left to refuse.
    QTest::newRow("an unknown format") << QStringList{"--dir", whole, "export", "Friends", "--format", "xml"} << ""
                                       << "quorvane-cli: Unknown format xml: give --format vcard or --format csv\n"
                                       << 2;
    QTest::newRow("a folder that is not there") << QStringList{"--dir", "nowhere", "check"} << ""
                                                << "quorvane-cli: Folder not found: nowhere\n"
                                                << 2;
}

void CommandLineTest::commandLine()
{
    runAsTheRowSays();
}

void CommandLineTest::fullStandardOutputIsAnError_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Qt buffers a small output and writes a large one straight through; both fail alike.
    QTest::newRow("small export") << QStringList{"--dir", "whole", "export", "Friends"};
    // The folder long is not one of the base's; the test body makes it before the run.
    QTest::newRow("large export") << QStringList{"--dir", "long", "export", "Long"};
    QTest::newRow("search") << QStringList{"--dir", "whole", "search", "Ann"};
}

void CommandLineTest::fullStandardOutputIsAnError()
{
    QFETCH(QStringList, arguments);
    // On Linux each write to this device fails with "No space left on device"; a system without it
    // cannot stage the error.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full here");
    QVERIFY(folder().dir().mkdir(QStringLiteral("long")));
    // The text of 40000 characters is what makes this export large, against the few short names of
    // Friends.
    ListBuilder()
        .name(1, QStringLiteral("Ann"))
        .details(1, {{}, {}, {}, {}, {}, QString(40000, u'x')})
        .writeTo(subfolder("long"), QStringLiteral("Long.lst"));

    const Run run = runCli(arguments, QStringLiteral("/dev/full"));
    QCOMPARE(run.status, 2);
    QVERIFY2(run.err.contains("cannot write standard output: No space left on device"), run.err.constData());
}

// Each command's summary starts in one column, apart from the longest command name.
void CommandLineTest::helpListsEachCommandApart()
{
    const Run run = runCli({"--help"});
    QCOMPARE(run.status, 0);
    const QString help = QString::fromUtf8(run.out);
    const qsizetype from = help.indexOf(QStringLiteral("Commands:\n"));
    // indexOf gives -1 when the heading is missing, and sliced must not be called with that.
    QCOMPARE_GE(from, 0);
    // Takes the text up to the first blank line and drops the heading, which leaves one line for
    // each command.
    const QStringList lines = help.sliced(from).section(QStringLiteral("\n\n"), 0, 0).split(u'\n').mid(1);
    // Two spaces, the name, at least two spaces, then the first character of the summary. A name
    // that reached its summary with a single space between would not match.
    static const QRegularExpression row(QStringLiteral("^  (\\S+)  +\\S"));
    QStringList names;
    QList<qsizetype> columns;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        names.append(match.captured(1));
        // The match ends with the summary's first character, so its length less one is the
        // summary's column: two spaces, "show" and four spaces give a match of 11 and column 10.
        columns.append(match.capturedLength() - 1);
    }
    // Names and order are compared whole, so a new command has to be added here. A mismatch
    // returns at once, which also keeps first() below from running on an empty list.
    QCOMPARE(names, QStringList({"search", "show", "check", "export", "import", "history", "restore", "sync", "query",
                                 "add-email"}));
    // Compares the columns with a list of the same length that repeats the first of them, so one
    // summary out of line fails.
    QCOMPARE(QList<qsizetype>(columns.size(), columns.first()), columns);
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
