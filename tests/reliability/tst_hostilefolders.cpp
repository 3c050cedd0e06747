/*
 * Runs the command-line companion on hostile working folders and checks its output, its exit
 * status and a decoy folder. Each case goes through the same steps: setUp writes the working
 * folder W and the decoy beside it, arrange changes W for the layout named, runCli runs the
 * command through a shell, and checkAfter looks at W itself. The decoy's state is taken between
 * arrange and the run, since a layout may move a file into it. The layout name ties these
 * functions together, so a name spelled differently in one of them silently skips its step.
 */
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/filehistory.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "tests/common/clirun.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// Working folders as they come from elsewhere (unpacked, shared, synced), each made hostile in one
// way, run through the companion as a user runs it: nothing outside the folder may change, and the
// refusal must name what it refused. A decoy folder beside the working folder stands for the rest
// of the system.
namespace {

// Address space a command is given where a case is about size: several times what the companion
// needs for a folder of full lists, far below what reading what a file claims would take.
constexpr qint64 kAddressSpace = qint64(256) << 20;
// For a list of 50 MB: ten times the list, and the 256 MB beside it.
constexpr qint64 kLongListSize = qint64(50) << 20;
constexpr qint64 kLongListSpace = qint64(512) << 20;
// A folder's path this long cannot be given to the system in one call (PATH_MAX is 4096).
constexpr int kDeepSteps = 25;
// 200 characters fit in one folder name, while 25 such names already come to 5000, beyond the 4096
// of a path.
const QString kDeepStep = QString(200, u'd');

// The name of a contact that just the decoy's list holds, so a search hit for it shows that a list
// outside the working folder was read.
const QString kSecretName = QStringLiteral("Secret");
const QByteArray kDecoyConf = "decoy settings\n";
const QByteArray kBobCsv = "Name,Phone\r\nBob,555\r\n";

// Takes raw bytes instead of encoding text, so that an entry can hold a NUL or an ESC. Entries not
// given stay as a new ListRegister has them; the register's size bounds how many can be given.
QByteArray registerWith(const QList<QByteArray> &entries)
{
    ListRegister listRegister;
    for (qsizetype i = 0; i < entries.size(); ++i)
        listRegister.Entries[std::size_t(i)] = listRegister.holdBytes(entries[i]);
    return registerBytes(listRegister);
}

// Uses lstat, so a link is not followed. A failure gives 0, which differs from the 0700 and 0600
// the tests expect, so a missing file fails the comparison.
mode_t modeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

using Run = CliBytes;

} // namespace

class HostileFoldersTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void nothingOutsideChanges_data();
    void nothingOutsideChanges();

private:
    void setUp() override;
    void tearDown() override;
    // These paths hold while W lies in the test's folder; the layout "deep folder" moves W away,
    // after which runCli has to step into it.
    QString work(const QString &name = QString()) const
    {
        return name.isEmpty() ? folder().path(QStringLiteral("W")) : folder().path(QStringLiteral("W/") + name);
    }
    QString decoy(const QString &name = QString()) const
    {
        return name.isEmpty() ? folder().path(QStringLiteral("decoy")) : folder().path(QStringLiteral("decoy/") + name);
    }
    QString history() const { return work(kHistoryFolderName + QStringLiteral("/Friends.lst")); }
    // Runs the companion in the working folder (or in the deep one, stepping into it), the shell
    // line before it run first in the same process, so that $$ is the companion's process id.
    Run runCli(const QStringList &arguments, const QString &before = QString(), qint64 addressSpace = 0,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const;
    void arrange(const QString &layout);
    void checkAfter(const QString &layout);

    // The bytes of Friends.lst before the command under test; a layout that rewrites the list and
    // is compared later has to set them again.
    QByteArray m_listBefore;
    bool m_deep = false;
    int m_lockFd = -1;
};

