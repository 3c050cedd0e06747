/*
 * Each data row pairs a command line with the standard output, error text and exit code it must
 * give, and the base class runs the row that show() hands over. The rows read list files in two
 * folders, so what they expect depends on the contents of those files as much as on the command.
 * Exit codes keep three endings apart: 0 for something shown, 1 for a name not found, 2 for a list
 * that cannot be used.
 */
#include <QtTest>

#include "tests/cli/commandfolders.h"

// quorvane-cli show: a list's names, or every slot of one name, run as a process on real list
// files.
class ShowCommandTest : public CommandFolderTest
{
    Q_OBJECT

private slots:
    void show_data();
    void show();
};

void ShowCommandTest::show_data()
{
    addRunColumns();
    const QString whole = QStringLiteral("whole");

    // The numbers go 1, 3, 5 because each is the slot's own number, not a running count; Ann
    // stands twice since slots are not merged by name.
    QTest::newRow("show: the names in slot order")
        << QStringList{"--dir", whole, "show", "Friends"} << "1\tAnn\n3\tBob\n5\tAnn\n"
        << "" << 0;
    QTest::newRow("show: each slot of a name, texts on one line")
        << QStringList{"--dir", whole, "show", "Friends", "Ann"}
        << "slot\t1\nname\tAnn\nnickname\tAnnie\nheight\t1,70 m\nweight\t\nphone\t555 1234\nemail\t\n"
           "description\tTall\\tand\\\\kind\\nfriend\nlocation\tZürich\nalias\tNan\nalias\t--\n\n"
           "slot\t5\nname\tAnn\nnickname\t\nheight\t\nweight\t\nphone\t\nemail\t\ndescription\t\nlocation\t\n"
           "alias\tNan\n"
        << "" << 0;
    QTest::newRow("show: --json")
        << QStringList{"--dir", whole, "show", "--json", "Friends", "Bob"}
        << "{\"aliases\":[],\"description\":\"\",\"email\":\"\",\"height\":\"\",\"location\":\"\",\"name\":\"Bob\","
           "\"nickname\":\"\",\"phone\":\"\",\"slot\":3,\"weight\":\"\"}\n"
        << "" << 0;
    // Names match by exact case: ann does not find the Ann of slots 1 and 5.
    QTest::newRow("show: a name no slot bears") << QStringList{"--dir", whole, "show", "Friends", "ann"} << ""
                                                << "quorvane-cli: No name \"ann\" in Friends.lst\n"
                                                << 1;
    QTest::newRow("show: a missing list") << QStringList{"--dir", whole, "show", "Gone"} << ""
                                          << "quorvane-cli: File not found: \"Gone.lst\"\n"
                                          << 2;

    QTest::newRow("show: control characters are written escaped")
        << QStringList{"--dir", "odd", "show", "Odd"} << "1\tTab\\tBell\\x07Esc\\x1b\\x7f\n"
        << "" << 0;
    // The path leads back to the very list the rows above read, so it is refused for its form and
    // not for a missing file.
    QTest::newRow("show: a list name that leaves the folder")
        << QStringList{"--dir", whole, "show", "../whole/Friends"} << ""
        << "quorvane-cli: Not a list name: \"../whole/Friends\". A list's name is its file's name without .lst, in "
           "the folder itself: not empty, not beginning with a dot, and without /, \\ or ..\n"
        << 2;
}

void ShowCommandTest::show()
{
    runAsTheRowSays();
}

QTEST_GUILESS_MAIN(ShowCommandTest)
#include "tst_showcommand.moc"
