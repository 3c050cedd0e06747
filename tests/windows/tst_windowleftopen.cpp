#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "organizer/listoperations.h"
#include "tests/common/listbuilder.h"
#include "tests/common/statedescription.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"

namespace {

const QStringList kAnn = {"Annie", "", "", "555-0101 (cell)", "", "tall", ""};

// What a phone writes for Ann after her nickname was changed on it: vCard 3.0 as an iPhone writes it.
const QByteArray kPhonesCard = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//iPhone OS 17.2//EN\r\n"
                               "N:;Ann;;;\r\nFN:Ann\r\nNICKNAME:Ann B\r\n"
                               "TEL;type=CELL;type=VOICE;type=pref:555-0101\r\nNOTE:tall\r\nEND:VCARD\r\n";

} // namespace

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
    bool importPhonesCard() const;
};

void WindowLeftOpenTest::setUp()
{
    ListBuilder().name(1, "Ann").details(1, kAnn).name(2, "Bob").writeTo(folder().dir(), "People.lst");
    QVERIFY(folder().write("Lists.dat", registerOf({"People"})));
}

// The companion as a sync's or a user's import runs it.
bool WindowLeftOpenTest::importPhonesCard() const
{
    if (!folder().write("ann.vcf", kPhonesCard))
        return false;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QStringLiteral(QUORVANE_CLI),
                  {"--dir", folder().dir().path(), "import", "People", folder().path("ann.vcf"), "--update"});
    const bool ran =
        process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ran)
        qWarning("%s", process.readAllStandardError().constData());
    return ran;
}

void WindowLeftOpenTest::saveKeepsWhatAnotherProgramStored_data()
{
    QTest::addColumn<bool>("byImport"); // else another copy of the program saves
    QTest::newRow("quorvane-cli import --update") << true;
    QTest::newRow("another copy of the program") << false;
}

void WindowLeftOpenTest::saveKeepsWhatAnotherProgramStored()
{
    QFETCH(bool, byImport);
    auto *main = new Main(folder().dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowActive(main));
    typeInto(main, "txtList", "People.lst");
    QTest::mouseClick(controlOf<QPushButton>(main, "cmdLoadList"), Qt::LeftButton);
    QCOMPARE(detailTexts(shownState(main)), kAnn);

    if (byImport) {
        QVERIFY(importPhonesCard());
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
