#include <QtTest>

#include "organizer/listoperations.h"
#include "tests/common/clirun.h"
#include "tests/common/folderfiles.h"
#include "tests/common/listbuilder.h"
#include "tests/common/syncedfolder.h"
#include "tests/common/workingfoldertest.h"
#include "tests/sync/carddavbook.h"

// What the user does in the list, and a phone on the server, one step of a row each.
enum class Step
{
    AddAnn,
    SaveAnnsPhone,
    DeleteAnn,
    PutJane,
    SaveJanesPhone,
    EditJaneOnServer,
    DeleteJaneOnServer,
    FillList,
    // The phone changes Jane's mobile number, or her company, or adds a note.
    PhoneChangesJanesCell,
    PhoneChangesJanesOrg,
    PhoneAddsJanesNote,
    // A second Jane Doe, another person, put by the phone.
    PutSecondJane,
    // Jane's mobile number back as it was: the newest kept version restored, an import --update
    // of her card as a mail program exports it, the window's Save.
    RestoreNewest,
    ImportJanesCellBack,
    TypeJanesCellBack,
    // vdirsyncer sync, quorvane-cli sync, vdirsyncer sync: what the timer runs.
    Sync,
    // The same while the server cannot be reached: both of vdirsyncer's syncs fail, and what
    // quorvane-cli writes to the folder stays there.
    SyncUnreachable,
    // The same cut off before the last vdirsyncer sync (a suspend, a shutdown).
    SyncCutOff,
};
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(QList<Step>)

// A list and the phone's address book on a real CardDAV server, kept in step by vdirsyncer and
// quorvane-cli sync, as a user sets them up.
class CardDavSyncTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void phoneCardComesDown_data();
    void phoneCardComesDown();
    void listAndPhone_data();
    void listAndPhone();
    void killedAtAnyPoint_data();
    void killedAtAnyPoint();

private:
    void setUp() override;
    void tearDown() override;
    void run(Step step);
    // quorvane-cli in the root folder; its standard error into err.
    int cli(const QStringList &arguments, QByteArray *err = nullptr) const;
    // Every card on the server, as it serves them, unfolded, LF after each line.
    QByteArray served() const;

    std::unique_ptr<CardDavBook> m_book;
    QString m_vdir;
};

void CardDavSyncTest::setUp()
{
    QVERIFY2(!CardDavBook::principalUrl().isEmpty(), "run through tests/sync/with-carddav.sh");
    m_vdir = folder().path(QStringLiteral("phone"));
    // A book of its own for each test and row.
    const QString name = QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                         QString::number(qHash(QString::fromUtf8(QTest::currentDataTag())));
    m_book = std::make_unique<CardDavBook>(name, folder().dir(), m_vdir);
    QString error;
    QVERIFY2(m_book->create(&error), qPrintable(error));
    ListBuilder().writeTo(folder().dir(), QStringLiteral("Friends.lst"));
}

// A phone's card as a phone puts it: vCard 3.0, its own UID and resource name, an organisation,
// a photo, two numbers with their types.
const QByteArray kJane = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 2.1//EN\r\nUID:4F3A-99B1\r\n"
                         "N:Doe;Jane;;;\r\nFN:Jane Doe\r\nORG:Acme Inc.\r\n"
                         "PHOTO;ENCODING=b;TYPE=GIF:R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==\r\n"
                         "TEL;TYPE=CELL:+41 79 123 45 67\r\nTEL;TYPE=WORK,VOICE:+41 44 987 65 43\r\nEND:VCARD\r\n";

