#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

#include "cli/quorvanecli.h"
#include "organizer/listoperations.h"
#include "sync/listsync.h"
#include "sync/vdir.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/syncedfolder.h"
#include "tests/common/workingfoldertest.h"
#include "vcard/vcard.h"

// What stands in the folder of cards when a sync runs, put there by a person, another program or a
// mishap.
enum class LinkCase
{
    DanglingAtNewCardsName,
    ToACardOutside,
    SyncedCardBecomesALink,
    LinkedCardsNameDeleted,
};
// How another program rewrites a card while a sync is between its look at the card and its write.
enum class Rewrite
{
    RenamedOver,
    InPlace,
};
// How every card of a synced folder went.
enum class Emptied
{
    CardsDeleted,
    FolderGone,
    LinkMovedToAnEmptyFolder,
};
// What stands, no card, at the file name that a new card gets.
enum class InTheWay
{
    Pipe,
    Folder,
};
Q_DECLARE_METATYPE(LinkCase)
Q_DECLARE_METATYPE(InTheWay)
Q_DECLARE_METATYPE(Emptied)
Q_DECLARE_METATYPE(Rewrite)

// The file work of a sync in a folder of cards that holds more than cards, on real folders: links,
// and cards that change under it. A decoy folder
// beside it stands for everything outside.
class CardFolderTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void linksAreNeverFollowed_data();
    void linksAreNeverFollowed();
    void exportWritesNoLink();
    void cardChangedMeanwhileIsKept_data();
    void cardChangedMeanwhileIsKept();
    void emptiedFolderIsRefused_data();
    void emptiedFolderIsRefused();
    void newCardPassesWhatIsInTheWay_data();
    void newCardPassesWhatIsInTheWay();
    void namesArePrintedEscaped();
    void oversizedCardIsRefusedBySize();
    void manyLabelledPhonesTakeLinearTime_data();
    void manyLabelledPhonesTakeLinearTime();

private:
    void setUp() override;
    QDir dir() const { return folder().dir(); }
    QDir vdir() const { return QDir(folder().path(QStringLiteral("phone"))); }
    QString decoy() const { return folder().path(QStringLiteral("decoy")); }
    SyncReport sync() const { return syncList(dir(), ListName(QStringLiteral("Friends")), vdir()); }
    // The file of the card that a sync makes for name in slot.
    static QString cardOf(int slot, const QString &name)
    {
        return cardFileName(cardUid(ListName(QStringLiteral("Friends")), slot, name));
    }
    // Saves the phone of name in the list, as the window's Save does.
    void savePhone(const QString &name, const QString &phone) const;
    void addName(const QString &name) const;
    void deleteName(const QString &name) const;
    // What the companion's sync of the list with the folder gave, its further arguments after it.
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };
    Run runSync(const QStringList &more = {}) const;
};

// A card as a phone writes it, kept outside the folder.
const QByteArray kEve = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 2.1//EN\r\nUID:eve-1\r\n"
                        "N:Doe;Eve;;;\r\nFN:Eve Doe\r\nTEL;TYPE=CELL:+41 79 555 00 00\r\nEND:VCARD\r\n";

void CardFolderTest::setUp()
{
    ListBuilder()
        .name(1, QStringLiteral("Ann"))
        .details(1, {{}, {}, {}, QStringLiteral("555 1234")})
        .name(3, QStringLiteral("Bob"))
        .writeTo(dir(), QStringLiteral("Friends.lst"));
    QVERIFY(dir().mkdir(QStringLiteral("phone")));
    QVERIFY(dir().mkdir(QStringLiteral("decoy")));
    QVERIFY(writeBytes(decoy() + QStringLiteral("/eve.vcf"), kEve));
    QVERIFY(writeBytes(decoy() + QStringLiteral("/notes.txt"), "kept as it is\n"));
    const SyncReport first = sync();
    QCOMPARE(first.cardsWritten, 2);
}