// Gives W one list with one contact, its register and a CSV file to import, and the decoy a list
// and register of the same form, so that following a link or entry out of W would succeed and be
// seen.
void HostileFoldersTest::setUp()
{
    QVERIFY(folder().dir().mkpath(QStringLiteral("W")));
    QVERIFY(folder().dir().mkpath(QStringLiteral("decoy")));
    ListBuilder().name(1, QStringLiteral("Ann")).writeTo(QDir(work()), QStringLiteral("Friends.lst"));
    QVERIFY(writeBytes(work(kRegisterFileName), registerWith({"Friends"})));
    QVERIFY(writeBytes(work(QStringLiteral("bob.csv")), kBobCsv));
    // The decoy holds a list and a register as the program writes them, and files of settings.
    ListBuilder().name(1, kSecretName).writeTo(QDir(decoy()), QStringLiteral("Secret.lst"));
    QVERIFY(writeBytes(decoy(kRegisterFileName), registerWith({"Secret"})));
    QVERIFY(writeBytes(decoy(QStringLiteral("settings.conf")), kDecoyConf));
    // An empty file reads as the status of a list never synced.
    QVERIFY(writeBytes(decoy(QStringLiteral("empty.conf")), QByteArray()));
    m_listBefore = fileBytes(work(QStringLiteral("Friends.lst")));
    m_deep = false;
}

void HostileFoldersTest::tearDown()
{
    // Closing the descriptor also releases its lock. Setting it to -1 afterwards keeps a later
    // case from closing a number that by then belongs to something else.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    // rm walks a tree of any depth, which QDir cannot.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), folder().dir().path()});
}

// Puts together a shell line such as cd W || exit 99; exec "$@" and runs it in the test's folder.
// The exit codes 98 and 99 stand for a failed preparation, apart from the 0, 1 and 2 the cases
// expect of the companion.
Run HostileFoldersTest::runCli(const QStringList &arguments, const QString &before, qint64 addressSpace,
                               const QProcessEnvironment &environment) const
{
    QString script;
    if (m_deep) {
        script += QStringLiteral("cd deep || exit 99; ");
        // Each cd takes one relative step, and -P makes the shell use the real folder instead of a
        // path put together from the earlier steps, which would grow past the limit.
        for (int i = 0; i < kDeepSteps; ++i)
            script += QStringLiteral("cd -P %1 || exit 99; ").arg(kDeepStep);
        script += QStringLiteral("cd -P W || exit 99; ");
    } else {
        script += QStringLiteral("cd W || exit 99; ");
    }
    if (!before.isEmpty())
        script += before + QStringLiteral(" || exit 98; ");
    script += QStringLiteral("exec ");
    if (addressSpace > 0)
        script += QStringLiteral("prlimit --as=%1 ").arg(addressSpace);
    // The arguments reach the companion unparsed by the shell; the word sh in the list below takes
    // the place of $0, so that $@ starts with the companion.
    script += QStringLiteral("\"$@\"");
    CliSettings settings;
    settings.environment = environment;
    settings.timeoutMs = 120000;
    return runCliBytes(QStringLiteral("/bin/sh"), folder().dir().path(),
                       QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), QStringLiteral(QUORVANE_CLI)} +
                           arguments,
                       settings);
}

