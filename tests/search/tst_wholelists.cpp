#include <QtTest>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

#include "search/searchlists.h"
#include "search/wholelists.h"
#include "storage/listregister.h"
#include "tests/common/workingfolder.h"

Q_DECLARE_METATYPE(SearchMatcher)

// Lists are held only once their times are more than a second old: every folder is made first and
// the test waits that second once.
class WholeListsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void heldListsGiveTheSameResults_data();
    void heldListsGiveTheSameResults();
    void damagedListIsNeverHeld();
    void listStampedInWholeSecondsIsNeverHeld();
    void changedListIsReadAgain_data();
    void changedListIsReadAgain();
    void listRewrittenWithinItsSecondIsReadAgain();

private:
    QDir dir(const QString &name) const { return QDir(m_root.filePath(name)); }
    void makeFolder(const QString &name, const QList<std::pair<QString, QByteArray>> &lists,
                    const QList<QByteArray> &entries);

    QTemporaryDir m_root;
};

namespace {

enum class Kind
{
    Exact,
    Matched
};

ListBuilder friends()
{
    return std::move(ListBuilder()
                         .name(2, QStringLiteral("Ann"))
                         .alias(2, 3, QStringLiteral("Red"))
                         .alias(2, 9, QStringLiteral("Red"))
                         .name(5, QStringLiteral("Bob"))
                         .details(5, {QStringLiteral("Bob's Café"), QStringLiteral("Bern"), QString(),
                                      QStringLiteral("031 555 01 02 (work)")})
                         .alias(5, 1, QStringLiteral("Ann"))
                         .alias(7, 4, QStringLiteral("Red"))
                         .name(9, QStringLiteral("Ann "))
                         .name(10, QStringLiteral("ÄNN")));
}

ListBuilder edge()
{
    return std::move(ListBuilder()
                         .name(1, QStringLiteral("Red Rose"))
                         .alias(1, 2, QStringLiteral("A Red"))
                         .name(2, QStringLiteral("Cy"))
                         .details(2, {QStringLiteral("Red"), QStringLiteral("Say \"\"Red\"\"")})
                         .alias(2, 1, QStringLiteral("Say \"Red\""))
                         .alias(2, 2, QStringLiteral("\"Red"))
                         .alias(2, 4, QStringLiteral("Red"))
                         .name(4, QString(100, QLatin1Char('L')))
                         .alias(4, 50, QString(64, QLatin1Char('z'))));
}

// Everything a search gives, each hit and each list passed over with its message, in order.
QStringList resultOf(const QDir &dir, Kind kind, const QString &name, const QString &alias,
                     const SearchMatcher &matcher)
{
    QStringList lines;
    const HitSink sink = [&](const SearchHit &hit) {
        QStringList line{hit.list,
                         hit.name,
                         hit.alias,
                         QString::number(hit.onName),
                         QString::number(hit.slot),
                         QString::number(hit.detail)};
        for (const QString &detail : hit.details)
            line << detail;
        lines << line.join(u'|');
    };
    const QList<UnreadableList> passedOver =
        kind == Kind::Exact ? SearchLists(dir, name, alias, sink) : SearchLists(dir, name, alias, matcher, sink);
    for (const UnreadableList &list : passedOver)
        lines << QStringLiteral("passed over %1 (%2): %3").arg(list.list).arg(list.cutShort).arg(list.reason);
    return lines;
}

QStringList exactResult(const QDir &dir, const QString &name, const QString &alias)
{
    return resultOf(dir, Kind::Exact, name, alias, {});
}

// Replaces the file at path with bytes under a new inode, as a program that saves atomically does.
bool replaceFile(const QString &path, const QByteArray &bytes)
{
    const QString temporary = path + QStringLiteral(".new");
    return writeBytes(temporary, bytes) &&
           std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) == 0;
}