void CardFolderTest::savePhone(const QString &name, const QString &phone) const
{
    MainWindowState state;
    state.txtList = QStringLiteral("Friends.lst");
    state.cmbName.text = name;
    SelectName(state, dir());
    state.txtPhone = phone;
    SaveList(state, dir());
}

void CardFolderTest::addName(const QString &name) const
{
    MainWindowState state;
    state.txtList = QStringLiteral("Friends.lst");
    state.cmbName.text = name;
    AddName(state, dir());
}

void CardFolderTest::deleteName(const QString &name) const
{
    MainWindowState state;
    state.txtList = QStringLiteral("Friends.lst");
    state.cmbName.text = name;
    DeleteName(state, dir());
}

CardFolderTest::Run CardFolderTest::runSync(const QStringList &more) const
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int status =
        runQuorvaneCli(QStringList{"--dir", dir().path(), "sync", "Friends", vdir().path()} + more, out, err);
    return {status, QString::fromUtf8(out.data()), QString::fromUtf8(err.data())};
}

void CardFolderTest::linksAreNeverFollowed_data()
{
    QTest::addColumn<LinkCase>("linkCase");
    // The list's names with their phones after the sync.
    QTest::addColumn<QString>("names");
    QTest::newRow("a link leading nowhere at the file name a new card gets")
        << LinkCase::DanglingAtNewCardsName << QStringLiteral("1\tAnn\t555 1234\n2\tCy\t\n3\tBob\t\n");
    QTest::newRow("a link to a card outside, then a name added")
        << LinkCase::ToACardOutside << QStringLiteral("1\tAnn\t555 1234\n2\tCy\t\n3\tBob\t\n");
    QTest::newRow("a synced card replaced by a link to a card outside, then changed in the list")
        << LinkCase::SyncedCardBecomesALink << QStringLiteral("1\tAnn\t555 9999\n3\tBob\t\n");
    QTest::newRow("a synced card replaced by a link to a card outside, then its name deleted")
        << LinkCase::LinkedCardsNameDeleted << QStringLiteral("3\tBob\t\n");
}

// Nothing outside the folder is created, read as a card or written, and the link is named.
void CardFolderTest::linksAreNeverFollowed()
{
    QFETCH(LinkCase, linkCase);
    QFETCH(QString, names);
    const QString outside = decoy() + QStringLiteral("/eve.vcf");
    QString link;
    switch (linkCase) {
    case LinkCase::DanglingAtNewCardsName:
        link = cardOf(2, QStringLiteral("Cy"));
        QCOMPARE(::symlink(QFile::encodeName(decoy() + QStringLiteral("/planted.vcf")).constData(),
                           QFile::encodeName(vdir().filePath(link)).constData()),
                 0);
        addName(QStringLiteral("Cy"));
        break;
    case LinkCase::ToACardOutside:
        link = QStringLiteral("eve-1.vcf");
        QVERIFY(QFile::link(outside, vdir().filePath(link)));
        // The link is named and not taken; the name added next is sent beside it.
        QCOMPARE(sync().left.size(), 1);
        addName(QStringLiteral("Cy"));
        break;
    case LinkCase::SyncedCardBecomesALink:
    case LinkCase::LinkedCardsNameDeleted:
        link = cardOf(1, QStringLiteral("Ann"));
        QVERIFY(QFile::remove(vdir().filePath(link)));
        QVERIFY(QFile::link(outside, vdir().filePath(link)));
        if (linkCase == LinkCase::SyncedCardBecomesALink)
            savePhone(QStringLiteral("Ann"), QStringLiteral("555 9999"));
        else
            deleteName(QStringLiteral("Ann"));
        break;
    }
    const auto before = readTreeStates(decoy());
    const SyncReport report = sync();
    QCOMPARE(namesAndPhones(dir(), QStringLiteral("Friends.lst")), names);
    QCOMPARE(report.left.size(), 1);
    QVERIFY2(report.left.first().contains(vdir().filePath(link)) && report.left.first().contains("symbolic link"),
             qPrintable(report.left.first()));
    QVERIFY(QFileInfo(vdir().filePath(link)).isSymLink());
    QCOMPARE(readTreeStates(decoy()), before);
    // Each card a regular file of the folder, and the name added has one of its own.
    const QByteArray cards = [&] {
        QByteArray all;
        for (const QFileInfo &file : vdir().entryInfoList({QStringLiteral("*.vcf")}, QDir::Files | QDir::System)) {
            if (!file.isSymLink())
                all += fileBytes(file.filePath());
        }
        return all;
    }();
    QCOMPARE(cards.count("FN:Cy\r\n"), names.contains(QStringLiteral("Cy")) ? 1 : 0);
    // The next sync finds the same and writes nothing.
    const auto written = readTreeStates(folder().dir().path());
    const SyncReport next = sync();
    QCOMPARE(next.left, report.left);
    QCOMPARE(next.cardsWritten + next.cardsRemoved, 0);
    QCOMPARE(readTreeStates(folder().dir().path()), written);
}

