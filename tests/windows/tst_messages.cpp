#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "storage/listregister.h"
#include "storage/windows1252.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "tests/windows/secondarywindows.h"

// The messages the windows show, word for word, as a user brings them up: by typing into the boxes
// and clicking; and a message with a very long name, which must stay readable on the screen.
class MessagesTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void mainWindowMessages_data();
    void mainWindowMessages();
    void searchMessage();
    void historyNoticeOnce();
    void longNameStaysOnTheScreen_data();
    void longNameStaysOnTheScreen();

private:
    void setUp() override;
    void tearDown() override;
};

namespace {

const QString kRefusedRest = QStringLiteral(": list files hold only the characters of Windows-1252 (Western "
                                            "European). Please remove or replace it.");

// Fills the named boxes of main by typing, then runs the command the way the user does.
void typeAndRun(Main *main, const QList<std::pair<QString, QString>> &typed, const QString &command)
{
    for (const auto &[box, text] : typed) {
        QWidget *control = controlOf(main, box);
        if (auto *combo = qobject_cast<QComboBox *>(control))
            control = combo->lineEdit();
        control->setFocus();
        // Key by key, each with the character it types, as a keyboard layout that has it sends it.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const qsizetype length = text[i].isHighSurrogate() ? 2 : 1;
            QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
            i += length - 1;
        }
    }
    if (command == QLatin1String("Save"))
        chooseMenuEntry(main, QStringLiteral("A1"), QStringLiteral("A2"));
    else
        QTest::mouseClick(controlOf<QPushButton>(main, command), Qt::LeftButton);
}

// The list of one name, Ann in slot 1, cut off after its second line.
QByteArray cutList()
{
    const QByteArray whole = ListBuilder().name(1, QStringLiteral("Ann")).bytes();
    qsizetype end = 0;
    for (int line = 0; line < 2; ++line)
        end = whole.indexOf('\n', end) + 1;
    return whole.left(end);
}

} // namespace

void MessagesTest::setUp()
{
    ListBuilder().name(1, QStringLiteral("Ann")).writeTo(folder().dir(), QStringLiteral("Friends.lst"));
    QVERIFY(folder().write(QStringLiteral("Empty.lst"), QByteArray()));
    QVERIFY(folder().write(kRegisterFileName, registerOf({"Friends"})));
}

void MessagesTest::tearDown()
{
    discardWindows();
}

void MessagesTest::mainWindowMessages_data()
{
    using Typed = QList<std::pair<QString, QString>>;
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");

    QTest::newRow("list name with a blank at its end") << Typed{{"txtList", "Friends.lst "}} << "cmdLoadList"
                                                       << "File not found: \"Friends.lst \"";
    QTest::newRow("empty list file") << Typed{{"txtList", "Empty.lst"}} << "cmdLoadList"
                                     << "Input past end of file: \"Empty.lst\" (item 1 of 2902)";
    QTest::newRow("list that exists") << Typed{{"txtList", "Friends"}} << "cmdAddList"
                                      << "List already exists: \"Friends.lst\". Pick it in the file list and "
                                         "load it instead.";
    // A character the files cannot hold, named with its code and the caption of the box it is in.
    QTest::newRow("refused in Name") << Typed{{"txtList", "Friends.lst"}, {"cmbName", QString::fromUtf8("Ωmega")}}
                                     << "cmdAddName"
                                     << QString::fromUtf8("Cannot store the character \"Ω\" (U+03A9) in the box "
                                                          "\"Name\"") +
                                            kRefusedRest;
    QTest::newRow("refused in Alias'") << Typed{{"txtList", "Friends.lst"}, {"cmbName", "Ann"}, {"cmbAlias", "★"}}
                                       << "cmdAddAlias"
                                       << QString::fromUtf8("Cannot store the character \"★\" (U+2605) in the box "
                                                            "\"Alias'\"") +
                                              kRefusedRest;
    QTest::newRow("refused in List") << Typed{{"txtList", QString::fromUtf8("Zoë’s ✓")}} << "cmdAddList"
                                     << QString::fromUtf8("Cannot store the character \"✓\" (U+2713) in the box "
                                                          "\"List\"") +
                                            kRefusedRest;
    QTest::newRow("refused in Phone #")
        << Typed{{"txtList", "Friends.lst"}, {"cmbName", "Ann"}, {"txtPhone", QString::fromUtf8("☎ 555")}} << "Save"
        << QString::fromUtf8("Cannot store the character \"☎\" (U+260E) in the box \"Phone #\"") + kRefusedRest;
    QTest::newRow("refused outside the first plane")
        << Typed{{"txtList", "Friends.lst"}, {"cmbName", "Ann"}, {"txtDescription", QString::fromUtf8("Fun 😀")}}
        << "Save"
        << QString::fromUtf8("Cannot store the character \"😀\" (U+1F600) in the box \"Description\"") + kRefusedRest;
}