struct stat statusOf(const QString &path)
{
    struct stat status = {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

} // namespace

void WholeListsTest::makeFolder(const QString &name, const QList<std::pair<QString, QByteArray>> &lists,
                                const QList<QByteArray> &entries)
{
    QVERIFY(QDir(m_root.path()).mkdir(name));
    for (const auto &[fileName, bytes] : lists)
        QVERIFY(writeBytes(dir(name).filePath(fileName), bytes));
    QVERIFY(writeBytes(dir(name).filePath(kRegisterFileName), registerOf(entries)));
}

void WholeListsTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QByteArray work = ListBuilder()
                                .name(1, QStringLiteral("Red"))
                                .name(50, QStringLiteral("Ann"))
                                .alias(50, 50, QStringLiteral("Red"))
                                .bytes();
    makeFolder(QStringLiteral("plain"), {{"Friends.lst", friends().bytes()}, {"Work.lst", work}},
               {"Friends", "", "Work", "Friends"});
    makeFolder(QStringLiteral("edge"), {{"Edge.lst", edge().bytes()}, {"Friends.lst", friends().bytes()}},
               {"Edge", "Friends"});
    // A list cut short after its hits, one with a bad byte in a slot, one that is not there, and
    // one whole list among them.
    QByteArray bad = friends().bytes();
    bad[bad.indexOf("\"Bob\"") + 4] = 'x';
    makeFolder(QStringLiteral("damaged"),
               {{"Cut.lst", work.left(work.size() - 7)}, {"Bad.lst", bad}, {"Friends.lst", friends().bytes()}},
               {"Cut", "Gone", "Bad", "Friends", "Cut"});
    for (const char *name : {"inode", "ctime", "seconds"})
        makeFolder(QString::fromLatin1(name), {{"Friends.lst", friends().bytes()}}, {"Friends"});
    // Stamped in whole seconds, as FAT or ext3 stamp.
    struct timespec wholeSecond;
    ::clock_gettime(CLOCK_REALTIME, &wholeSecond);
    wholeSecond.tv_nsec = 0;
    const struct timespec times[2] = {wholeSecond, wholeSecond};
    QCOMPARE(::utimensat(AT_FDCWD,
                         QFile::encodeName(dir(QStringLiteral("seconds")).filePath("Friends.lst")).constData(), times,
                         0),
             0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

void WholeListsTest::heldListsGiveTheSameResults_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<SearchMatcher>("matcher");
    const QList<int> allDetails{0, 1, 2, 3, 4, 5, 6};
    const struct
    {
        const char *label;
        Kind kind;
        QString name;
        QString alias;
        SearchMatcher matcher;
    } queries[] = {
        {"name", Kind::Exact, QStringLiteral("Ann"), QString(), {}},
        {"alias", Kind::Exact, QString(), QStringLiteral("Red"), {}},
        {"name and alias", Kind::Exact, QStringLiteral("Ann"), QStringLiteral("Ann"), {}},
        {"a quote in the alias", Kind::Exact, QString(), QStringLiteral("Say \"Red\""), {}},
        {"nothing", Kind::Exact, QString(), QString(), {}},
        {"case ignored", Kind::Matched, QStringLiteral("ann"), QStringLiteral("RED"), {true, false, false, {}}},
        {"folded", Kind::Matched, QStringLiteral("ann"), QStringLiteral("ann"), {false, true, false, {}}},
        {"folded part in details",
         Kind::Matched,
         QStringLiteral("cafe"),
         QStringLiteral("cafe"),
         {false, true, true, allDetails}},
        {"folded, found in no list",
         Kind::Matched,
         QStringLiteral("zebra"),
         QStringLiteral("zebra"),
         {false, true, true, allDetails}},
        {"a part holding a quote",
         Kind::Matched,
         QStringLiteral("\"red"),
         QStringLiteral("\"red"),
         {false, true, true, allDetails}},
        {"a phone number",
         Kind::Matched,
         QStringLiteral("0315550102"),
         QStringLiteral("0315550102"),
         {false, true, true, allDetails}},
    };
    for (const char *folder : {"plain", "edge", "damaged"}) {
        for (const auto &query : queries) {
            QTest::addRow("%s: %s", folder, query.label)
                << QString::fromLatin1(folder) << int(query.kind) << query.name << query.alias << query.matcher;
        }
    }
}

// The first search of a process holds nothing, the second holds the lists it found whole, the
// third and fourth are given them as held: all three must give what a search of a process that holds nothing gives.
void WholeListsTest::heldListsGiveTheSameResults()
{
    QFETCH(QString, folder);
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, alias);
    QFETCH(SearchMatcher, matcher);
    forgetWholeLists();
    const QStringList unheld = resultOf(dir(folder), Kind(kind), name, alias, matcher);
    QCOMPARE(wholeListsHeld(), 0);
    for (int round = 0; round < 3; ++round)
        QCOMPARE(resultOf(dir(folder), Kind(kind), name, alias, matcher), unheld);
    // A folded search passes over lists without the text before reading them, and holds none.
    if (name != QStringLiteral("zebra"))
        QCOMPARE_GT(wholeListsHeld(), 0);
}