// export --vdir does not write through a link at a card's name: such a folder holds a card that
// no export wrote, and is refused, and nothing is made where the link leads.
void CardFolderTest::exportWritesNoLink()
{
    const QString out = folder().path(QStringLiteral("export"));
    QVERIFY(dir().mkdir(QStringLiteral("export")));
    const QString link = out + u'/' + cardOf(1, QStringLiteral("Ann"));
    QVERIFY(QFile::link(decoy() + QStringLiteral("/planted.vcf"), link));
    const auto before = readTreeStates(decoy());
    QBuffer written;
    QBuffer err;
    written.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    QCOMPARE(runQuorvaneCli({"--dir", dir().path(), "export", "Friends", "--vdir", out}, written, err), 2);
    // Friends is synced with another folder, so a sync with this one is not offered.
    QCOMPARE(QString::fromUtf8(err.data()),
             QStringLiteral("quorvane-cli: Cannot export into \"%1\": it holds \"%2\", a card that no export of "
                            "\"Friends\" wrote, as a folder that a sync keeps in step does. Export into a folder of "
                            "its own.\n")
                 .arg(out, QFileInfo(link).fileName()));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readTreeStates(decoy()), before);
}

void CardFolderTest::cardChangedMeanwhileIsKept_data()
{
    QTest::addColumn<Rewrite>("rewrite");
    // Whether the card rewritten is one the sync removes (its name was deleted) rather than one it
    // replaces.
    QTest::addColumn<bool>("removed");
    QTest::newRow("replaced: a new file renamed over it, as vdirsyncer writes") << Rewrite::RenamedOver << false;
    QTest::newRow("replaced: written in place") << Rewrite::InPlace << false;
    QTest::newRow("removed: a new file renamed over it") << Rewrite::RenamedOver << true;
    QTest::newRow("removed: written in place") << Rewrite::InPlace << true;
}

