// List commands on files and folders that are not plain: read-only, linked, a folder in a list's
// place, names with folders in them. Each gives its result with a clear message and loses nothing.
// The commands run as a normal user (nobody, when the test runs as root), since root would be
// allowed what such a user is refused.

#include <QCryptographicHash>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "storage/filehistory.h"
#include "storage/listfile.h"
#include "tests/common/folderfiles.h"
#include "tests/common/workingfoldertest.h"
#include "tests/reliability/fixture.h"

namespace {

// Serves as user id and group id alike, both for the setpriv options and for handing files over
// with lchown.
constexpr uid_t kNobody = 65534;
// The rows swap parts of this by position: element 0 is the command and element 1 the list file.
// The other two must stay as they are in a row that expects a saved list, because the expected
// bytes come from running exactly this command.
const QStringList kSaveList = {QStringLiteral("SaveList"), kFullListFile, kWorkedName,
                               QStringLiteral("Saved as a normal user")};

// Each entry of folder as what it is: a link and where it points, a folder and what it holds, or a
// file with its permissions and a digest of its bytes.
QMap<QString, QString> describeEntries(const QDir &folder)
{
    // Keyed by entry name, so that two descriptions of the same folder can be compared entry by
    // entry.
    QMap<QString, QString> entries;
    for (const QFileInfo &entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        // lstat looks at the link itself, so a dangling link is still described. An entry that
        // cannot be examined is left out, as happens when the test is not root and the folder may
        // not be searched.
        struct stat status;
        // What a save keeps of the file it replaced is tested apart.
        if (::lstat(QFile::encodeName(entry.filePath()).constData(), &status) != 0 ||
            entry.fileName() == kHistoryFolderName)
            continue;
        // The link test has to come first, since isDir() follows links and would take a link to a
        // folder for the folder. A file becomes text such as "file, mode 600, digest"; the commas
        // matter, because the test later cuts the text at them.
        if (entry.isSymLink())
            entries.insert(entry.fileName(), QStringLiteral("link to ") + entry.symLinkTarget());
        else if (entry.isDir())
            entries.insert(entry.fileName(), QStringLiteral("folder of ") +
                                                 QDir(entry.filePath()).entryList(QDir::NoDotAndDotDot).join(u','));
        else
            entries.insert(
                entry.fileName(),
                QStringLiteral("file, mode %1, %2")
                    .arg(status.st_mode & 07777, 0, 8)
                    .arg(QCryptographicHash::hash(fileBytes(entry.filePath()), QCryptographicHash::Sha1).toHex()));
    }
    return entries;
}

} // namespace

class OddPathsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void commandGivesItsResult_data();
    void commandGivesItsResult();

private:
    void setUp() override;
    void tearDown() override;
    void arrange(const QString &layout);
    void giveToUser(const QString &path) const;

    QDir m_work;
    // The setpriv command line put before the program. It is empty unless the test runs as root,
    // and giveToUser() takes that as the sign that there is nothing to hand over.
    QStringList m_asUser;
    // The folder a tmpfs is mounted on, or empty when there is none to unmount.
    QString m_mounted;
    QString m_program;
};