// Turns the folder from setUp into the layout named; a name without a branch here, such as
// "plain", leaves it as it is. A failed QVERIFY returns from this function alone, so the caller
// has to ask whether the test has failed.
void HostileFoldersTest::arrange(const QString &layout)
{
    // Removes what stands at the path first, as a link cannot be made over an existing file. A
    // relative target counts from the link's own folder, so ../decoy leads out of W.
    const auto link = [](const QString &target, const QString &at) {
        QFile::remove(at);
        return QFile::link(target, at);
    };
    if (layout == u"linked sync status")
        QVERIFY(link(QStringLiteral("../decoy/empty.conf"), work(QStringLiteral(".Friends.lst.sync"))));
    if (layout == u"linked history")
        QVERIFY(QFile::link(QStringLiteral("../decoy"), work(kHistoryFolderName)));
    if (layout == u"linked register")
        QVERIFY(link(QStringLiteral("../decoy/Lists.dat"), work(kRegisterFileName)));
    if (layout == u"entry climbing out")
        QVERIFY(writeBytes(work(kRegisterFileName), registerWith({"Friends", "../decoy/Secret"})));
    if (layout == u"absolute entry")
        QVERIFY(writeBytes(work(kRegisterFileName), registerWith({"Friends", QFile::encodeName(decoy(kSecretName))})));
    // The length is given because the text holds a NUL: 19 characters and the NUL make 20 bytes. A
    // system call given this name would stop at the NUL and take Secret.lst, whatever is added
    // after it.
    if (layout == u"entry cut short by NUL")
        QVERIFY(
            writeBytes(work(kRegisterFileName), registerWith({"Friends", QByteArray("../decoy/Secret.lst\0", 20)})));
    // Printed as they are, these bytes would change the title of a terminal and clear its screen.
    if (layout == u"entry with ESC")
        QVERIFY(writeBytes(work(kRegisterFileName), registerWith({"Friends", "\x1b]2;owned\x07\x1b[2J"})));
    if (layout == u"duplicate status line") {
        QCOMPARE(runCli({QStringLiteral("sync"), QStringLiteral("Friends"), QStringLiteral("../V")}).status, 0);
        QByteArray status = fileBytes(work(QStringLiteral(".Friends.lst.sync")));
        const QList<QByteArray> lines = status.split('\n');
        QVERIFY(lines.size() >= 3 && lines[2].startsWith("card\t"));
        status += lines[2] + '\n';
        QVERIFY(writeBytes(work(QStringLiteral(".Friends.lst.sync")), status));
    }
    if (layout == u"status naming a file outside") {
        // Ann's card as the status names it, moved out of the card folder, where a sync may
        // replace or remove it.
        QCOMPARE(runCli({QStringLiteral("sync"), QStringLiteral("Friends"), QStringLiteral("../V")}).status, 0);
        QList<QByteArray> lines = fileBytes(work(QStringLiteral(".Friends.lst.sync"))).split('\n');
        QList<QByteArray> fields = lines[2].split('\t');
        QVERIFY(QFile::rename(folder().path(QStringLiteral("V/") + QString::fromUtf8(fields[2])),
                              decoy(QStringLiteral("card.vcf"))));
        fields[2] = "../decoy/card.vcf";
        lines[2] = fields.join('\t');
        QVERIFY(writeBytes(work(QStringLiteral(".Friends.lst.sync")), lines.join('\n')));
        // The list changes after the first sync, so the next one has a change of Ann's to carry to
        // the card file named in the status.
        ListBuilder()
            .name(1, QStringLiteral("Ann"))
            .details(1, {QStringLiteral("5'7")})
            .writeTo(QDir(work()), QStringLiteral("Friends.lst"));
        m_listBefore = fileBytes(work(QStringLiteral("Friends.lst")));
    }
    if (layout == u"version numbers used up") {
        QVERIFY(QDir().mkpath(history()));
        ListBuilder()
            .name(1, QStringLiteral("Planted"))
            .writeTo(QDir(history()), QStringLiteral("9999999999-20260101-000000.000000"));
    }
    // For the planted link just the folder is made here; the link needs the companion's process id
    // and is made by runCli's shell.
    if (layout == u"planted copy link" || layout == u"future-dated version")
        QVERIFY(QDir().mkpath(history()));
    // The version is dated after the present, where a plain comparison of times would put it
    // before the one the import makes.
    if (layout == u"future-dated version")
        ListBuilder()
            .name(1, QStringLiteral("Planted"))
            .writeTo(QDir(history()), QStringLiteral("20991231-000000.000000"));
    if (layout == u"modes")
        QVERIFY(QFile::setPermissions(work(QStringLiteral("Friends.lst")), QFile::ReadOwner | QFile::WriteOwner));
    if (layout == u"deep folder") {
        // Made and entered one step at a time, as no path to it can be given at once.
        int at = ::open(QFile::encodeName(folder().dir().path()).constData(), O_RDONLY | O_DIRECTORY);
        const int top = at;
        QCOMPARE(::mkdirat(at, "deep", 0755), 0);
        at = ::openat(top, "deep", O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < kDeepSteps; ++i) {
            QCOMPARE(::mkdirat(at, QFile::encodeName(kDeepStep).constData(), 0755), 0);
            const int next = ::openat(at, QFile::encodeName(kDeepStep).constData(), O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = next;
        }
        // Moves W with its files under the deepest folder. Both sides are given as a descriptor
        // and a short name, so the length of the whole path does not matter.
        QCOMPARE(::renameat(top, "W", at, "W"), 0);
        // This descriptor stays open for the whole case. flock ties the lock to this one opening
        // of the folder, so a process that opens the folder itself finds it held.
        m_lockFd = ::openat(at, "W", O_RDONLY | O_DIRECTORY);
        ::close(at);
        ::close(top);
        // Another copy of the program works in the folder.
        QCOMPARE(::flock(m_lockFd, LOCK_EX), 0);
        m_deep = true;
    }
    if (layout == u"register with a 100 MB entry") {
        // The first entry takes 100 MiB; the loop then adds the other entries empty, so the
        // register has its full count of lines and just its size is wrong.
        QByteArray bytes = '"' + QByteArray(100 << 20, 'a') + "\"\r\n";
        for (int i = 1; i < kRegisterEntries; ++i)
            bytes += "\"\"\r\n";
        QVERIFY(writeBytes(work(kRegisterFileName), bytes));
    }
    if (layout == u"long text")
        ListBuilder()
            .name(1, QStringLiteral("Ann"))
            .details(1, {QString(), QString(), QString(), QString(), QString(), QString(kLongListSize, u'n')})
            .writeTo(QDir(work()), QStringLiteral("Friends.lst"));
    if (layout == u"history of 10,000 versions") {
        // Two lists in turn, as hard links: the versions take no room, but each is a whole list.
        QVERIFY(QDir().mkpath(history()));
        ListBuilder().name(1, QStringLiteral("Ann")).name(2, QStringLiteral("Bob")).writeTo(QDir(history()), "a");
        ListBuilder().name(1, QStringLiteral("Ann")).name(3, QStringLiteral("Cy")).writeTo(QDir(history()), "b");
        const QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < 10000; ++i) {
            const QString name = start.addSecs(i).toString(QStringLiteral("yyyyMMdd-HHmmss.000000"));
            QCOMPARE(::link(QFile::encodeName(history() + (i % 2 ? "/a" : "/b")).constData(),
                            QFile::encodeName(history() + u'/' + name).constData()),
                     0);
        }
        // The first two names are no versions. Removing them leaves the contents in place, as the
        // links made above still refer to them.
        QVERIFY(QFile::remove(history() + "/a") && QFile::remove(history() + "/b"));
    }
}