// vdirsyncer takes no lock: a card it writes while the sync is between its look at the card and
// its write stays as vdirsyncer wrote it, and the next sync finds it changed on both sides. The
// sync waits in its first save, Ann's card, and a card it removes is removed after that one.
void CardFolderTest::cardChangedMeanwhileIsKept()
{
    QFETCH(Rewrite, rewrite);
    QFETCH(bool, removed);
    const QString card = vdir().filePath(removed ? cardOf(3, QStringLiteral("Bob")) : cardOf(1, QStringLiteral("Ann")));
    const QByteArray rewritten = removed ? fileBytes(card).replace("END:VCARD", "NOTE:met at the fair\r\nEND:VCARD")
                                         : fileBytes(card).replace("TEL:555 1234", "TEL:555 7777");
    savePhone(QStringLiteral("Ann"), QStringLiteral("555 9999"));
    if (removed)
        deleteName(QStringLiteral("Bob"));
    const QString pause = folder().path(QStringLiteral("paused"));
    QProcess sync;
    sync.setProcessEnvironment(shimEnvironment({{QStringLiteral("QUORVANE_FAULT_PAUSE"), pause}}));
    sync.start(QStringLiteral(QUORVANE_CLI), {"--dir", dir().path(), "sync", "Friends", vdir().path()});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pause), 20000);
    if (rewrite == Rewrite::RenamedOver) {
        QVERIFY(writeBytes(card + QStringLiteral(".tmp"), rewritten));
        QCOMPARE(
            ::rename(QFile::encodeName(card + QStringLiteral(".tmp")).constData(), QFile::encodeName(card).constData()),
            0);
    } else {
        QFile file(card);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(rewritten), rewritten.size());
        QVERIFY(file.resize(rewritten.size()));
    }
    QVERIFY(QFile::remove(pause));
    QVERIFY(sync.waitForFinished(20000));
    QCOMPARE(sync.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(sync.readAllStandardError()),
             QStringLiteral("quorvane-cli: left %1: it changed while this sync ran; the next sync takes it\n")
                 .arg(vdir().filePath(QFileInfo(card).fileName())));
    QCOMPARE(fileBytes(card), rewritten);
    const SyncReport next = this->sync();
    QCOMPARE(next.conflicts.size(), 1);
    if (removed) {
        // Deleted in the list, changed on the phone: the name comes back, with the phone's change.
        QVERIFY2(namesAndPhones(dir(), QStringLiteral("Friends.lst")).contains(QStringLiteral("\tBob\t")),
                 qPrintable(namesAndPhones(dir(), QStringLiteral("Friends.lst"))));
    } else {
        // Both changed the phone: the next sync says so, and neither change was lost unseen.
        QVERIFY2(next.conflicts.first().contains("555 7777") && next.conflicts.first().contains("555 9999"),
                 qPrintable(next.conflicts.first()));
    }
}

void CardFolderTest::emptiedFolderIsRefused_data()
{
    QTest::addColumn<Emptied>("emptied");
    QTest::newRow("every card deleted") << Emptied::CardsDeleted;
    QTest::newRow("the folder gone, as on a disk not mounted") << Emptied::FolderGone;
    QTest::newRow("the folder a link, moved to an empty folder") << Emptied::LinkMovedToAnEmptyFolder;
}

// A folder that lost every card the last sync saw deletes no name, unless the user says so.
void CardFolderTest::emptiedFolderIsRefused()
{
    QFETCH(Emptied, emptied);
    const QString phone = vdir().path();
    switch (emptied) {
    case Emptied::CardsDeleted:
        for (const QString &card : vdir().entryList({QStringLiteral("*.vcf")}, QDir::Files))
            QVERIFY(vdir().remove(card));
        break;
    case Emptied::FolderGone:
        QVERIFY(QDir(phone).removeRecursively());
        break;
    case Emptied::LinkMovedToAnEmptyFolder:
        QVERIFY(QDir(phone).rename(phone, phone + QStringLiteral(".old")));
        QVERIFY(dir().mkdir(QStringLiteral("empty")));
        QVERIFY(QFile::link(dir().filePath(QStringLiteral("empty")), phone));
        break;
    }
    const auto before = readTreeStates(folder().dir().path());
    const Run refused = runSync();
    QCOMPARE(refused.status, 2);
    QCOMPARE(refused.err,
             QStringLiteral("quorvane-cli: Every card that the last sync of Friends.lst saw in %1 is gone (2 of them): "
                            "is a disk not mounted, or a link moved? Nothing was changed. If the cards were deleted on "
                            "purpose, sync with --force-delete to delete their names from the list too\n")
                 .arg(phone));
    QCOMPARE(refused.out, QString());
    QCOMPARE(readTreeStates(folder().dir().path()), before);
    QCOMPARE(QFileInfo::exists(phone), emptied != Emptied::FolderGone);

    const Run forced = runSync({"--force-delete"});
    QCOMPARE(forced.status, 0);
    QCOMPARE(forced.err, QString());
    QCOMPARE(namesAndPhones(dir(), QStringLiteral("Friends.lst")), QString());
}