void OddPathsTest::setUp()
{
    const QDir root = folder().dir();
    QVERIFY(root.mkdir(QStringLiteral("work")));
    m_work = QDir(root.filePath(QStringLiteral("work")));
    m_asUser.clear();
    m_program = QStringLiteral(LISTCOMMAND);
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            QSKIP("running as root without setpriv to become a normal user");
        m_asUser = {setpriv, QStringLiteral("--reuid=%1").arg(kNobody), QStringLiteral("--regid=%1").arg(kNobody),
                    QStringLiteral("--clear-groups"), QStringLiteral("--")};
        QVERIFY(QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
        // The build folder may be closed to that user; a copy beside the working folder is not.
        m_program = root.filePath(QStringLiteral("listcommand"));
        QVERIFY(QFile::copy(QStringLiteral(LISTCOMMAND), m_program));
        QVERIFY(
            QFile::setPermissions(m_program, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    }
}

void OddPathsTest::tearDown()
{
    if (!m_mounted.isEmpty())
        QProcess::execute(QStringLiteral("umount"), {m_mounted});
    m_mounted.clear();
    QFile::setPermissions(m_work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// As root, hands a file or folder to the user the commands run as, as if that user had made it.
void OddPathsTest::giveToUser(const QString &path) const
{
    // lchown changes a link itself; chown would follow it, and fail on a dangling one.
    if (!m_asUser.isEmpty())
        QCOMPARE(::lchown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
}

// Starts from a full list and a register, then applies what the layout asks for. The layouts
// "plain" and "read-only mount" match no branch and keep just these two files. The order matters:
// entries first, then their owner, and the folder's permissions last.
void OddPathsTest::arrange(const QString &layout)
{
    const auto path = [this](const char *name) { return m_work.filePath(QString::fromLatin1(name)); };
    QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes()));
    QVERIFY(writeBytes(path("Lists.dat"), registerBytesWith(3)));
    if (layout == QLatin1String("read-only file") || layout == QLatin1String("link to a read-only file"))
        QVERIFY(QFile::setPermissions(m_work.filePath(kFullListFile), QFile::ReadOwner | QFile::ReadOther));
    // Mode 0600, which the saved file must still have when the descriptions are compared.
    if (layout == QLatin1String("owner-only file"))
        QVERIFY(QFile::setPermissions(m_work.filePath(kFullListFile), QFile::ReadOwner | QFile::WriteOwner));
    // Covers both "link to the list" and "link to a read-only file". The target is a bare name, so
    // it is resolved in the link's own folder.
    if (layout.startsWith(QLatin1String("link to")))
        QVERIFY(QFile::link(kFullListFile, path("Link.lst")));
    if (layout == QLatin1String("dangling link"))
        QVERIFY(QFile::link(QStringLiteral("Missing.lst"), path("Gone.lst")));
    if (layout == QLatin1String("dangling register")) {
        // A link cannot be made under a name that is taken, so the register has to go first.
        QVERIFY(QFile::remove(path("Lists.dat")));
        QVERIFY(QFile::link(QStringLiteral("Missing.dat"), path("Lists.dat")));
    }
    if (layout == QLatin1String("hard link"))
        QCOMPARE(::link(QFile::encodeName(m_work.filePath(kFullListFile)).constData(),
                        QFile::encodeName(path("Copy.lst")).constData()),
                 0);
    if (layout == QLatin1String("folder named like a list"))
        QVERIFY(m_work.mkdir(QStringLiteral("Folder.lst")));
    // Dangling links are listed only with QDir::System; without it they would stay root's.
    for (const QString &entry : m_work.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        giveToUser(m_work.filePath(entry));
    // The folder needs handing over too, since a save makes a new file in it. Left as root's, it
    // would refuse every save, whatever the layout.
    giveToUser(m_work.path());
    // From here on the folder is restricted, which would stop a normal user from making or
    // reaching the entries above.
    if (layout == QLatin1String("read-only folder"))
        QVERIFY(QFile::setPermissions(m_work.path(),
                                      QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    // Mode 0600 on a folder: its names can be listed, but nothing in it can be opened.
    if (layout == QLatin1String("folder that may not be searched"))
        QVERIFY(QFile::setPermissions(m_work.path(), QFile::ReadOwner | QFile::WriteOwner));
    if (layout == QLatin1String("folder closed"))
        QVERIFY(QFile::setPermissions(m_work.path(), QFile::Permissions()));
    // Moved away while the program works in it.
    if (layout == QLatin1String("folder gone"))
        QVERIFY(QDir(m_work).removeRecursively());
}

void OddPathsTest::commandGivesItsResult_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("message"); // a part of it; empty for success
    QTest::addColumn<QString>("saved");   // the file that holds the saved list afterwards
    QTest::addColumn<QString>("created"); // a new list that the command leaves

    const QStringList addFresh = {QStringLiteral("AddList"), QStringLiteral("Fresh")};
    QStringList throughLink = kSaveList;
    throughLink[1] = QStringLiteral("Link.lst");
    QStringList onFolder = kSaveList;
    onFolder[1] = QStringLiteral("Folder.lst");

    QTest::newRow("read-only list") << "read-only file" << kSaveList
                                    << "Cannot save \"Full.lst\": the file is read-only."
                                    << ""
                                    << "";
    // The file may be written, but its folder refuses the new file that replaces it.
    QTest::newRow("read-only folder, SaveList")
        << "read-only folder" << kSaveList << "Cannot save \"Full.lst\": the folder \"%work\" is not writable."
        << ""
        << "";
    QTest::newRow("read-only folder, AddList")
        << "read-only folder" << addFresh << "Cannot save \"Fresh.lst\": the folder \"%work\" is not writable."
        << ""
        << "";
    // A file system mounted read-only: no change of permissions would help, and the message says so.
    for (const char *name : {"SaveList", "AddName", "DeleteName", "AddAlias", "DeleteAlias"}) {
        QStringList onMount = kSaveList;
        onMount[0] = QString::fromLatin1(name);
        QTest::addRow("read-only mount, %s", name)
            << "read-only mount" << onMount << "Cannot save \"Full.lst\": the file system that holds it is read-only."
            << ""
            << "";
    }
    QTest::newRow("read-only mount, AddList")
        << "read-only mount" << addFresh << "Cannot save \"Fresh.lst\": the file system that holds it is read-only."
        << ""
        << "";
    // Saving through a link keeps the link and replaces the file it points to.
    QTest::newRow("list that is a link") << "link to the list" << throughLink << "" << kFullListFile << "";
    QTest::newRow("link to a read-only list") << "link to a read-only file" << throughLink << "the file is read-only"
                                              << ""
                                              << "";
    QTest::newRow("dangling link, SaveList")
        << "dangling link" << QStringList{QStringLiteral("SaveList"), QStringLiteral("Gone.lst")}
        << "File not found: \"Gone.lst\""
        << ""
        << "";
    QTest::newRow("dangling link, AddList")
        << "dangling link" << QStringList{QStringLiteral("AddList"), QStringLiteral("Gone")} << "List already exists"
        << ""
        << "";
    // The new list is written before the register is read, and stays; a link in the register's
    // place, dangling or not, is never followed.
    QTest::newRow("register that is a dangling link")
        << "dangling register" << addFresh << "Not a regular file: \"Lists.dat\" is a symbolic link"
        << ""
        << "Fresh.lst";
    // A save replaces the file, so another name of the same file keeps the old list.
    QTest::newRow("hard-linked list") << "hard link" << kSaveList << "" << kFullListFile << "";
    QTest::newRow("list readable by its owner only keeps its permissions")
        << "owner-only file" << kSaveList << "" << kFullListFile << "";
    QTest::newRow("folder named like a list, LoadList")
        << "folder named like a list" << QStringList{QStringLiteral("LoadList"), QStringLiteral("Folder.lst")}
        << "Not a file but a folder: \"Folder.lst\""
        << ""
        << "";
    QTest::newRow("folder named like a list, SaveList")
        << "folder named like a list" << onFolder << "Not a file but a folder: \"Folder.lst\""
        << ""
        << "";
    QTest::newRow("folder named like a list, AddList")
        << "folder named like a list" << QStringList{QStringLiteral("AddList"), QStringLiteral("Folder")}
        << "Cannot add the list: a folder named \"Folder.lst\" is in the way."
        << ""
        << "";
    const QStringList search = {QStringLiteral("Search"), QString(), QStringLiteral("Kept 1")};
    const QStringList loadFull = {QStringLiteral("LoadList"), kFullListFile};
    for (const char *closed : {"folder that may not be searched", "folder closed"}) {
        QTest::newRow(QByteArray(closed) + ", LoadList") << closed << loadFull << "Permission denied: \"Full.lst\""
                                                         << ""
                                                         << "";
        QTest::newRow(QByteArray(closed) + ", Search") << closed << search << "Permission denied: \"Lists.dat\""
                                                       << ""
                                                       << "";
    }
    QTest::newRow("folder gone, Search") << "folder gone" << search << "Folder not found: "
                                         << ""
                                         << "";
    QTest::newRow("folder gone, LoadList") << "folder gone" << loadFull << "Folder not found: "
                                           << ""
                                           << "";
    QTest::newRow("name with a folder that does not exist")
        << "plain" << QStringList{QStringLiteral("AddList"), QStringLiteral("Missing/Fresh")}
        << "Cannot save \"Missing/Fresh.lst\": the folder \"%work/Missing\" does not exist."
        << ""
        << "";
}

void OddPathsTest::commandGivesItsResult()
{
    QFETCH(QString, layout);
    QFETCH(QStringList, command);
    QFETCH(QString, message);
    QFETCH(QString, saved);
    QFETCH(QString, created);
    const QDir scratch(folder().path(QStringLiteral("scratch")));
    QVERIFY(QDir().mkpath(scratch.path()));
    QVERIFY(writeBytes(scratch.filePath(kFullListFile), fullListBytes()));
    QCOMPARE(runListCommand(scratch, kSaveList).exitCode, 0);
    const QByteArray savedList = fileBytes(scratch.filePath(kFullListFile));

    const bool readOnlyMount = layout == QLatin1String("read-only mount");
    if (readOnlyMount) {
        if (::geteuid() != 0)
            QSKIP("mounting a file system needs root");
        if (QProcess::execute(QStringLiteral("mount"),
                              {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                               QStringLiteral("size=1m"), QStringLiteral("tmpfs"), m_work.path()}) != 0)
            QSKIP("cannot mount a tmpfs here");
        m_mounted = m_work.path();
    }
    arrange(layout);
    if (QTest::currentTestFailed())
        return;
    if (readOnlyMount)
        QCOMPARE(QProcess::execute(QStringLiteral("mount"),
                                   {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_work.path()}),
                 0);
    message.replace(QStringLiteral("%work"), m_work.path());
    const QMap<QString, QString> before = describeEntries(m_work);
    const CommandResult result =
        runListCommand(m_work, command, QProcessEnvironment::systemEnvironment(), m_asUser, m_program);
    const QMap<QString, QString> after = describeEntries(m_work);

    QCOMPARE(result.exitCode, message.isEmpty() ? 0 : 1);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    if (!saved.isEmpty())
        QCOMPARE(fileBytes(m_work.filePath(saved)), savedList);
    if (!created.isEmpty())
        QCOMPARE(fileBytes(m_work.filePath(created)), listFileBytes(NewListFile()));
    for (auto entry = after.cbegin(); entry != after.cend(); ++entry) {
        if (entry.key() == saved) {
            // Same kind and permissions, new bytes.
            QCOMPARE(entry->section(u',', 0, 1), before.value(entry.key()).section(u',', 0, 1));
            continue;
        }
        if (entry.key() != created)
            QCOMPARE(entry.key() + u' ' + *entry, entry.key() + u' ' + before.value(entry.key()));
    }
    for (auto entry = before.cbegin(); entry != before.cend(); ++entry)
        QVERIFY2(after.contains(entry.key()), qPrintable(entry.key() + QStringLiteral(" is gone")));
}

QTEST_GUILESS_MAIN(OddPathsTest)
#include "tst_oddpaths.moc"