void MessagesTest::mainWindowMessages()
{
    using Typed = QList<std::pair<QString, QString>>;
    QFETCH(Typed, typed);
    QFETCH(QString, command);
    QFETCH(QString, message);

    auto *main = new Main(folder().dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QCOMPARE(answerMessageBox([&] { typeAndRun(main, typed, command); }), message);
}

// A save that cannot keep the version it replaces goes on; the window says so once, after the
// command, and not again at the next save.
void MessagesTest::historyNoticeOnce()
{
    // A file where the history folder would go: no version can be kept.
    QVERIFY(folder().write(QStringLiteral(".quorvane-history"), "in the way"));
    auto *main = new Main(folder().dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    using Typed = QList<std::pair<QString, QString>>;
    const auto save = [&](const Typed &typed) {
        return answerMessageBox([&] {
            typeAndRun(main, typed, QStringLiteral("Save"));
            // The notice comes after the command has ended.
            QTest::qWait(300);
        });
    };
    // On a small screen the long path in it is shortened in the box, the whole text under Show Details.
    const QString notice = save({{"txtList", "Friends.lst"}, {"cmbName", "Ann"}, {"txtNickname", "Annie"}});
    QVERIFY2(
        notice.startsWith(QStringLiteral("Earlier versions of \"Friends.lst\" are not being kept: .quorvane-")) &&
            notice.endsWith(QStringLiteral(" cannot be written (Not a directory). The file itself is saved as usual.")),
        qPrintable(notice));
    QCOMPARE(ReadListFile(folder().dir(), ListFileName(QStringLiteral("Friends.lst"))).Names[0].Nickname,
             StoredText("Annie"));
    QCOMPARE(save({{"txtHeight", "170"}}), QString());
    QCOMPARE(ReadListFile(folder().dir(), ListFileName(QStringLiteral("Friends.lst"))).Names[0].Height,
             StoredText("170"));
}

// A list missing and a list cut short: the box tells them apart, and says what was shown of the second.
void MessagesTest::searchMessage()
{
    QVERIFY(folder().write(QStringLiteral("Cut.lst"), cutList()));
    ListRegister listRegister;
    listRegister.Entries[0] = listRegister.holdBytes(encodeText(QStringLiteral("Gone")));
    listRegister.Entries[1] = listRegister.holdBytes(encodeText(QStringLiteral("Cut")));
    WriteRegister(folder().dir(), listRegister);
    auto *search = new frmSearch(folder().dir());
    search->show();
    QVERIFY(QTest::qWaitForWindowExposed(search));
    QTest::keyClicks(search->findChild<QLineEdit *>(QStringLiteral("txtSName")), QStringLiteral("Ann"));
    const QString message = answerMessageBox(
        [&] { QTest::mouseClick(search->findChild<QPushButton *>(QStringLiteral("cmdSearch")), Qt::LeftButton); });
    QCOMPARE(message, QStringLiteral("The search could not read these lists, or read them only in part:\n"
                                     "\"Gone\": File not found: \"Gone.lst\"\n"
                                     "\"Cut\": Input past end of file: \"Cut.lst\" (item 11 of 2902). Its hits up "
                                     "to the damage are shown."));
    // And so they are: Ann, read before the cut.
    const QList<DrawnLine> &lines = search->findChild<TextSurface *>()->lines();
    QVERIFY(!lines.isEmpty());
    QStringList last;
    for (const DrawnText &text : lines.last())
        last << text.text;
    QCOMPARE(last, (QStringList{"Cut", "Ann", "--"}));
}

void MessagesTest::longNameStaysOnTheScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("300 letters") << QString(300, u'L');
    QTest::newRow("300 wide letters") << QString(300, u'W');
    QTest::newRow("300 letters and blanks") << QStringLiteral("Club ").repeated(60);
}

// However long the name, the box lies on the screen and shows the whole of its text.
void MessagesTest::longNameStaysOnTheScreen()
{
    QFETCH(QString, name);

    auto *main = new Main(folder().dir());
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    controlOf<QLineEdit>(main, QStringLiteral("txtList"))->setText(name);
    QRect box;
    QRect screen;
    QString cut;
    QTimer::singleShot(0, [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!shown)
            return;
        QTRY_VERIFY(shown->isVisible());
        box = shown->frameGeometry();
        screen = shown->screen()->availableGeometry();
        auto *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        if (!shown->text().contains(name) && !shown->detailedText().contains(name))
            cut = QStringLiteral("the details leave out the name");
        // A line breaks between words only: every word must fit the label's width.
        const QFontMetrics metrics(label->font());
        for (const QString &word : shown->text().split(QRegularExpression(QStringLiteral("\\s+"))))
            if (metrics.horizontalAdvance(word) > label->contentsRect().width())
                cut = QStringLiteral("%1 wide on a label %2 wide: %3")
                          .arg(metrics.horizontalAdvance(word))
                          .arg(label->contentsRect().width())
                          .arg(word);
        shown->accept();
    });
    QTest::mouseClick(controlOf<QPushButton>(main, QStringLiteral("cmdLoadList")), Qt::LeftButton);
    QVERIFY(!box.isEmpty());
    QVERIFY2(screen.contains(box), qPrintable(QStringLiteral("box %1,%2 %3x%4 on a screen of %5x%6")
                                                  .arg(box.x())
                                                  .arg(box.y())
                                                  .arg(box.width())
                                                  .arg(box.height())
                                                  .arg(screen.width())
                                                  .arg(screen.height())));
    QCOMPARE(cut, QString());
}

QTEST_MAIN(MessagesTest)
#include "tst_messages.moc"