void CardFolderTest::newCardPassesWhatIsInTheWay_data()
{
    QTest::addColumn<InTheWay>("inTheWay");
    // The fault shim's settings for the sync: file systems that cannot rename without replacing
    // (RENAME_NOREPLACE), and that have no hard links either.
    QTest::addColumn<QStringList>("faults");
    const QStringList noRenameFlags{QStringLiteral("QUORVANE_FAULT_NO_RENAME_FLAGS")};
    const QStringList neither = noRenameFlags + QStringList{QStringLiteral("QUORVANE_FAULT_NO_LINK")};
    QTest::newRow("a named pipe") << InTheWay::Pipe << QStringList();
    QTest::newRow("a folder") << InTheWay::Folder << QStringList();
    QTest::newRow("a named pipe, no renaming without replacing") << InTheWay::Pipe << noRenameFlags;
    QTest::newRow("a named pipe, nor hard links") << InTheWay::Pipe << neither;
}

// The new card gets another file name, and the sync neither waits on a pipe nor stops.
void CardFolderTest::newCardPassesWhatIsInTheWay()
{
    QFETCH(InTheWay, inTheWay);
    QFETCH(QStringList, faults);
    const QString taken = vdir().filePath(cardOf(2, QStringLiteral("Cy")));
    if (inTheWay == InTheWay::Pipe)
        QCOMPARE(::mkfifo(QFile::encodeName(taken).constData(), 0644), 0);
    else
        QVERIFY(QDir().mkdir(taken));
    addName(QStringLiteral("Cy"));
    QMap<QString, QString> settings;
    for (const QString &fault : faults)
        settings.insert(fault, QStringLiteral("1"));
    QProcess first;
    first.setProcessEnvironment(shimEnvironment(settings));
    first.start(QStringLiteral(QUORVANE_CLI), {"--dir", dir().path(), "sync", "Friends", vdir().path()});
    QVERIFY(first.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(first.readAllStandardError()), QString());
    QCOMPARE(first.exitCode(), 0);
    const QStringList out = QString::fromUtf8(first.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(out.size(), 2);
    QVERIFY2(out.first().startsWith(QStringLiteral("wrote \"Cy\" (slot 2) to the folder as a new card ")) &&
                 !out.first().contains(taken),
             qPrintable(out.first()));
    const QString card = out.first().section(QStringLiteral("new card "), 1);
    QVERIFY(fileBytes(card).contains("\r\nFN:Cy\r\n"));
    QCOMPARE(QFileInfo(taken).isDir(), inTheWay == InTheWay::Folder);
    QCOMPARE(QFileInfo(taken).isFile(), false);
    const auto written = readTreeStates(folder().dir().path());
    const SyncReport next = sync();
    QCOMPARE(next.cardsWritten + next.cardsRemoved, 0);
    QCOMPARE(next.left, QStringList());
    QCOMPARE(readTreeStates(folder().dir().path()), written);
}

// A card's name and its file name may hold anything, escape sequences and line breaks too: each is
// printed as show prints a text, on the line it belongs to.
void CardFolderTest::namesArePrintedEscaped()
{
    const QString fileName = QStringLiteral("evil\x1b[2J\nsent \"Forged\" (slot 9).vcf");
    QVERIFY(writeBytes(vdir().filePath(fileName),
                       "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:evil\r\nFN:Red\x1b[31m Alert\x07\r\nEND:VCARD\r\n"));
    const Run taken = runSync();
    QCOMPARE(taken.status, 0);
    QCOMPARE(taken.out,
             QStringLiteral("took \"Red\\x1b[31m Alert\\x07\" (%1/evil\\x1b[2J\\nsent \"Forged\" (slot 9).vcf) into "
                            "slot 2 as a new name\n"
                            "Friends.lst and %1: 0 changes written to the folder, 1 taken into the list, 0 conflicts, "
                            "0 cards left as they are\n")
                 .arg(vdir().path()));
    QCOMPARE(taken.err, QString());

    // A file name that is not UTF-8 cannot be kept in the status: it is named as well as it can be,
    // and left as it is.
    const QByteArray latin1 = QFile::encodeName(vdir().path()) + "/Z\xfcrich.vcf";
    const QByteArray kurt = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:kurt\r\nFN:Kurt\r\nEND:VCARD\r\n";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    QCOMPARE_GE(fd, 0);
    QCOMPARE(::write(fd, kurt.constData(), std::size_t(kurt.size())), ssize_t(kurt.size()));
    QCOMPARE(::close(fd), 0);
    const Run left = runSync();
    QCOMPARE(left.status, 1);
    QCOMPARE(left.err,
             QStringLiteral("quorvane-cli: left %1 as it is: its file name is not UTF-8; rename it to sync it\n")
                 .arg(QFile::decodeName(latin1)));

    // A sync that fails names the card too: the card is read-only, and the list changed its phone.
    QVERIFY(QFile::setPermissions(vdir().filePath(fileName), QFileDevice::ReadOwner));
    savePhone(QStringLiteral("Red\x1b[31m Alert\x07"), QStringLiteral("555 0000"));
    const Run failed = runSync();
    QCOMPARE(failed.status, 2);
    QCOMPARE(failed.err,
             QStringLiteral("quorvane-cli: Cannot save \"%1/evil\\x1b[2J\\nsent \"Forged\" (slot 9).vcf\": the file is "
                            "read-only.\n")
                 .arg(vdir().path()));
}

// A card far larger than a list could take is refused by its size: its bytes are never read, and a
// sparse gigabyte takes no gigabyte of memory.
void CardFolderTest::oversizedCardIsRefusedBySize()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves more address space than the limit allows");
#endif
    const QString huge = vdir().filePath(QStringLiteral("huge.vcf"));
    QFile file(huge);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30));
    file.close();
    QProcess sync;
    QElapsedTimer clock;
    clock.start();
    sync.start(QStringLiteral("prlimit"),
               {QStringLiteral("--as=%1").arg(qint64(600) << 20), QStringLiteral(QUORVANE_CLI), "--dir", dir().path(),
                "sync", "Friends", vdir().path()});
    QVERIFY(sync.waitForFinished(60000));
    QCOMPARE(sync.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(sync.readAllStandardError()),
             QStringLiteral("quorvane-cli: left %1 as it is: File too large: \"%1\" (1024 MiB; files of at most 32 "
                            "MiB are read)\n")
                 .arg(huge));
    QCOMPARE(sync.exitCode(), 1);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
}

