#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "storage/listregister.h"
#include "storage/windows1252.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/maindriver.h"
#include "tests/windows/programwindow.h"

// After a message box closes, the keys the user types go where they went before it came up: into
// the window that raised it, to the control that had the focus. Every key here is a real one, sent
// through the X server to whichever window the desktop made active.
class MessageFocusTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void keysGoBackAfterTheBox_data();
    void keysGoBackAfterTheBox();

private:
    void setUp() override;
    void tearDown() override;
};

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// A click of the mouse's left button at the middle of widget, through the X server.
bool click(const QWidget *widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// The named control that an object belongs to: an editable combo box's line edit counts as the box.
QWidget *namedControl(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    while (widget && (widget->objectName().isEmpty() || widget->objectName().startsWith(QLatin1String("qt_"))))
        widget = widget->parentWidget();
    return widget;
}

// Notes the control that the next key press reaches.
class KeyWatch : public QObject
{
public:
    KeyWatch() { qApp->installEventFilter(this); }
    ~KeyWatch() override { qApp->removeEventFilter(this); }
    KeyWatch(const KeyWatch &) = delete;
    KeyWatch &operator=(const KeyWatch &) = delete;

    QPointer<QWidget> reached;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && !reached && watched->isWidgetType())
            reached = namedControl(watched);
        return false;
    }
};

} // namespace

void MessageFocusTest::setUp()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("Which window the desktop activates after a box closes takes a window manager; offscreen has none");
}

void MessageFocusTest::tearDown()
{
    discardWindows();
}

void MessageFocusTest::keysGoBackAfterTheBox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("registerBytes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("dismiss");

    // Each command of the main window fails the same way; a key, a button and a list pick each run one.
    QTest::newRow("Main, Save by Ctrl+S, Return") << "Main"
                                                  << "txtNickname"
                                                  << "" << QByteArray() << "ctrl+s"
                                                  << "Return";
    QTest::newRow("Main, Load List by Space, Escape") << "Main"
                                                      << "cmdLoadList"
                                                      << "" << QByteArray() << "space"
                                                      << "Escape";
    QTest::newRow("Main, Add Name clicked, OK clicked") << "Main"
                                                        << "cmdAddName"
                                                        << "" << QByteArray() << "click"
                                                        << "click";
    // The search's own boxes: the passed-over lists, and a register it cannot read.
    QTest::newRow("frmSearch, passed over, Return") << "frmSearch"
                                                    << "cmdSearch"
                                                    << "" << QByteArray("registered") << "space"
                                                    << "Return";
    QTest::newRow("frmSearch, passed over, Space on OK") << "frmSearch"
                                                         << "cmdSearch"
                                                         << "" << QByteArray("registered") << "space"
                                                         << "space";
    QTest::newRow("frmSearch, damaged register, Return") << "frmSearch"
                                                         << "cmdSearch"
                                                         << "" << QByteArray("\"Gone") << "space"
                                                         << "Return";
}

void MessageFocusTest::keysGoBackAfterTheBox()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, list);
    QFETCH(QByteArray, registerBytes);
    QFETCH(QString, key);
    QFETCH(QString, dismiss);

    if (!list.isEmpty())
        QVERIFY(folder().write(list, "damaged"));
    // A list registered but not there is passed over; other bytes are the register damaged.
    if (registerBytes == "registered") {
        ListRegister listRegister;
        listRegister.Entries[0] = listRegister.holdBytes(encodeText(QStringLiteral("Gone")));
        WriteRegister(folder().dir(), listRegister);
    } else if (!registerBytes.isEmpty()) {
        QVERIFY(folder().write(QStringLiteral("Lists.dat"), registerBytes));
    }

    auto *main = new Main(folder().dir());
    QVERIFY(showActive(main));
    auto *nickname = controlOf<QLineEdit>(main, QStringLiteral("txtNickname"));
    nickname->setFocus();
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("Annie")}));
    QTRY_COMPARE(nickname->text(), QStringLiteral("Annie"));
    controlOf<QLineEdit>(main, QStringLiteral("txtList"))->setText(QStringLiteral("Missing"));

    if (window == QLatin1String("frmSearch")) {
        chooseMenuEntry(main, QStringLiteral("D1"), QStringLiteral("D2"));
        QTRY_COMPARE(shownWindows(window).size(), 1);
    }
    QPointer<QWidget> shown = window == QLatin1String("Main") ? main : shownWindows(window).first();
    QTRY_COMPARE(QApplication::activeWindow(), shown.data());
    QWidget *focused = controlOf(shown, control);
    QVERIFY(focused);
    focused->setFocus();
    QTRY_COMPARE(focusedControlWidget(), focused);

    // The box is answered by a real key once the desktop has given it the keyboard.
    QString message;
    QPointer<QMessageBox> box;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *modal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!modal || box || QApplication::activeWindow() != modal)
            return;
        box = modal;
        message = modal->text();
        QTest::qWait(200);
        if (dismiss == QLatin1String("click"))
            click(modal->button(QMessageBox::Ok));
        else
            xdotool({QStringLiteral("key"), dismiss});
    });
    poll.start();
    if (key == QLatin1String("click"))
        QVERIFY(click(focused));
    else
        QVERIFY(xdotool({QStringLiteral("key"), key}));
    QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 10000);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    poll.stop();
    // Whatever the desktop does after the box has gone is done by now.
    QTest::qWait(500);

    const KeyWatch watch;
    QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("z")}));
    QTRY_VERIFY(watch.reached);
    QCOMPARE(QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QString(), window);
    QCOMPARE(watch.reached->window()->objectName(), window);
    QCOMPARE(watch.reached->objectName(), control);
    if (window != QLatin1String("Main"))
        QCOMPARE(nickname->text(), QStringLiteral("Annie"));
}

QTEST_MAIN(MessageFocusTest)
#include "tst_messagefocus.moc"
