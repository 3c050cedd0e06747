// Every list command of the main window made to fail in turn, through real clicks and keys: each
// failure is shown in a message box, the window stays and goes on working, and no file changes.

#include <QApplication>
#include <QPointer>
#include <QtTest>

#include "tests/common/folderfiles.h"
#include "tests/common/workingfoldertest.h"
#include "tests/reliability/fixture.h"
#include "tests/windows/maindriver.h"
#include "windows/mainwindow.h"

class KeepsRunningTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void failedCommandLeavesWindowWorking_data();
    void failedCommandLeavesWindowWorking();
    void closedWindowIsDiscardedOnce();

private:
    void setUp() override;
    void tearDown() override;
    void runCommand(const QString &command);
    void loadFullList();

    QDir m_work;
    // The window deletes itself once closed; the pointer then turns null.
    QPointer<Main> m_main;
};

void KeepsRunningTest::setUp()
{
    m_work = folder().dir();
    QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes()));
    QVERIFY(writeBytes(m_work.filePath(QStringLiteral("Lists.dat")), registerBytesWith(3)));
    m_main = new Main(m_work);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void KeepsRunningTest::tearDown()
{
    delete m_main;
    discardWindows();
    QFile::setPermissions(m_work.filePath(kFullListFile), QFile::ReadOwner | QFile::WriteOwner);
}

// A command the way a user gives it: a button, the arrow key in the name box, or the menu.
void KeepsRunningTest::runCommand(const QString &command)
{
    if (command == QLatin1String("pick a name"))
        QTest::keyClick(controlOf<QComboBox>(m_main, QStringLiteral("cmbName")), Qt::Key_Down);
    else if (command == QLatin1String("File > Save"))
        chooseMenuEntry(m_main, QStringLiteral("A1"), QStringLiteral("A2"));
    else
        QTest::mouseClick(controlOf<QAbstractButton>(m_main, command), Qt::LeftButton);
}

void KeepsRunningTest::loadFullList()
{
    auto *list = controlOf<QLineEdit>(m_main, QStringLiteral("txtList"));
    list->clear();
    QTest::keyClicks(list, kFullListFile);
    QCOMPARE(answerMessageBox([this] { runCommand(QStringLiteral("cmdLoadList")); }), QString());
    QCOMPARE(shownState(m_main).cmbName.items.size(), kNameSlots);
}

void KeepsRunningTest::failedCommandLeavesWindowWorking_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("listText"); // typed into txtList before the command
    QTest::addColumn<QString>("message");  // a part of the message shown
    QTest::addColumn<QString>("created");  // a file the failed command leaves, as it should

    const QString listCommands[] = {QStringLiteral("cmdLoadList"),   QStringLiteral("pick a name"),
                                    QStringLiteral("cmdAddName"),    QStringLiteral("cmdDeleteName"),
                                    QStringLiteral("File > Save"),   QStringLiteral("cmdAddAlias"),
                                    QStringLiteral("cmdDeleteAlias")};
    for (const QString &command : listCommands) {
        QTest::addRow("%s on a cut-off list", qPrintable(command))
            << command << "cut off" << kFullListFile << "Full.lst"
            << "";
        if (command != QLatin1String("cmdLoadList") && command != QLatin1String("pick a name"))
            QTest::addRow("%s on a read-only list", qPrintable(command))
                << command << "read-only" << kFullListFile << "\"Full.lst\": the file is read-only"
                << "";
    }
    QTest::newRow("Add List of a list that exists") << "cmdAddList"
                                                    << ""
                                                    << "Full"
                                                    << "List already exists: \"Full.lst\""
                                                    << "";
    QTest::newRow("Add List in a folder that does not exist") << "cmdAddList"
                                                              << ""
                                                              << "Missing/Fresh"
                                                              << "Cannot save \"Missing/Fresh.lst\": the folder \""
                                                              << "";
    // The new list is written before the register is read, and stays unregistered.
    QTest::newRow("Add List with a cut-off register") << "cmdAddList"
                                                      << "register cut off"
                                                      << "Fresh"
                                                      << "Lists.dat"
                                                      << "Fresh.lst";
}

void KeepsRunningTest::failedCommandLeavesWindowWorking()
{
    QFETCH(QString, command);
    QFETCH(QString, damage);
    QFETCH(QString, listText);
    QFETCH(QString, message);
    QFETCH(QString, created);
    loadFullList();
    if (damage == QLatin1String("cut off"))
        QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes().left(20000)));
    if (damage == QLatin1String("read-only"))
        QVERIFY(QFile::setPermissions(m_work.filePath(kFullListFile), QFile::ReadOwner | QFile::ReadOther));
    if (damage == QLatin1String("register cut off"))
        QVERIFY(writeBytes(m_work.filePath(QStringLiteral("Lists.dat")), registerBytesWith(3).left(100)));
    auto *list = controlOf<QLineEdit>(m_main, QStringLiteral("txtList"));
    list->clear();
    QTest::keyClicks(list, listText);
    FolderFiles expected = readFolderFiles(m_work);

    const QString shown = answerMessageBox([&] { runCommand(command); });
    QVERIFY2(shown.contains(message), qPrintable(shown));
    QVERIFY(m_main->isVisible());
    if (!created.isEmpty())
        expected.insert(created, fileBytes(m_work.filePath(created)));
    QCOMPARE(readFolderFiles(m_work), expected);

    // Once the file is mended the same window works on as before.
    QVERIFY(QFile::setPermissions(m_work.filePath(kFullListFile), QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(writeBytes(m_work.filePath(kFullListFile), fullListBytes()));
    loadFullList();
}

// Closing the window through its close box discards it; the test's cleanup must not discard it again.
void KeepsRunningTest::closedWindowIsDiscardedOnce()
{
    loadFullList();
    QVERIFY(m_main->close());
    QTRY_VERIFY(m_main.isNull());
}

QTEST_MAIN(KeepsRunningTest)
#include "tst_keepsrunning.moc"
