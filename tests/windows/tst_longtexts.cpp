// Texts longer than a line edit holds by default (32,767 characters) go through the window whole:
// shown, saved back byte for byte, and found again by the commands that match a name.

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"

namespace {

// A text of length characters that is not one character over and over, so a cut or a shift shows.
QString longText(qsizetype length)
{
    QString text;
    text.reserve(length);
    for (qsizetype i = 0; text.size() < length; ++i)
        text += QString::number(i) + QLatin1Char(i % 7 == 0 ? ' ' : '-');
    text.truncate(length);
    return text;
}

const QStringList kDetails = {"Annie", "170", "60", "555-1", "ann@example.org", "tall", "Oslo"};

} // namespace

class LongTextsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void longTextsGoThroughWhole_data();
    void longTextsGoThroughWhole();

private:
    void tearDown() override;
    QPointer<Main> m_main;
};

void LongTextsTest::tearDown()
{
    discardWindows();
}

void LongTextsTest::longTextsGoThroughWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("detail"); // which of the seven holds the long text, or -1
    QTest::addColumn<QString>("text");

    QTest::newRow("40,000-character Description") << "Ann" << 5 << longText(40000);
    QTest::newRow("40,000-character name") << longText(40000) << -1 << QString();
    QTest::newRow("10 MB Location") << "Ann" << 6 << longText(qsizetype(10) * 1024 * 1024);
}

void LongTextsTest::longTextsGoThroughWhole()
{
    QFETCH(QString, name);
    QFETCH(int, detail);
    QFETCH(QString, text);

    QStringList details = kDetails;
    if (detail >= 0)
        details[detail] = text;
    ListBuilder people;
    people.name(1, "Bob").name(2, name).details(2, details).alias(2, 1, "Nan");
    people.writeTo(folder().dir(), "People.lst");
    const QByteArray stored = folder().bytes("People.lst");

    m_main = new Main(folder().dir());
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main));
    QTest::keyClicks(controlOf(m_main, "txtList"), "People.lst");
    auto *names = controlOf<QComboBox>(m_main, "cmbName");

    // Shown: Down from Bob picks the second name, whose details fill the boxes.
    QTest::mouseClick(controlOf<QPushButton>(m_main, "cmdLoadList"), Qt::LeftButton);
    names->setFocus();
    QElapsedTimer shownIn;
    shownIn.start();
    QTest::keyClick(names, Qt::Key_Down);
    qInfo("picking the name took %lld ms", shownIn.elapsed());
    const MainWindowState shown = shownState(m_main);
    QCOMPARE(shown.cmbName.text.size(), name.size());
    QCOMPARE(shown.cmbName.text, name);
    QCOMPARE(shown.txtNickname, details[0]);
    QCOMPARE(shown.txtDescription.size(), details[5].size());
    QCOMPARE(shown.txtDescription, details[5]);
    QCOMPARE(shown.txtLocation.size(), details[6].size());
    QCOMPARE(shown.txtLocation, details[6]);

    // Saved unchanged: the same bytes.
    QTest::keyClick(controlOf(m_main, "txtEmail"), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(folder().bytes("People.lst"), stored);

    // Deleted: the long name still matches its slot, which is emptied whole.
    QTest::mouseClick(controlOf<QPushButton>(m_main, "cmdDeleteName"), Qt::LeftButton);
    ListBuilder deleted;
    deleted.name(1, "Bob");
    QCOMPARE(folder().bytes("People.lst"), deleted.bytes());
    QCOMPARE(shownState(m_main).cmbName.items, QStringList{"Bob"});
}

QTEST_MAIN(LongTextsTest)
#include "tst_longtexts.moc"
