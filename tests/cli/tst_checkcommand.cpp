/*
 * Runs check on the folders that CommandFolderTest sets up, one table row a run. check_data fills
 * the columns that runAsTheRowSays fetches, so their names and order must stay those of
 * addRunColumns. What check finds goes to standard output, and standard error stays empty in each
 * row.
 */
#include <QtTest>

#include "tests/cli/commandfolders.h"

// quorvane-cli check: whether the register and the lists read whole, and where they stop, run as a
// process on real list files.
class CheckCommandTest : public CommandFolderTest
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void CheckCommandTest::check_data()
{
    addRunColumns();
    const QString whole = QStringLiteral("whole");

    QTest::newRow("check: everything whole, and a list the register does not name")
        << QStringList{"--dir", whole, "check"}
        << "Lists.dat: whole\nFriends.lst: whole\nClub.lst: whole\nFull.lst: not registered: the search does not "
           "visit it\n"
        << "" << 0;
    // The stray quote turns "Ann" into "A"nn", so the text ends after A and an n stands where a
    // comma is expected. A damaged list does not end the run: Club.lst is still checked, and the
    // status is 1.
    QTest::newRow("check: missing and damaged lists, where they stop")
        << QStringList{"--dir", "damaged", "check"}
        << "Lists.dat: whole\nFriends.lst: whole\nGone.lst: File not found: \"Gone.lst\"\n"
           "Cut.lst: Damaged file: \"Cut.lst\" (line 1124, item 1286 of 2902): a text has no closing double quote\n"
           "Quote.lst: Damaged file: \"Quote.lst\" (line 53, item 61 of 2902): a comma or a line end (CR LF) was "
           "expected after an item\n"
           "Club.lst: whole\n"
        << "" << 1;
    // The output follows the order of the arguments, not the register's; the damaged lists are not
    // named, so the status is 0.
    QTest::newRow("check: only the lists named") << QStringList{"--dir", "damaged", "check", "Club", "Friends"}
                                                 << "Lists.dat: whole\nClub.lst: whole\nFriends.lst: whole\n"
                                                 << "" << 0;
    // The register is cut after 50 * 4 + 7 = 207 bytes, so item 51 is the first one missing.
    // Friends.lst is there but gets no line.
    QTest::newRow("check: a damaged register") << QStringList{"--dir", "badregister", "check"}
                                               << "Lists.dat: Input past end of file: \"Lists.dat\" (item 51 of 100)\n"
                                               << "" << 1;
    QTest::newRow("check: a folder without a register")
        << QStringList{"--dir", "fresh", "check"} << "Lists.dat: not there: no list is registered in this folder yet\n"
        << "" << 2;
}

void CheckCommandTest::check()
{
    runAsTheRowSays();
}

QTEST_GUILESS_MAIN(CheckCommandTest)
#include "tst_checkcommand.moc"