void CardFolderTest::manyLabelledPhonesTakeLinearTime_data()
{
    QTest::addColumn<int>("phones");
    QTest::newRow("1,000") << 1000;
    QTest::newRow("10,000") << 10000;
}

// A phone's card of many numbers, each in a group with its label as Apple's address book writes
// them, taken and then changed in the list: a few seconds at most, where time growing with the
// square of the numbers took minutes.
void CardFolderTest::manyLabelledPhonesTakeLinearTime()
{
    QFETCH(int, phones);
    QByteArray card = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.2//EN\r\nUID:many-1\r\n"
                      "N:Many;Max;;;\r\nFN:Max Many\r\n";
    for (int i = 1; i <= phones; ++i) {
        const QByteArray group = "item" + QByteArray::number(i);
        card += group + ".TEL;type=pref:+1 555 " + QByteArray::number(1000000 + i) + "\r\n" + group +
                ".X-ABLabel:_$!<Mobile>!$_\r\n";
    }
    QVERIFY(writeBytes(vdir().filePath(QStringLiteral("many-1.vcf")), card + "END:VCARD\r\n"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(sync().taken.size(), 1);
    savePhone(QStringLiteral("Max Many"), QStringLiteral("+1 555 0000000 (cell)"));
    const SyncReport sent = sync();
    QCOMPARE(sent.sent.size(), 1);
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QStringLiteral("took %1 ms").arg(clock.elapsed())));
    const QByteArray written = fileBytes(vdir().filePath(QStringLiteral("many-1.vcf")));
    QCOMPARE(written.count(".TEL;"), 1);
    QVERIFY(written.contains("TEL;type=pref:+1 555 0000000\r\n"));
}

QTEST_GUILESS_MAIN(CardFolderTest)
#include "tst_cardfolder.moc"
