#include <QtTest>

#include "organizer/listoperations.h"
#include "tests/common/clirun.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/syncedfolder.h"
#include "tests/common/workingfoldertest.h"
#include "tests/sync/carddavbook.h"

// vdirsyncer takes no lock: it writes a card it downloads while quorvane-cli sync is between its
// look at that card and its write, on a real CardDAV server and with real vdirsyncer.
class CardDavRaceTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void downloadDuringTheSyncIsKept();

private:
    void setUp() override;
    void tearDown() override;
    // quorvane-cli sync in the root folder, in environment; its standard error into err.
    int sync(QByteArray *err, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) const;
    void syncBook() const;

    std::unique_ptr<CardDavBook> m_book;
};

// A phone's card as a phone puts it: vCard 3.0, its own UID, two numbers with their types.
const QByteArray kJane = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 2.1//EN\r\nUID:4F3A-99B1\r\n"
                         "N:Doe;Jane;;;\r\nFN:Jane Doe\r\nTEL;TYPE=CELL:+41 79 123 45 67\r\n"
                         "TEL;TYPE=WORK,VOICE:+41 44 987 65 43\r\nEND:VCARD\r\n";
const QString kJanesCard = QStringLiteral("4F3A-99B1.vcf");

void CardDavRaceTest::setUp()
{
    QVERIFY2(!CardDavBook::principalUrl().isEmpty(), "run through tests/sync/with-carddav.sh");
    m_book = std::make_unique<CardDavBook>(QString::fromLatin1(QTest::currentTestFunction()), folder().dir(),
                                           folder().path(QStringLiteral("phone")));
    QString error;
    QVERIFY2(m_book->create(&error), qPrintable(error));
    ListBuilder().writeTo(folder().dir(), QStringLiteral("Friends.lst"));
}

void CardDavRaceTest::tearDown()
{
    m_book.reset();
}

int CardDavRaceTest::sync(QByteArray *err, const QProcessEnvironment &environment) const
{
    CliSettings settings;
    settings.environment = environment;
    const CliBytes run =
        runCliBytes(QStringLiteral(QUORVANE_CLI), folder().dir().path(), {"sync", "Friends", "phone"}, settings);
    *err = run.err;
    return run.status;
}

void CardDavRaceTest::syncBook() const
{
    QString error;
    QVERIFY2(m_book->sync(&error), qPrintable(error));
}

// The phone changes Jane's mobile number while the list changes it too. vdirsyncer brings the
// phone's number down while the sync is in its write of Jane's card: the sync leaves the card as
// vdirsyncer wrote it, the next one reports the conflict with both numbers, and what it keeps goes
// up to the server. (Before, the sync wrote over vdirsyncer's download and vdirsyncer took that
// for a change in the folder: the phone's number was gone without a word.)
void CardDavRaceTest::downloadDuringTheSyncIsKept()
{
    QByteArray err;
    QCOMPARE(m_book->put(kJanesCard, kJane), QStringLiteral("201"));
    syncBook();
    QCOMPARE(sync(&err), 0);
    syncBook();
    QCOMPARE(m_book->put(kJanesCard, QByteArray(kJane).replace("+41 79 123 45 67", "+41 79 222 22 22")),
             QStringLiteral("201"));
    MainWindowState state;
    state.txtList = QStringLiteral("Friends.lst");
    state.cmbName.text = QStringLiteral("Jane Doe");
    SelectName(state, folder().dir());
    state.txtPhone = QStringLiteral("+41 79 000 00 00 (cell), +41 44 987 65 43 (work)");
    SaveList(state, folder().dir());

    const QString pause = folder().path(QStringLiteral("paused"));
    QProcess racing;
    racing.setWorkingDirectory(folder().dir().path());
    racing.setProcessEnvironment(shimEnvironment({{QStringLiteral("QUORVANE_FAULT_PAUSE"), pause}}));
    racing.start(QStringLiteral(QUORVANE_CLI), {"sync", "Friends", "phone"});
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(pause), 20000);
    syncBook();
    const QString card = folder().path(QStringLiteral("phone/") + kJanesCard);
    const QByteArray downloaded = fileBytes(card);
    QVERIFY2(downloaded.contains("+41 79 222 22 22"), downloaded.constData());
    QVERIFY(QFile::remove(pause));
    QVERIFY(racing.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(racing.readAllStandardError()),
             QStringLiteral("quorvane-cli: left phone/%1: it changed while this sync ran; the next sync takes it\n")
                 .arg(kJanesCard));
    QCOMPARE(racing.exitCode(), 1);
    QCOMPARE(fileBytes(card), downloaded);

    syncBook();
    QCOMPARE(sync(&err), 0);
    QVERIFY2(err.startsWith("quorvane-cli: conflict \"Jane Doe\"") && err.contains("+41 79 222 22 22") &&
                 err.contains("+41 79 000 00 00"),
             err.constData());
    syncBook();
    const QByteArray served = m_book->get(kJanesCard).replace("\r\n", "\n");
    QVERIFY2(served.contains("\nTEL;TYPE=CELL:+41 79 000 00 00\n"), served.constData());
    // In step now: one more cycle changes nothing and says so.
    syncBook();
    QCOMPARE(sync(&err), 0);
    QCOMPARE(err, QByteArray());
}

QTEST_GUILESS_MAIN(CardDavRaceTest)
#include "tst_carddavrace.moc"