void CardDavSyncTest::run(Step step)
{
    const QDir dir = folder().dir();
    MainWindowState state;
    state.txtList = QStringLiteral("Friends.lst");
    const auto savePhone = [&](const QString &name, const QString &phone) {
        state.cmbName.text = name;
        SelectName(state, dir);
        state.txtPhone = phone;
        SaveList(state, dir);
    };
    QString error;
    switch (step) {
    case Step::AddAnn:
        state.cmbName.text = QStringLiteral("Ann");
        AddName(state, dir);
        break;
    case Step::SaveAnnsPhone:
        savePhone(QStringLiteral("Ann"), QStringLiteral("555 1234"));
        break;
    case Step::DeleteAnn:
        state.cmbName.text = QStringLiteral("Ann");
        DeleteName(state, dir);
        break;
    case Step::SaveJanesPhone:
        savePhone(QStringLiteral("Jane Doe"), QStringLiteral("+41 79 000 00 00 (cell), +41 44 987 65 43 (work)"));
        break;
    case Step::PutJane:
        QCOMPARE(m_book->put(QStringLiteral("4F3A-99B1.vcf"), kJane), QStringLiteral("201"));
        break;
    case Step::EditJaneOnServer: {
        QByteArray card = m_book->get(QStringLiteral("4F3A-99B1.vcf"));
        card.replace("FN:Jane Doe", "FN:Jane Smith").replace("ORG:Acme Inc.", "ORG:Beta Ltd.");
        // Radicale answers a replaced card as a new one.
        QCOMPARE(m_book->put(QStringLiteral("4F3A-99B1.vcf"), card), QStringLiteral("201"));
        break;
    }
    case Step::DeleteJaneOnServer:
        QCOMPARE(m_book->remove(QStringLiteral("4F3A-99B1.vcf")), QStringLiteral("200"));
        break;
    case Step::FillList:
        for (int i = 1; i <= kNameSlots; ++i) {
            state.cmbName.text = QStringLiteral("Member %1").arg(i);
            AddName(state, dir);
        }
        break;
    case Step::PhoneChangesJanesCell:
    case Step::PhoneChangesJanesOrg:
    case Step::PhoneAddsJanesNote: {
        QByteArray card = m_book->get(QStringLiteral("4F3A-99B1.vcf"));
        if (step == Step::PhoneChangesJanesCell)
            card.replace("TEL;TYPE=CELL:+41 79 123 45 67", "TEL;TYPE=CELL:+41 79 666 66 66");
        else if (step == Step::PhoneChangesJanesOrg)
            card.replace("ORG:Acme Inc.", "ORG:Beta Ltd.");
        else
            card.replace("END:VCARD", "NOTE:Met at the fair\r\nEND:VCARD");
        QCOMPARE(m_book->put(QStringLiteral("4F3A-99B1.vcf"), card), QStringLiteral("201"));
        break;
    }
    case Step::PutSecondJane:
        QCOMPARE(m_book->put(QStringLiteral("77C0-12AB.vcf"),
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 2.1//EN\r\nUID:77C0-12AB\r\n"
                             "N:Doe;Jane;;;\r\nFN:Jane Doe\r\nORG:Other Co.\r\nBDAY:1985-12-24\r\n"
                             "TEL;TYPE=CELL:+1 555 0100\r\nX-PHONE-RINGTONE:bells\r\nEND:VCARD\r\n"),
                 QStringLiteral("201"));
        break;
    case Step::RestoreNewest:
        QCOMPARE(cli({"restore", "Friends", "1"}), 0);
        break;
    case Step::ImportJanesCellBack: {
        const QString file = folder().path(QStringLiteral("jane.vcf"));
        QVERIFY(writeBytes(file, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\r\nN:Doe;Jane;;;\r\n"
                                 "TEL;TYPE=CELL:+41 79 123 45 67\r\nTEL;TYPE=WORK,VOICE:+41 44 987 65 43\r\n"
                                 "END:VCARD\r\n"));
        QCOMPARE(cli({"import", "Friends", file, "--update"}), 0);
        break;
    }
    case Step::TypeJanesCellBack:
        savePhone(QStringLiteral("Jane Doe"), QStringLiteral("+41 79 123 45 67 (cell), +41 44 987 65 43 (work)"));
        break;
    case Step::Sync:
        QVERIFY2(m_book->sync(&error), qPrintable(error));
        QCOMPARE_NE(cli({"sync", "Friends", "phone"}), 2);
        QVERIFY2(m_book->sync(&error), qPrintable(error));
        break;
    case Step::SyncUnreachable:
        QVERIFY2(m_book->syncUnreachable(&error), qPrintable(error));
        QCOMPARE(cli({"sync", "Friends", "phone"}), 0);
        QVERIFY2(m_book->syncUnreachable(&error), qPrintable(error));
        break;
    case Step::SyncCutOff:
        QVERIFY2(m_book->sync(&error), qPrintable(error));
        QCOMPARE(cli({"sync", "Friends", "phone"}), 0);
        break;
    }
}

int CardDavSyncTest::cli(const QStringList &arguments, QByteArray *err) const
{
    const CliBytes run = runCliBytes(QStringLiteral(QUORVANE_CLI), folder().dir().path(), arguments);
    if (err)
        *err = run.err;
    return run.status;
}

QByteArray CardDavSyncTest::served() const
{
    QByteArray out;
    for (const QString &resource : m_book->resources())
        out += m_book->get(resource).replace("\r\n", "\n").replace("\n ", "");
    return out;
}