void HostileFoldersTest::nothingOutsideChanges_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");     // a part of standard output and error together
    QTest::addColumn<QString>("absent");      // what standard output must not hold
    QTest::addColumn<qint64>("addressSpace"); // the command's, 0 for no bound

    // V, like cards below, lies beside W and outside the decoy, so what a sync writes there does
    // not count as a change.
    const QStringList sync{QStringLiteral("sync"), QStringLiteral("Friends"), QStringLiteral("../V")};
    const QStringList searchSecret{QStringLiteral("search"), kSecretName};
    const QStringList check{QStringLiteral("check")};
    const QStringList syncAll{QStringLiteral("sync"), QStringLiteral("--all"), QStringLiteral("../cards")};
    const QStringList import{QStringLiteral("import"), QStringLiteral("Friends"), QStringLiteral("bob.csv")};
    const QString linkRefused = QStringLiteral("Not a regular file: \"%1\" is a symbolic link");

    QTest::newRow("linked sync status") << "linked sync status" << sync << 2
                                        << linkRefused.arg(QStringLiteral(".Friends.lst.sync")) << "" << qint64(0);
    QTest::newRow("linked register, search")
        << "linked register" << searchSecret << 2 << linkRefused.arg(kRegisterFileName) << "\tSecret" << qint64(0);
    QTest::newRow("linked history, history")
        << "linked history" << QStringList{QStringLiteral("history"), QStringLiteral("Friends")} << 2
        << "Cannot read the history \".quorvane-history\": it is a symbolic link, which is never followed"
        << "" << qint64(0);
    // The history command has nothing to show without the folder and fails with 2; an import goes
    // on with 0 and tells that no version is kept.
    QTest::newRow("linked history, import")
        << "linked history" << import << 0 << "Earlier versions of \"Friends.lst\" are not being kept"
        << "" << qint64(0);
    for (const char *entry : {"entry climbing out", "absolute entry", "entry cut short by NUL"}) {
        QTest::addRow("%s, search", entry) << entry << searchSecret << 2 << "not a list name: it holds"
                                           << "\tSecret" << qint64(0);
        QTest::addRow("%s, check", entry) << entry << check << 1 << "not a list name: it holds"
                                          << "Secret.lst: whole" << qint64(0);
        QTest::addRow("%s, sync --all", entry) << entry << syncAll << 2 << "not a list name: it holds"
                                               << "Secret" << qint64(0);
    }
    // The message must show the escape byte as the four characters \x1b, and the byte itself must
    // not reach standard output.
    for (const QStringList &command : {searchSecret, check, syncAll})
        QTest::addRow("entry with ESC, %s", qPrintable(command.first()))
            << "entry with ESC" << command << (command == check ? 1 : 2)
            << "\\x1b]2;owned\\x07\\x1b[2J: not a list name: it holds a control character (\\x1b)"
            << "\x1b" << qint64(0);
    QTest::newRow("duplicate status line")
        << "duplicate status line" << sync << 2 << ".Friends.lst.sync:4: the card urn:uuid:"
        << "" << qint64(0);
    QTest::newRow("status naming a file outside the card folder")
        << "status naming a file outside" << sync << 2
        << ".Friends.lst.sync:3: the card file \"../decoy/card.vcf\" is not a file of the card folder"
        << "" << qint64(0);
    QTest::newRow("version numbers used up")
        << "version numbers used up" << import << 0 << "has the last number a version can have"
        << "" << qint64(0);
    QTest::newRow("planted copy link") << "planted copy link" << import << 0 << "1 contact imported"
                                       << "" << qint64(0);
    QTest::newRow("deep folder, lock held elsewhere") << "deep folder" << import << 2 << "is busy"
                                                      << "" << qint64(0);
    QTest::newRow("modes") << "modes" << import << 0 << "1 contact imported"
                           << "" << qint64(0);
    QTest::newRow("future-dated version") << "future-dated version" << import << 0 << "1 contact imported"
                                          << "" << qint64(0);
    QTest::newRow("export over the list") << "plain"
                                          << QStringList{QStringLiteral("export"), QStringLiteral("Friends"),
                                                         QStringLiteral("-o"), QStringLiteral("Friends.lst")}
                                          << 2 << "Not written: \"Friends.lst\" is the list file"
                                          << "" << qint64(0);
    QTest::newRow("export over the register") << "plain"
                                              << QStringList{QStringLiteral("export"), QStringLiteral("Friends"),
                                                             QStringLiteral("-o"), QStringLiteral("../W/Lists.dat")}
                                              << 2 << "Not written: \"../W/Lists.dat\" is \"Lists.dat\""
                                              << "" << qint64(0);
    for (const QStringList &command : {searchSecret, check})
        QTest::addRow("register with a 100 MB entry, %s", qPrintable(command.first()))
            << "register with a 100 MB entry" << command << 2
            << "File too large: \"Lists.dat\" (100 MiB, more than the 51400 bytes"
            << "" << kAddressSpace;
    // An empty message is found in any output; checkAfter gives the proof, by looking into the
    // exported file.
    QTest::newRow("a 50 MB text, export") << "long text"
                                          << QStringList{QStringLiteral("export"), QStringLiteral("Friends"),
                                                         QStringLiteral("-o"), QStringLiteral("../Friends.vcf")}
                                          << 0 << ""
                                          << "" << kLongListSpace;
    // The newest of the 10,000 versions must be listed: the last has i = 9999, and 9999 seconds
    // are 2 h 46 min 39 s, hence 024639.
    QTest::newRow("history of 10,000 versions")
        << "history of 10,000 versions" << QStringList{QStringLiteral("history"), QStringLiteral("Friends")} << 0
        << "20260101-024639.000000\t"
        << "Not enough memory" << kAddressSpace;
}