void WholeListsTest::damagedListIsNeverHeld()
{
    forgetWholeLists();
    const QStringList first = exactResult(dir(QStringLiteral("damaged")), QStringLiteral("Ann"), QStringLiteral("Red"));
    QCOMPARE(first.filter(QStringLiteral("passed over")).size(), 4);
    for (int round = 0; round < 3; ++round)
        QCOMPARE(exactResult(dir(QStringLiteral("damaged")), QStringLiteral("Ann"), QStringLiteral("Red")), first);
    // Friends.lst alone.
    QCOMPARE(wholeListsHeld(), 1);
}

// Two versions written within a whole second would have the same stamps there.
void WholeListsTest::listStampedInWholeSecondsIsNeverHeld()
{
    forgetWholeLists();
    const QDir seconds = dir(QStringLiteral("seconds"));
    QCOMPARE(statusOf(seconds.filePath(QStringLiteral("Friends.lst"))).st_mtim.tv_nsec, 0);
    for (int round = 0; round < 3; ++round)
        QCOMPARE(exactResult(seconds, QStringLiteral("Bob"), QString()).size(), 1);
    QCOMPARE(wholeListsHeld(), 0);
}

void WholeListsTest::changedListIsReadAgain_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("the same size under another inode") << QStringLiteral("inode");
    QTest::newRow("the same size and time of writing, in place") << QStringLiteral("ctime");
}

// A list held, then changed by another program more than a second after it was written, with the
// same size: the search must find what the file holds now.
void WholeListsTest::changedListIsReadAgain()
{
    QFETCH(QString, folder);
    forgetWholeLists();
    const QString path = dir(folder).filePath(QStringLiteral("Friends.lst"));
    const QStringList before = exactResult(dir(folder), QStringLiteral("Bob"), QString());
    QCOMPARE(before.size(), 1);
    QCOMPARE(exactResult(dir(folder), QStringLiteral("Bob"), QString()), before);
    QCOMPARE(wholeListsHeld(), 1);

    QByteArray changed = friends().bytes();
    changed.replace("\"Bob\"", "\"Rob\"");
    const struct stat old = statusOf(path);
    if (folder == QStringLiteral("inode")) {
        QVERIFY(replaceFile(path, changed));
        QCOMPARE_NE(statusOf(path).st_ino, old.st_ino);
    } else {
        QVERIFY(writeBytes(path, changed));
        // Its time of writing put back as it was: only the time of change tells.
        const struct timespec times[2] = {old.st_atim, old.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        const struct stat now = statusOf(path);
        QCOMPARE(now.st_ino, old.st_ino);
        QCOMPARE(now.st_mtim.tv_nsec, old.st_mtim.tv_nsec);
        QCOMPARE(now.st_mtim.tv_sec, old.st_mtim.tv_sec);
    }
    QCOMPARE(statusOf(path).st_size, old.st_size);
    QCOMPARE(exactResult(dir(folder), QStringLiteral("Bob"), QString()), QStringList());
    QCOMPARE(exactResult(dir(folder), QStringLiteral("Rob"), QString()).size(), 1);
}

// Rewritten in the same second, the same size, in place and under another inode: a file system's
// stamps may not tell such versions apart, so a list that young is never held.
void WholeListsTest::listRewrittenWithinItsSecondIsReadAgain()
{
    forgetWholeLists();
    const QDir young(m_root.filePath(QStringLiteral("young")));
    makeFolder(QStringLiteral("young"), {{"Friends.lst", friends().bytes()}}, {"Friends"});
    const QString path = young.filePath(QStringLiteral("Friends.lst"));
    QByteArray changed = friends().bytes();
    changed.replace("\"Bob\"", "\"Rob\"");
    for (int round = 0; round < 3; ++round)
        QCOMPARE(exactResult(young, QStringLiteral("Bob"), QString()).size(), 1);
    QVERIFY(writeBytes(path, changed));
    QCOMPARE(exactResult(young, QStringLiteral("Bob"), QString()), QStringList());
    QCOMPARE(exactResult(young, QStringLiteral("Rob"), QString()).size(), 1);
    QVERIFY(replaceFile(path, friends().bytes()));
    QCOMPARE(exactResult(young, QStringLiteral("Rob"), QString()), QStringList());
    QCOMPARE(exactResult(young, QStringLiteral("Bob"), QString()).size(), 1);
    QCOMPARE(wholeListsHeld(), 0);
}

QTEST_GUILESS_MAIN(WholeListsTest)
#include "tst_wholelists.moc"
