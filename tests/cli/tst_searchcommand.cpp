/*
 * Checks the search command through a table of runs: a row gives the arguments, then the expected
 * output, error text and exit code. Qt Test calls search() once for each row that search_data()
 * adds, and the inherited helpers declare the columns and carry out the run. The rows hold to
 * three exit codes: 0 for hits, 1 for a search that finds nothing, and 2 for an error, even if
 * hits were written.
 */
#include <QtTest>

#include "tests/cli/commandfolders.h"

// quorvane-cli search: the names and aliases that match in every registered list, and the lists
// it passes over, run as a process on real list files.
class SearchCommandTest : public CommandFolderTest
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with search() by the _data suffix, so the two must be renamed together.
    void search_data();
    void search();
};

void SearchCommandTest::search_data()
{
    // The columns must exist before the first row, and each row must stream its values in their
    // order and types.
    addRunColumns();
    const QString whole = QStringLiteral("whole");

    QTest::newRow("search: a name in two lists and twice in one")
        << QStringList{"--dir", whole, "search", "Ann"} << "Friends\tAnn\t--\nFriends\tAnn\t--\nClub\tAnn\t--\n"
        << "" << 0;
    // The first text is matched against names and the second against aliases; a name hit shows --
    // in the third field, an alias hit shows the alias.
    QTest::newRow("search: an alias, in slot order")
        << QStringList{"--dir", whole, "search", "", "Nan"} << "Friends\tAnn\tNan\nFriends\tAnn\tNan\n"
        << "" << 0;
    // Bob stands between the two Ann lines, which would fail if all name hits were written before
    // the alias hits.
    QTest::newRow("search: name and alias hits together, by slot")
        << QStringList{"--dir=whole", "search", "Bob", "Nan"}
        << "Friends\tAnn\tNan\nFriends\tBob\t--\nFriends\tAnn\tNan\n"
        << "" << 0;
    QTest::newRow("search: case counts, so nothing is found") << QStringList{"--dir", whole, "search", "ANN"} << ""
                                                              << "" << 1;
    QTest::newRow("search: empty texts find nothing") << QStringList{"--dir", whole, "search", ""} << ""
                                                      << "" << 1;
    // The first -- ends the options, so the last one is the alias to find. Plain output would show
    // -- for both hits; JSON gives null for the name hit.
    QTest::newRow("search: --json tells a name hit from the alias --")
        << QStringList{"--dir", whole, "search", "--json", "--", "Bob", "--"}
        << "{\"alias\":\"--\",\"list\":\"Friends\",\"name\":\"Ann\"}\n"
           "{\"alias\":null,\"list\":\"Friends\",\"name\":\"Bob\"}\n"
        << "" << 0;
    // What search says of the damaged/ folder's lists it passes over.
    const QString damagedPassedOver =
        QStringLiteral("quorvane-cli: passed over Gone: File not found: \"Gone.lst\"\n"
                       "quorvane-cli: passed over Cut: Damaged file: \"Cut.lst\" (line 1124, item 1286 of 2902): a "
                       "text has no closing double quote\n"
                       "quorvane-cli: passed over Quote: Damaged file: \"Quote.lst\" (line 53, item 61 of 2902): a "
                       "comma or a line end (CR LF) was expected after an item\n");
    // Hits are written as they are read, so a list cut short still gives those before the cut.
    QTest::newRow("search: lists passed over are named, and make it an error")
        << QStringList{"--dir", "damaged", "search", "Ann"}
        << "Friends\tAnn\t--\nFriends\tAnn\t--\nCut\tAnn\t--\nClub\tAnn\t--\n"
        << damagedPassedOver << 2;
    QTest::newRow("search: a damaged register")
        << QStringList{"--dir", "badregister", "search", "Ann"} << ""
        << "quorvane-cli: Input past end of file: \"Lists.dat\" (item 51 of 100)\n"
        << 2;
    QTest::newRow("search: no register is an error, as grep has a missing file")
        << QStringList{"--dir", "fresh", "search", "Ann"} << ""
        << "quorvane-cli: File not found: \"Lists.dat\" (no list is registered in this folder yet)\n"
        << 2;
    // The loose search reads a damaged list as the exact one does: the hits before the damage.
    QTest::newRow("search -i: a damaged list gives the hits before the damage, as search does")
        << QStringList{"--dir", "damaged", "search", "-i", "ann"}
        << "Friends\tAnn\t--\nFriends\tAnn\t--\nCut\tAnn\t--\nCut\tann\t--\nClub\tAnn\t--\nClub\tann\t--\n"
        << damagedPassedOver << 2;
    QTest::newRow("search -i: letters of either case")
        << QStringList{"--dir", whole, "search", "-i", "aNN"}
        << "Friends\tAnn\t--\nFriends\tAnn\t--\nClub\tAnn\t--\nClub\tann\t--\n"
        << "" << 0;
    // The empty name must match nothing here too, although every name contains an empty text.
    QTest::newRow("search --part: an alias that holds the text")
        << QStringList{"--dir", whole, "search", "--part", "", "a"} << "Friends\tAnn\tNan\nFriends\tAnn\tNan\n"
        << "" << 0;
    QTest::newRow("search --part -i: a part of a name in either case")
        << QStringList{"--dir", whole, "search", "--part", "-i", "O"} << "Friends\tBob\t--\n"
        << "" << 0;
    // The doubled backslashes stand for single ones in the output: a tab inside a name comes out
    // as \t, so real tabs only separate fields.
    QTest::newRow("search: control characters are written escaped")
        << QStringList{"--dir", "odd", "search", "--part", "Bell"} << "Odd\tTab\\tBell\\x07Esc\\x1b\\x7f\t--\n"
        << "" << 0;
}

void SearchCommandTest::search()
{
    runAsTheRowSays();
}

// Starts a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(SearchCommandTest)
#include "tst_searchcommand.moc"