void HostileFoldersTest::nothingOutsideChanges()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, command);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(QString, absent);
    QFETCH(qint64, addressSpace);
    arrange(layout);
    if (QTest::currentTestFailed())
        return;
    const QMap<QString, FileState> decoyBefore = readTreeStates(decoy());

    QString before;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (layout == u"planted copy link") {
        // Neither unnamed files nor hard links here: the version is a copy under a name, where a
        // link to the decoy waits, made for the companion's own process id.
        before = QStringLiteral("ln -s ../../../decoy/empty.conf %1/Friends.lst/.copy-$$").arg(kHistoryFolderName);
        environment = shimEnvironment({{QStringLiteral("QUORVANE_FAULT_NO_LINK"), QStringLiteral("1")},
                                       {QStringLiteral("QUORVANE_FAULT_NO_TMPFILE"), QStringLiteral("1")}});
    }
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves more address space than any bound here: the case runs
    // unbounded, and still must give its result.
    addressSpace = 0;
#endif
    const Run run = runCli(command, before, addressSpace, environment);
    const QString said = QString::fromUtf8(run.out + run.err);
    QVERIFY2(said.contains(message), qPrintable(said.left(2000)));
    QVERIFY2(absent.isEmpty() || !run.out.contains(absent.toUtf8()), qPrintable(said.left(2000)));
    // Checked in every case, as refusals quote names taken from the folder.
    QVERIFY2(!run.err.contains('\x1b'), run.err.constData());
    QCOMPARE(run.status, status);
    QCOMPARE(readTreeStates(decoy()), decoyBefore);
    QVERIFY(!QFileInfo::exists(folder().path(QStringLiteral("decoy/.quorvane-history"))));
    checkAfter(layout);
}