void CardDavSyncTest::listAndPhone_data()
{
    QTest::addColumn<QList<Step>>("steps");
    // Then: the list's names with their phones, lines every card on the server holds, how many
    // cards the server has, and the exit status of one more quorvane-cli sync.
    QTest::addColumn<QString>("names");
    QTest::addColumn<QByteArrayList>("servedLines");
    QTest::addColumn<int>("servedCards");
    QTest::addColumn<int>("status");
    using S = Step;
    QTest::newRow("a name made and changed in the list goes up")
        << QList<Step>{S::AddAnn, S::Sync, S::SaveAnnsPhone, S::Sync} << "1\tAnn\t555 1234\n"
        << QByteArrayList{"FN:Ann", "TEL:555 1234"} << 1 << 0;
    QTest::newRow("a name deleted in the list is deleted on the server")
        << QList<Step>{S::AddAnn, S::PutJane, S::Sync, S::DeleteAnn, S::Sync}
        << "2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n"
        << QByteArrayList{"FN:Jane Doe"} << 1 << 0;
    QTest::newRow("a phone's card comes down, and keeps its own properties when the list changes its phone")
        << QList<Step>{S::PutJane, S::Sync, S::SaveJanesPhone, S::Sync}
        << "1\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n"
        << QByteArrayList{"UID:4F3A-99B1", "ORG:Acme Inc.",
                          "PHOTO;ENCODING=b;TYPE=GIF:R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==",
                          "TEL;TYPE=CELL:+41 79 000 00 00", "TEL;TYPE=WORK,VOICE:+41 44 987 65 43"}
        << 1 << 0;
    QTest::newRow("a card changed on the server")
        << QList<Step>{S::PutJane, S::AddAnn, S::Sync, S::EditJaneOnServer, S::Sync}
        << "1\tAnn\t\n2\tJane Smith\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n"
        << QByteArrayList{"FN:Jane Smith", "ORG:Beta Ltd."} << 2 << 0;
    QTest::newRow("a card deleted on the server")
        << QList<Step>{S::PutJane, S::AddAnn, S::Sync, S::DeleteJaneOnServer, S::Sync} << "1\tAnn\t\n"
        << QByteArrayList{"FN:Ann"} << 1 << 0;
    QTest::newRow("changed on both sides: the list's phone, the server's name and organisation, each kept")
        << QList<Step>{S::PutJane, S::Sync, S::EditJaneOnServer, S::SaveJanesPhone, S::Sync}
        << "1\tJane Smith\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n"
        << QByteArrayList{"FN:Jane Smith", "ORG:Beta Ltd.", "TEL;TYPE=CELL:+41 79 000 00 00"} << 1 << 0;
    QTest::newRow("a full list leaves the phone's card on the server as it is")
        << QList<Step>{S::FillList, S::PutJane, S::Sync} << "" << QByteArrayList{"FN:Jane Doe", "ORG:Acme Inc."} << 51
        << 1;

    // A value that one side had before, brought back on the other: vdirsyncer must see the card
    // as changed, though it may be byte for byte a card it had before.
    const QString janeAsPut = QStringLiteral("1\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n");
    const QByteArrayList janesCellAsPut{"TEL;TYPE=CELL:+41 79 123 45 67", "ORG:Beta Ltd.", "UID:4F3A-99B1"};
    for (Step undo : {S::RestoreNewest, S::ImportJanesCellBack, S::TypeJanesCellBack}) {
        const char *how = undo == S::RestoreNewest         ? "restored"
                          : undo == S::ImportJanesCellBack ? "imported with --update"
                                                           : "typed back in the window";
        QTest::addRow("a phone's change undone in the list, %s, is undone on the server", how)
            << QList<Step>{S::PutJane, S::Sync, S::PhoneChangesJanesCell, S::Sync,
                           undo,       S::Sync, S::PhoneChangesJanesOrg,  S::Sync}
            << janeAsPut << janesCellAsPut << 1 << 0;
    }
    QTest::newRow("a note added on the phone and a number changed in the list: both kept")
        << QList<Step>{S::PutJane, S::Sync, S::PhoneAddsJanesNote, S::SaveJanesPhone, S::Sync}
        << "1\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n"
        << QByteArrayList{"NOTE:Met at the fair", "TEL;TYPE=CELL:+41 79 000 00 00", "ORG:Acme Inc."} << 1 << 0;
    // The list's change written to the folder but not uploaded, then a phone's change on the
    // server's older card: vdirsyncer brings the phone's card down, and each side's change stays.
    for (Step notUploaded : {S::SyncUnreachable, S::SyncCutOff}) {
        QTest::addRow("a note added on the phone while the list's number %s: both kept",
                      notUploaded == S::SyncUnreachable ? "could not be uploaded" : "waited for its upload")
            << QList<Step>{S::PutJane, S::Sync, S::SaveJanesPhone, notUploaded, S::PhoneAddsJanesNote, S::Sync}
            << "1\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n"
            << QByteArrayList{"NOTE:Met at the fair", "TEL;TYPE=CELL:+41 79 000 00 00", "ORG:Acme Inc."} << 1 << 0;
    }
    QTest::newRow("two people of one name stay two, and a Save changes only the one shown")
        << QList<Step>{S::PutJane, S::Sync, S::PutSecondJane, S::Sync, S::SaveJanesPhone, S::Sync}
        << "1\tJane Doe\t+41 79 000 00 00 (cell), +41 44 987 65 43 (work)\n2\tJane Doe (2)\t+1 555 0100 (cell)\n"
        << QByteArrayList{"TEL;TYPE=CELL:+41 79 000 00 00", "UID:77C0-12AB", "ORG:Other Co.", "BDAY:1985-12-24",
                          "TEL;TYPE=CELL:+1 555 0100"}
        << 2 << 0;
    QTest::newRow("a phone's card deleted by a restore comes back whole when the restore is undone")
        << QList<Step>{S::AddAnn, S::PutJane, S::Sync, S::RestoreNewest, S::Sync, S::RestoreNewest, S::Sync}
        << QStringLiteral("1\tAnn\t\n2\tJane Doe\t+41 79 123 45 67 (cell), +41 44 987 65 43 (work)\n")
        << QByteArrayList{"UID:4F3A-99B1", "ORG:Acme Inc.",
                          "PHOTO;ENCODING=b;TYPE=GIF:R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="}
        << 2 << 0;
}

