#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "organizer/listoperations.h"
#include "tests/common/clirun.h"
#include "tests/common/listbuilder.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"

namespace {

const QStringList kAnn = {"Annie", "", "", "555-0101 (cell)", "", "tall", ""};

// What a phone writes for Ann after her nickname was changed on it: vCard 3.0 as an iPhone writes it,
// with the UID of the card it changed.
QByteArray phonesCard(const QByteArray &uid)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.2//EN\r\nN:;Ann;;;\r\nFN:Ann\r\n"
           "NICKNAME:Ann B\r\nTEL;type=CELL;type=VOICE;type=pref:555-0101\r\nNOTE:tall\r\nUID:" +
           uid + "\r\nEND:VCARD\r\n";
}

// Who changes Ann's nickname while the window shows her.
enum class Elsewhere
{
    Import,
    Sync,
    AnotherCopy,
};

} // namespace

Q_DECLARE_METATYPE(Elsewhere)

// A window left open on a name while another program changes what is stored for it: Save must not
// put back what the window still shows.
class WindowLeftOpenTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void saveKeepsWhatAnotherProgramStored_data();
    void saveKeepsWhatAnotherProgramStored();

private:
    void setUp() override;
    void tearDown() override { discardWindows(); }
    bool runCli(const QStringList &arguments) const;
    bool takePhonesChange(Elsewhere how) const;
};

void WindowLeftOpenTest::setUp()
{
    ListBuilder().name(1, "Ann").details(1, kAnn).name(2, "Bob").writeTo(folder().dir(), "People.lst");
    QVERIFY(folder().write("Lists.dat", registerOf({"People"})));
}

// The companion, run as a user or a timer runs it, in the working folder.
bool WindowLeftOpenTest::runCli(const QStringList &arguments) const
{
    const CliBytes run = runCliBytes(QStringLiteral(QUORVANE_CLI), folder().dir().path(),
                                     QStringList{"--dir", folder().dir().path()} + arguments);
    if (run.status != 0)
        qWarning("%s", run.err.constData());
    return run.status == 0;
}

// The phone's change comes in: an import of its card, or a sync of the folder that vdirsyncer keeps
// with the phone's address book, in which the phone rewrote Ann's card.
bool WindowLeftOpenTest::takePhonesChange(Elsewhere how) const
{
    if (how == Elsewhere::Import)
        return folder().write("ann.vcf", phonesCard("ann-on-the-phone")) &&
               runCli({"import", "People", folder().path("ann.vcf"), "--update"});
    const QString book = folder().path("book");
    if (!runCli({"sync", "People", book}))
        return false;
    const QDir cards(book);
    for (const QString &card : cards.entryList({"*.vcf"}, QDir::Files)) {
        const QByteArray bytes = fileBytes(cards.filePath(card));
        if (!bytes.contains("\r\nFN:Ann\r\n"))
            continue;
        const qsizetype uid = bytes.indexOf("\r\nUID:") + 6;
        const QByteArray phone = phonesCard(bytes.mid(uid, bytes.indexOf('\r', uid) - uid));
        return writeBytes(cards.filePath(card), QByteArray(phone).replace("\r\n", "\n")) &&
               runCli({"sync", "People", book});
    }
    return false;
}

void WindowLeftOpenTest::saveKeepsWhatAnotherProgramStored_data()
{
    QTest::addColumn<Elsewhere>("elsewhere");
    QTest::newRow("quorvane-cli import --update") << Elsewhere::Import;
    QTest::newRow("quorvane-cli sync") << Elsewhere::Sync;
    QTest::newRow("another copy of the program") << Elsewhere::AnotherCopy;
}

void WindowLeftOpenTest::saveKeepsWhatAnotherProgramStored()
{
    QFETCH(Elsewhere, elsewhere);
    auto *main = new Main(folder().dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    typeInto(main, "txtList", "People.lst");
    QTest::mouseClick(controlOf<QPushButton>(main, "cmdLoadList"), Qt::LeftButton);
    QCOMPARE(detailTexts(shownState(main)), kAnn);

    if (elsewhere != Elsewhere::AnotherCopy) {
        QVERIFY(takePhonesChange(elsewhere));
    } else {
        MainWindowState other;
        other.txtList = "People.lst";
        LoadList(other, folder().dir());
        other.txtNickname = "Ann B";
        SaveList(other, folder().dir());
    }
    const QByteArray stored = folder().bytes("People.lst");
    QCOMPARE(text(ReadListFile(folder().dir(), ListFileName("People.lst")).Names[0].Nickname), QString("Ann B"));

    typeInto(main, "txtDescription", "quiet");
    const QString message =
        answerMessageBox([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); });
    QCOMPARE(message, QString("Nothing was saved: the details of \"Ann\" in \"People.lst\" were changed by another "
                              "program since the window showed them. Load List shows the stored details."));
    QCOMPARE(folder().bytes("People.lst"), stored);
    QStringList typed = kAnn;
    typed[5] = "quiet";
    QCOMPARE(detailTexts(shownState(main)), typed);
    // The keys go on into the box that had them.
    QTRY_COMPARE(QApplication::focusWidget(), controlOf(main, "txtDescription"));

    QTest::mouseClick(controlOf<QPushButton>(main, "cmdLoadList"), Qt::LeftButton);
    QCOMPARE(shownState(main).txtNickname, QString("Ann B"));
    typeInto(main, "txtDescription", "quiet");
    QCOMPARE(answerMessageBox([] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier); }),
             QString());
    const NameRecord saved = ReadListFile(folder().dir(), ListFileName("People.lst")).Names[0];
    QCOMPARE(text(saved.Nickname), QString("Ann B"));
    QCOMPARE(text(saved.Description), QString("quiet"));
}

QTEST_MAIN(WindowLeftOpenTest)
#include "tst_windowleftopen.moc"
