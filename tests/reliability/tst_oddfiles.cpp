// Things that are no list standing where a list or the register should be, two programs working on
// one folder at once, and a folder kept busy. Every command runs as a process of its own with a
// time limit, so that a command that hangs fails the test instead of stopping it.

#include <QElapsedTimer>
#include <QtTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "storage/filehistory.h"
#include "storage/folderlock.h"
#include "storage/listfile.h"
#include "storage/regularfile.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

namespace {

// Far longer than any of these commands takes, far shorter than waiting for ever.
constexpr int kTimeLimitMs = 10000;

// The twoProgramsKeepEveryAlias test puts this one name in every slot from 1 to kSharedSlots, so
// the aliases added to it may lie spread over several records. Whoever counts them has to look at
// all of those records, as aliasesOf does.
const QString kSharedName = QStringLiteral("Shared");
constexpr int kSharedSlots = 9;
// Two programs with 200 rounds each make 2 x 200 = 400 aliases, which the slots of kSharedName
// must have room for; whoever raises this should look at kSharedSlots too.
constexpr int kRoundsEach = 200;

// Leaves a socket's name in the folder with nobody listening on it: bind creates the entry, and
// closing the descriptor does not remove it.
bool makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, not just as long, so that the zeroed address keeps a
    // terminating null after the copied bytes. A test folder with a very long path therefore gives
    // false here instead of a cut name.
    const QByteArray encoded = QFile::encodeName(path);
    if (fd < 0 || encoded.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Puts the odd thing at path; false when it cannot be made here.
bool makeOddThing(const QString &thing, const QString &path)
{
    // Opening a pipe for reading normally blocks until somebody opens it for writing, and nobody
    // does here, so a command that simply opened it would hang.
    if (thing == QLatin1String("pipe"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    // The two devices never come to an end, so a read up to the end of the file would go on until
    // memory ran out. The link itself is what stands in the folder.
    if (thing == QLatin1String("link to /dev/zero"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    if (thing == QLatin1String("link to /dev/urandom"))
        return QFile::link(QStringLiteral("/dev/urandom"), path);
    if (thing == QLatin1String("socket"))
        return makeSocket(path);
    if (thing == QLatin1String("folder"))
        return QDir().mkdir(path);
    // Sparse: a gigabyte and a byte that take no room on disk.
    QFile file(path);
    // Any thing not named above ends up here, so a misspelt row would silently get the oversized
    // file. One byte past kLargestReadFile is the smallest size that has to be refused.
    return file.open(QIODevice::WriteOnly) && file.resize(kLargestReadFile + 1);
}

// The kind of thing at path, as lstat sees it, so that the test sees anything replaced.
QString kindAt(const QString &path)
{
    // stat would follow a link to the device behind it. With lstat, a link that a command replaced
    // by a regular file shows up as another mode.
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("nothing");
    // The mode is in octal and includes the file type: a pipe made under a umask of 022 gives
    // "mode 10644, 0 bytes", a regular file of the same rights "mode 100644".
    return QStringLiteral("mode %1, %2 bytes").arg(status.st_mode, 0, 8).arg(status.st_size);
}

// Collects the aliases of all records of that name, in slot order and without the empty places.
// Doubles are kept, so a comparison with the expected list also finds an alias that was stored
// twice.
QStringList aliasesOf(const ListFile &list, const QString &name)
{
    QStringList aliases;
    for (const NameRecord &record : list.Names) {
        if (text(record.Name) != name)
            continue;
        for (StoredText alias : record.Aliases) {
            if (!alias.isEmpty())
                aliases.append(text(alias));
        }
    }
    return aliases;
}

} // namespace

class OddFilesTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    // Qt Test finds the rows through the _data ending, so this slot and the next must be renamed
    // together.
    void neverHangsNorReadsWhatIsNoFile_data();
    void neverHangsNorReadsWhatIsNoFile();
    void failedAllocationIsAnError();
    void twoProgramsKeepEveryAlias();
    void busyFolderChangesNothing();

private:
    QString path(const QString &name) const { return folder().path(name); }
    QDir dir() const { return folder().dir(); }
};

// Crosses the six things with five uses, which makes 30 rows. The message keeps its "%1" until the
// test fills in the place, and it is only the beginning of what is expected, which is why the
// oversized one may stop after "(1024 MiB".
void OddFilesTest::neverHangsNorReadsWhatIsNoFile_data()
{
    QTest::addColumn<QString>("thing");
    QTest::addColumn<QString>("place"); // the file name the odd thing takes
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message"); // what the message starts with, "%1" for the file name
    const QString refused = QStringLiteral("Not a regular file: \"%1\"");
    const QStringList things = {QStringLiteral("pipe"),
                                QStringLiteral("link to /dev/zero"),
                                QStringLiteral("link to /dev/urandom"),
                                QStringLiteral("socket"),
                                QStringLiteral("folder"),
                                QStringLiteral("oversized file")};
    for (const QString &thing : things) {
        const QString message = thing == QLatin1String("folder") ? QStringLiteral("Not a file but a folder: \"%1\"")
                                : thing == QLatin1String("oversized file")
                                    ? QStringLiteral("File too large: \"%1\" (1024 MiB")
                                    : refused;
        const QByteArray row = thing.toUtf8();
        QTest::newRow(row + ", Load List")
            << thing << QStringLiteral("Odd.lst") << QStringList{QStringLiteral("LoadList"), QStringLiteral("Odd.lst")}
            << 1 << message;
        // One list that cannot be read does not fail a search: it is named in the error output and
        // the exit code stays 0. With the register unreadable, in the next row, the search fails.
        QTest::newRow(row + ", Search, as a list")
            << thing << QStringLiteral("Odd.lst")
            << QStringList{QStringLiteral("Search"), QString(), QStringLiteral("Ann")} << 0
            << QStringLiteral("Passed over Odd: ") + message;
        QTest::newRow(row + ", Search, as Lists.dat")
            << thing << QStringLiteral("Lists.dat")
            << QStringList{QStringLiteral("Search"), QString(), QStringLiteral("Ann")} << 1 << message;
        QTest::newRow(row + ", Add List, as Lists.dat")
            << thing << QStringLiteral("Lists.dat") << QStringList{QStringLiteral("AddList"), QStringLiteral("New")}
            << 1 << message;
        // Here the odd thing holds the name the new list would take. The oversized file is still a
        // regular file, so it counts as a list that exists, while the others get messages of their
        // own.
        QTest::newRow(row + ", Add List, as the new list")
            << thing << QStringLiteral("New.lst") << QStringList{QStringLiteral("AddList"), QStringLiteral("New")} << 1
            << (thing == QLatin1String("folder") ? QStringLiteral("Cannot add the list: a folder named \"%1\"")
                : thing == QLatin1String("oversized file")
                    ? QStringLiteral("List already exists: \"%1\"")
                    : QStringLiteral("Cannot add the list: \"%1\" is there, but it "
                                     "is not a regular file."));
    }
}

void OddFilesTest::neverHangsNorReadsWhatIsNoFile()
{
    QFETCH(QString, thing);
    QFETCH(QString, place);
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    // Unless the odd thing takes the register's place, a real register names Odd, so that Search
    // has a reason to open Odd.lst.
    if (place != kRegisterFileName)
        QVERIFY(writeBytes(path(kRegisterFileName), registerOf({"Odd"})));
    // Nothing may stand at the place yet: making a pipe, link, socket or folder fails on a name
    // already taken.
    QVERIFY(makeOddThing(thing, path(place)));
    const QString before = kindAt(path(place));

    QElapsedTimer clock;
    clock.start();
    const CommandResult result = runListCommand(dir(), command, QProcessEnvironment::systemEnvironment(), {},
                                                QStringLiteral(LISTCOMMAND), kTimeLimitMs);
    QVERIFY2(result.exitCode == exitCode, qPrintable(result.error));
    // For a pipe as Odd.lst, Search must begin with: Passed over Odd: Not a regular file:
    // "Odd.lst".
    QVERIFY2(result.error.startsWith(message.arg(place)), qPrintable(result.error));
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
    // A refusal must also leave the thing as it was, neither replaced, removed nor changed in
    // size.
    QCOMPARE(kindAt(path(place)), before);
}

void OddFilesTest::failedAllocationIsAnError()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves more address space than the limit allows");
#endif
    // Below the bound, so it is read; above the room the process is given, so reading it fails.
    QFile file(path(QStringLiteral("Huge.lst")));
    // 900 MiB lies under the 1 GiB that kLargestReadFile allows and over the 600 MiB of address
    // space set below. Both must stay so, or the test meets the size check or no failure at all.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(900) << 20));
    file.close();
    QProcess process;
    // The modifier runs in the child before the command is started there, so the limit binds the
    // command and not the test itself.
    process.setChildProcessModifier([] {
        const rlimit limit{qint64(600) << 20, qint64(600) << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(LISTCOMMAND), {dir().path(), QStringLiteral("LoadList"), QStringLiteral("Huge.lst")});
    QVERIFY(process.waitForFinished(kTimeLimitMs));
    // An allocation failure that nobody caught would abort the process and show as a crash; the
    // command has to end by itself with its message.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    const QByteArray error = process.readAllStandardError();
    QVERIFY2(process.exitCode() == 1 && error.startsWith("Not enough memory to read \"Huge.lst\""), error.constData());
}

// Each of two programs adds 200 aliases to one name, as fast as it can: without a lock between
// them, one's save overwrites the other's. Every one of the 400 must be kept, and the list must
// read whole at every moment.
void OddFilesTest::twoProgramsKeepEveryAlias()
{
    ListBuilder builder;
    for (int slot = 1; slot <= kSharedSlots; ++slot)
        builder.name(slot, kSharedName);
    QVERIFY(writeBytes(path(QStringLiteral("Shared.lst")), builder.bytes()));

    QStringList expected;
    std::array<QProcess, 2> programs;
    const QStringList prefixes = {QStringLiteral("first"), QStringLiteral("second")};
    for (std::size_t i = 0; i < programs.size(); ++i) {
        // Each program does all its rounds in one process, so the two overlap closely instead of
        // spending their time on starting. The "%1" is passed on as it stands, and each round is
        // expected to put its number there, from "first 1" to "first 200".
        programs[i].start(QStringLiteral(LISTCOMMAND),
                          {QStringLiteral("--times"), QString::number(kRoundsEach), dir().path(),
                           QStringLiteral("AddAlias"), QStringLiteral("Shared.lst"), kSharedName,
                           prefixes[int(i)] + QStringLiteral(" %1")});
        for (int round = 1; round <= kRoundsEach; ++round)
            expected.append(prefixes[int(i)] + u' ' + QString::number(round));
    }
    QElapsedTimer clock;
    clock.start();
    int reads = 0;
    while (programs[0].state() != QProcess::NotRunning || programs[1].state() != QProcess::NotRunning) {
        QVERIFY2(clock.elapsed() < 60000, "the two programs did not end within a minute");
        ReadListFile(dir(), ListFileName(QStringLiteral("Shared.lst")));
        ++reads;
        // These short waits do more than pace the reads: no event loop runs here, so it is through
        // them that QProcess notices an end and state() changes. Without them the loop would run
        // into its one-minute limit.
        programs[0].waitForFinished(5);
        programs[1].waitForFinished(5);
    }
    for (QProcess &program : programs) {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, program.readAllStandardError().constData());
    }
    QStringList kept = aliasesOf(ReadListFile(dir(), ListFileName(QStringLiteral("Shared.lst"))), kSharedName);
    // The order in which the programs got their turns is open, so both sides are sorted. They are
    // equal only if no alias was lost and none stored twice.
    kept.sort();
    expected.sort();
    QCOMPARE(kept, expected);
    qInfo("%d reads of the list while the two programs ran, each whole; %lld ms", reads, clock.elapsed());
}

void OddFilesTest::busyFolderChangesNothing()
{
    const QByteArray list = ListBuilder().name(1, kSharedName).bytes();
    QVERIFY(writeBytes(path(QStringLiteral("Shared.lst")), list));
    QVERIFY(writeBytes(path(kRegisterFileName), registerOf({"Shared"})));
    const QStringList addAlias = {QStringLiteral("AddAlias"), QStringLiteral("Shared.lst"), kSharedName,
                                  QStringLiteral("Late")};
    {
        // The test itself plays the other program. The lock lasts until the end of this block, and
        // the last AddAlias below relies on its being released there.
        const FolderLock busy(dir(), FolderLock::Mode::Exclusive);
        for (const QStringList &command : {addAlias, QStringList{QStringLiteral("AddList"), QStringLiteral("New")}}) {
            QElapsedTimer clock;
            clock.start();
            const CommandResult result = runListCommand(dir(), command, QProcessEnvironment::systemEnvironment(), {},
                                                        QStringLiteral(LISTCOMMAND), kTimeLimitMs);
            QCOMPARE(result.exitCode, 1);
            QVERIFY2(result.error.contains(QStringLiteral("is busy: another copy of Quorvane")) &&
                         result.error.contains(QStringLiteral("Nothing was changed")),
                     qPrintable(result.error));
            // The lower bound shows that the command waits for the folder before giving up, the
            // upper one that it does give up, well before kTimeLimitMs.
            QVERIFY2(clock.elapsed() >= 2500 && clock.elapsed() < 6000,
                     qPrintable(QStringLiteral("gave up after %1 ms").arg(clock.elapsed())));
        }
        QCOMPARE(fileBytes(path(QStringLiteral("Shared.lst"))), list);
        QCOMPARE(fileBytes(path(kRegisterFileName)), registerOf({"Shared"}));
        QVERIFY(!QFile::exists(path(QStringLiteral("New.lst"))));
        // A search only reads files that are replaced whole, so it does not wait.
        const CommandResult search =
            runListCommand(dir(), {QStringLiteral("Search"), QString(), QString(), QStringLiteral("x")});
        QCOMPARE(search.exitCode, 0);
    }
    // The same command that was refused now succeeds, so only the lock stood in its way. A single
    // Late shows that the refused attempt left nothing behind.
    QCOMPARE(runListCommand(dir(), addAlias).exitCode, 0);
    QCOMPARE(aliasesOf(ReadListFile(dir(), ListFileName(QStringLiteral("Shared.lst"))), kSharedName),
             QStringList{QStringLiteral("Late")});
    // Nothing of the lock is left in the folder; the history holds the list as it was before Late.
    QCOMPARE(dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{kHistoryFolderName, kRegisterFileName, QStringLiteral("Shared.lst")}));
}

QTEST_GUILESS_MAIN(OddFilesTest)
#include "tst_oddfiles.moc"