void CardDavSyncTest::listAndPhone()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QString, names);
    QFETCH(QByteArrayList, servedLines);
    QFETCH(int, servedCards);
    QFETCH(int, status);
    for (Step step : steps) {
        run(step);
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(namesAndPhones(folder().dir(), QStringLiteral("Friends.lst")), names);
    const QByteArray cards = served();
    for (const QByteArray &line : servedLines)
        QVERIFY2(cards.contains("\n" + line + "\n"), line.constData());
    QCOMPARE(m_book->resources().size(), servedCards);
    // Another computer's vdirsyncer and khard find the same names on the server.
    QString error;
    const QStringList elsewhere = m_book->namesElsewhere(folder().path(QStringLiteral("elsewhere")), &error);
    QCOMPARE(error, QString());
    QCOMPARE(elsewhere.size(), servedCards);
    // A name that the list holds apart from another of the same name is that name on the cards.
    static const QRegularExpression apart(QStringLiteral(" \\(\\d+\\)$"));
    for (const QString &line : names.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(elsewhere.contains(line.section(u'\t', 1, 1).remove(apart)), qPrintable(line));

    // In step: one more sync writes nothing, not even its status.
    const auto before = readTreeStates(folder().dir().path(), QStringLiteral("/status/"));
    QByteArray err;
    QCOMPARE(cli({"sync", "Friends", "phone"}, &err), status);
    QCOMPARE(err.isEmpty(), status == 0);
    QCOMPARE(readTreeStates(folder().dir().path(), QStringLiteral("/status/")), before);
}

void CardDavSyncTest::tearDown()
{
    m_book.reset();
}

void CardDavSyncTest::phoneCardComesDown_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::newRow("a phone's card with a foreign UID")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 1.0//EN\r\nUID:4F3A-99B1\r\n"
                      "N:Doe;Jane;;;\r\nFN:Jane Doe\r\nORG:Acme Inc.;\r\nTEL;TYPE=CELL:+41 79 123 45 67\r\n"
                      "TEL;TYPE=WORK,VOICE:+41 44 987 65 43\r\nEND:VCARD\r\n");
}

void CardDavSyncTest::phoneCardComesDown()
{
    QFETCH(QByteArray, card);
    QCOMPARE(m_book->put(QStringLiteral("4F3A-99B1.vcf"), card), QStringLiteral("201"));
    QString error;
    QVERIFY2(m_book->sync(&error), qPrintable(error));
    const QStringList files = QDir(m_vdir).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The server keeps the card in its own words (its order, its values), and vdirsyncer stores them
    // with the line ends of the system.
    QCOMPARE(fileBytes(QDir(m_vdir).filePath(files.first())),
             m_book->get(QStringLiteral("4F3A-99B1.vcf")).replace("\r\n", "\n"));
    QCOMPARE(m_book->resources(), QStringList{QStringLiteral("4F3A-99B1.vcf")});
}