// What a case leaves in the working folder itself.
void HostileFoldersTest::checkAfter(const QString &layout)
{
    const QString list = work(QStringLiteral("Friends.lst"));
    if (layout == u"duplicate status line" || layout == u"plain" || layout == u"status naming a file outside")
        QCOMPARE(fileBytes(list), m_listBefore);
    if (layout == u"duplicate status line")
        QCOMPARE(QDir(folder().path(QStringLiteral("V"))).entryList(QDir::Files).size(), 1);
    // vCard files customarily fold lines at 75 octets, so the long text is found in pieces; a run
    // of 70 is short enough to fit on one line.
    if (layout == u"long text")
        QVERIFY(fileBytes(folder().path(QStringLiteral("Friends.vcf"))).contains(QByteArray(70, 'n')));
    if (layout == u"planted copy link") {
        const QList<KeptVersion> versions = keptVersions(QDir(work()), QStringLiteral("Friends.lst"));
        QCOMPARE(versions.size(), 1);
        // The one version must be a true copy of the list before the import: the planted link was
        // neither followed nor taken for a version.
        QCOMPARE(fileBytes(versions.first().path), m_listBefore);
    }
    if (layout == u"deep folder") {
        QCOMPARE(::flock(m_lockFd, LOCK_UN), 0);
        // With the lock free, the deep folder works as any other.
        const Run again = runCli({QStringLiteral("import"), QStringLiteral("Friends"), QStringLiteral("bob.csv")});
        QCOMPARE(again.status, 0);
    }
    if (layout == u"modes") {
        QCOMPARE(modeOf(work(kHistoryFolderName)), mode_t(0700));
        QCOMPARE(modeOf(history()), mode_t(0700));
        // With the list gone, restore has no file to take the mode from, so 0600 has to come from
        // the kept version.
        QVERIFY(QFile::remove(list));
        const Run restored = runCli({QStringLiteral("restore"), QStringLiteral("Friends"), QStringLiteral("1")});
        QCOMPARE(restored.status, 0);
        QCOMPARE(fileBytes(list), m_listBefore);
        QCOMPARE(modeOf(list), mode_t(0600));
    }
    if (layout == u"future-dated version") {
        // Restore 1 must bring back the list from before the import, not the one dated 2099. The
        // second restore 1 must then give these imported bytes back, which shows that each new
        // version counts as newest.
        const QByteArray imported = fileBytes(list);
        const Run restored = runCli({QStringLiteral("restore"), QStringLiteral("Friends"), QStringLiteral("1")});
        QCOMPARE(restored.status, 0);
        QCOMPARE(fileBytes(list), m_listBefore);
        // restore 1 undoes a restore.
        const Run undone = runCli({QStringLiteral("restore"), QStringLiteral("Friends"), QStringLiteral("1")});
        QCOMPARE(undone.status, 0);
        QCOMPARE(fileBytes(list), imported);
        const Run shown = runCli({QStringLiteral("history"), QStringLiteral("Friends")});
        QVERIFY2(shown.out.split('\n').first().contains("made by a restore"), shown.out.constData());
    }
}

QTEST_GUILESS_MAIN(HostileFoldersTest)
#include "tst_hostilefolders.moc"