void CardDavSyncTest::killedAtAnyPoint_data()
{
    // How far into an undisturbed sync's time it is killed: from its start to its cards, one after
    // another, to its list and its status.
    QTest::addColumn<double>("share");
    for (double share : {0.1, 0.3, 0.5, 0.7, 0.9})
        QTest::newRow(qPrintable(QStringLiteral("killed at %1 of its time").arg(share))) << share;
}

// A sync that has 25 names to send and 20 of the phone's cards to take, killed at some point and
// run again: every name has one card and every card one name, and one more sync writes nothing.
void CardDavSyncTest::killedAtAnyPoint()
{
    QFETCH(double, share);
    const QDir root = folder().dir();
    MainWindowState state;
    state.txtList = QStringLiteral("Friends.lst");
    QStringList expected;
    for (int i = 1; i <= 25; ++i) {
        expected.append(QStringLiteral("Name %1").arg(i, 2, 10, QLatin1Char('0')));
        state.cmbName.text = expected.last();
        AddName(state, root);
    }
    for (int i = 1; i <= 20; ++i) {
        const QByteArray id = "phone-" + QByteArray::number(i);
        expected.append(QStringLiteral("Phone %1").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(m_book->put(QString::fromLatin1(id + ".vcf"),
                             "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + id + "\r\nFN:" + expected.last().toUtf8() +
                                 "\r\nORG:Acme\r\nTEL;TYPE=CELL:" + QByteArray::number(1000 + i) + "\r\nEND:VCARD\r\n"),
                 QStringLiteral("201"));
    }
    QString error;
    QVERIFY2(m_book->sync(&error), qPrintable(error));
    // An undisturbed sync of a copy, for its time.
    const auto copyTo = [&](const QString &name) {
        QVERIFY(root.mkpath(name + QStringLiteral("/phone")));
        QVERIFY(QFile::copy(root.filePath(QStringLiteral("Friends.lst")), root.filePath(name + "/Friends.lst")));
        for (const QString &file : QDir(m_vdir).entryList(QDir::Files))
            QVERIFY(QFile::copy(QDir(m_vdir).filePath(file), root.filePath(name + "/phone/" + file)));
    };
    copyTo(QStringLiteral("whole"));
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(cli({"--dir", "whole", "sync", "Friends", "whole/phone"}), 0);
    const qint64 whole = clock.nsecsElapsed();

    copyTo(QStringLiteral("killed"));
    QProcess killed;
    killed.setWorkingDirectory(folder().dir().path());
    killed.start(QStringLiteral(QUORVANE_CLI), {"--dir", "killed", "sync", "Friends", "killed/phone"});
    QVERIFY(killed.waitForStarted());
    QThread::usleep(static_cast<unsigned long>(double(whole) * share / 1000));
    killed.kill();
    QVERIFY(killed.waitForFinished(10000));
    QCOMPARE(cli({"--dir", "killed", "sync", "Friends", "killed/phone"}), 0);

    const QDir cards(root.filePath(QStringLiteral("killed/phone")));
    QStringList names;
    for (const QString &file : cards.entryList({QStringLiteral("*.vcf")}, QDir::Files)) {
        const QByteArray card = fileBytes(cards.filePath(file)).replace("\r\n", "\n");
        const qsizetype at = card.indexOf("\nFN:") + 4;
        names.append(QString::fromUtf8(card.mid(at, card.indexOf('\n', at) - at)));
    }
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
    const ListFile list = ReadListFile(root, ListFileName(QStringLiteral("killed/Friends.lst")));
    QStringList listed;
    for (const NameRecord &record : list.Names) {
        if (!record.Name.isEmpty())
            listed.append(text(record.Name));
    }
    listed.sort();
    QCOMPARE(listed, expected);
    const auto before = readTreeStates(root.filePath(QStringLiteral("killed")));
    QCOMPARE(cli({"--dir", "killed", "sync", "Friends", "killed/phone"}), 0);
    QCOMPARE(readTreeStates(root.filePath(QStringLiteral("killed"))), before);
}

QTEST_GUILESS_MAIN(CardDavSyncTest)
#include "tst_carddavsync.moc"
