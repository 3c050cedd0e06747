/*
 * Drives the search window the way a user does, typing into its boxes and clicking its button, and
 * checks the lines it draws against list files written to a working folder. setUp() writes two
 * lists and a register naming them, then shows the window; a test may rewrite those files before
 * it searches. search() does the typing and clicking, searchExpectingMessage() does the same when
 * a message box will block the click, and hitTexts() turns the drawn lines into texts to compare.
 * The later tests look at pixels and paint events instead, to check scrolling and how little a new
 * search repaints.
 */
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "storage/listregister.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"
#include "tests/windows/secondarywindows.h"

namespace {

const QString kHeader = QStringLiteral("SEARCH RESULTS:   List / Name / Alias");
// Seven empty lines and then the header, which puts the header at index 7 and the first hit at
// index 8.
constexpr int kLinesBeforeHits = 8;
// The rule under the controls, in pixels from the top.
constexpr int kRuleTop = 1200 / 15;

// Entry i goes into register slot i, so the order of entries is the order in which the tests
// expect hits. An empty string leaves a gap between lists. The count must fit the register; the
// largest caller passes exactly kRegisterEntries.
void writeRegisterOf(const QDir &dir, const QStringList &entries)
{
    ListRegister listRegister;
    for (qsizetype i = 0; i < entries.size(); ++i)
        listRegister.Entries[i] = listRegister.holdBytes(encodeText(entries[i]));
    WriteRegister(dir, listRegister);
}

// The texts of every line after the header.
QList<QStringList> hitTexts(const TextSurface &surface)
{
    // With eight lines or fewer the loop does not run and the result is empty. "Searched and found
    // nothing" therefore looks the same as "never searched" here, which is why several tests also
    // compare lines().size().
    QList<QStringList> hits;
    for (qsizetype i = kLinesBeforeHits; i < surface.lines().size(); ++i) {
        QStringList texts;
        for (const DrawnText &text : surface.lines()[i])
            texts.append(text.text);
        hits.append(texts);
    }
    return hits;
}

} // namespace

// The tests count on a new window with empty boxes and on the two lists from setUp(), since
// search() types into whatever the boxes already hold.
class FrmSearchTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:

    void hits_data();
    void hits();
    void itemsStartAtZoneBoundaries_data();
    void itemsStartAtZoneBoundaries();
    void unreadableListNamedAfterLastLine();
    void damagedRegisterShowsMessage();
    void entriesThatAreNoListNamesAreNeverOpened_data();
    void entriesThatAreNoListNamesAreNeverOpened();
    void linkedRegisterIsRefused();
    void passedOverBoxFitsTheScreen();
    void enterDoesNotSearch();
    void scrollBarShowsEveryHit_data();
    void scrollBarShowsEveryHit();
    void searchRepaintsOnlyWhereLinesChange_data();
    void searchRepaintsOnlyWhereLinesChange();

private:
    void setUp() override;
    void tearDown() override { m_window.reset(); }
    void search(const QString &name, const QString &alias);
    // Runs a search that raises a message box and returns its text, with the lines drawn when it
    // came up.
    QString searchExpectingMessage(QList<QStringList> *hitsShown);

    // Owns the window. m_surface merely points at a child of it, so it is valid from setUp() until
    // tearDown() destroys the window.
    std::unique_ptr<frmSearch> m_window;
    TextSurface *m_surface = nullptr;
};

void FrmSearchTest::setUp()
{
    // Friends has a name that is also its own alias (slot 1) and one alias held twice in a slot
    // (slot 3). Work has a name without aliases (slot 2) and an alias without a name (slot 4). The
    // expected hits in the tests are read off these slots.
    ListBuilder()
        .name(1, "Ann")
        .alias(1, 1, "Red")
        .alias(1, 2, "Ann")
        .name(3, "Bob")
        .alias(3, 1, "Red")
        .alias(3, 2, "Red")
        .writeTo(folder().dir(), "Friends.lst");
    ListBuilder().name(2, "Ann").alias(4, 7, "Red").writeTo(folder().dir(), "Work.lst");
    // The empty entry in the middle shows that a gap in the register does not end the search: Work
    // is still expected after it.
    writeRegisterOf(folder().dir(), {"Friends", "", "Work"});
    // Tests that write lists or the register after this point still expect to find them, so the
    // search has to read the folder when the button is clicked, not when the window is built.
    m_window = std::make_unique<frmSearch>(folder().dir());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_surface = m_window->findChild<TextSurface *>();
    QVERIFY(m_surface);
}

// An empty string types nothing and leaves its box as it was. If the search raises a message box,
// the click does not return until that box is closed.
void FrmSearchTest::search(const QString &name, const QString &alias)
{
    QTest::keyClicks(m_window->findChild<QLineEdit *>("txtSName"), name);
    QTest::keyClicks(m_window->findChild<QLineEdit *>("txtSAlias"), alias);
    QTest::mouseClick(m_window->findChild<QPushButton *>("cmdSearch"), Qt::LeftButton);
}

QString FrmSearchTest::searchExpectingMessage(QList<QStringList> *hitsShown)
{
    QString message;
    // Armed before the search because search() blocks while the box is open; the timer then fires
    // inside the box's own event loop. The text and the drawn lines are taken before accept(), so
    // they show the state while the box was up. If no message box is active, the message stays
    // empty and the caller's checks on it fail.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        message = box->text();
        *hitsShown = hitTexts(*m_surface);
        box->accept();
    });
    search("Ann", QString());
    return message;
}

void FrmSearchTest::hits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QList<QStringList>>("expected");

    // An empty box matches nothing, not even the nameless slot 4 of Work.
    QTest::newRow("both boxes empty") << ""
                                      << "" << QList<QStringList>{};
    // A name hit shows "--" where an alias hit shows the alias.
    QTest::newRow("name in two lists") << "Ann"
                                       << "" << QList<QStringList>{{"Friends", "Ann", "--"}, {"Work", "Ann", "--"}};
    QTest::newRow("alias twice in one slot, in slot order")
        << ""
        << "Red"
        << QList<QStringList>{
               {"Friends", "Ann", "Red"}, {"Friends", "Bob", "Red"}, {"Friends", "Bob", "Red"}, {"Work", "", "Red"}};
    // Slot 1 of Friends matches in both ways and gives two lines; slot 2 of Work matches by name
    // alone and gives one.
    QTest::newRow("name hit before alias hit of the same slot")
        << "Ann"
        << "Ann" << QList<QStringList>{{"Friends", "Ann", "--"}, {"Friends", "Ann", "Ann"}, {"Work", "Ann", "--"}};
    QTest::newRow("case counts") << "ann"
                                 << "RED" << QList<QStringList>{};
    QTest::newRow("no partial match") << "An"
                                      << "Re" << QList<QStringList>{};
    QTest::newRow("trailing blank counts") << "Ann "
                                           << "" << QList<QStringList>{};
}

void FrmSearchTest::hits()
{
    QFETCH(QString, name);
    QFETCH(QString, alias);
    QFETCH(QList<QStringList>, expected);

    search(name, alias);

    QCOMPARE(m_surface->lines().size(), kLinesBeforeHits + expected.size());
    for (int i = 0; i < kLinesBeforeHits - 1; ++i)
        QCOMPARE(m_surface->lines()[i], DrawnLine{});
    QCOMPARE(m_surface->lines()[kLinesBeforeHits - 1], (DrawnLine{{0, kHeader}}));
    QCOMPARE(hitTexts(*m_surface), expected);

    // A second search starts from a cleared drawing.
    QTest::mouseClick(m_window->findChild<QPushButton *>("cmdSearch"), Qt::LeftButton);
    // The click went straight to the button because search() would type the texts again, turning
    // "Ann" into "AnnAnn".
    QCOMPARE(hitTexts(*m_surface), expected);
}

void FrmSearchTest::itemsStartAtZoneBoundaries_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("slotName");

    QTest::newRow("short items") << "Friends"
                                 << "Ann";
    QTest::newRow("empty name takes its zone") << "Work"
                                               << "";
    QTest::newRow("list name wider than a zone") << QString(40, 'W') << "Ann";
}

void FrmSearchTest::itemsStartAtZoneBoundaries()
{
    QFETCH(QString, listName);
    QFETCH(QString, slotName);

    ListBuilder().name(1, slotName).alias(1, 1, "Zed").writeTo(folder().dir(), listName + ".lst");
    writeRegisterOf(folder().dir(), {listName});
    // Searching by alias finds the slot even in the row where its name is empty.
    search(QString(), "Zed");

    QCOMPARE(hitTexts(*m_surface), (QList<QStringList>{{listName, slotName, "Zed"}}));
    const DrawnLine line = m_surface->lines().last();
    const int zone = m_surface->zoneWidth();
    // Must hold before the loop below, which divides by zone.
    QCOMPARE_GT(zone, 0);
    QCOMPARE(line[0].x, 0);
    // An item starts at the first zone boundary strictly after the end of the one before. With a
    // zone of 100, a text ending at 130 puts the next at 200, and so does one ending exactly at
    // 100. An empty text at 100 also ends at 100, so it still uses up its zone.
    for (int i = 1; i < 3; ++i) {
        const int end = line[i - 1].x + m_surface->fontMetrics().horizontalAdvance(line[i - 1].text);
        QCOMPARE(line[i].x % zone, 0);
        QCOMPARE(line[i].x / zone, end / zone + 1);
    }
}

void FrmSearchTest::unreadableListNamedAfterLastLine()
{
    writeRegisterOf(folder().dir(), {"Friends", "Missing", "Work"});

    QList<QStringList> hitsShown;
    const QString message = searchExpectingMessage(&hitsShown);

    // Work comes after the missing list and is already drawn while the box is up, so the box waits
    // until the whole register has been gone through.
    const QList<QStringList> expected{{"Friends", "Ann", "--"}, {"Work", "Ann", "--"}};
    QCOMPARE(hitsShown, expected);
    QCOMPARE(message.contains("Missing"), true);
    QCOMPARE(message.contains("Friends"), false);
    QCOMPARE(hitTexts(*m_surface), expected);
}

// With a hundred lists passed over, the box names a handful and keeps the whole account in its
// details, so that its OK button stays on the screen.
void FrmSearchTest::passedOverBoxFitsTheScreen()
{
    // Fills every register slot with a name that has no file, replacing the register from setUp().
    QStringList gone;
    for (int i = 1; i <= kRegisterEntries; ++i)
        gone.append(QStringLiteral("Gone %1").arg(i));
    writeRegisterOf(folder().dir(), gone);

    QRect shown;
    QRect screen;
    QString text;
    QString details;
    // A repeating timer, unlike the single shot in searchExpectingMessage(), because the box needs
    // several looks before its place is final.
    QTimer poll;
    poll.setInterval(10);
    // On a real desktop the box is the active modal widget before the window manager has framed
    // and placed it; its place counts once it is on the screen and has kept still for a moment.
    QRect lastSeen;
    QElapsedTimer seenFor;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The clock starts when the box is first seen, not when the search begins.
        if (!seenFor.isValid())
            seenFor.start();
        const QRect now = box->frameGeometry();
        const bool exposed = box->windowHandle() && box->windowHandle()->isExposed();
        const bool still = now == lastSeen;
        lastSeen = now;
        // Two looks in a row must give the same frame, so the first look never counts as still.
        // After five seconds the box is measured as it is and closed, so that a box that never
        // settles cannot hang the test.
        if ((!exposed || !still) && !seenFor.hasExpired(5000))
            return;
        shown = now;
        screen = box->screen()->availableGeometry();
        text = box->text();
        details = box->detailedText();
        box->accept();
    });
    poll.start();
    search("Ann", QString());

    // If no box came up, both rectangles are still null and contains() returns false, so this
    // fails as well.
    QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("box %1,%2 %3x%4 on a screen of %5x%6")
                                                    .arg(shown.x())
                                                    .arg(shown.y())
                                                    .arg(shown.width())
                                                    .arg(shown.height())
                                                    .arg(screen.width())
                                                    .arg(screen.height())));
    // Five of the hundred are named, leaving 95 for the count below. The closing quote and colon
    // in the search text keep "Gone 6" from matching a longer name such as "Gone 60".
    QVERIFY2(text.contains("\"Gone 5\": File not found: \"Gone 5.lst\"") && !text.contains("\"Gone 6\":"),
             qPrintable(text));
    QVERIFY2(text.contains("and 95 more"), qPrintable(text));
    const QStringList lines = details.split('\n');
    // One line for each entry and no newline at the end, which would add an empty last item to the
    // split.
    QCOMPARE(lines.size(), kRegisterEntries);
    QCOMPARE(lines.last(), QStringLiteral("\"Gone 100\": File not found: \"Gone 100.lst\""));
}

void FrmSearchTest::damagedRegisterShowsMessage()
{
    // The first entry is whole and Friends.lst exists, yet no hit is expected: a register damaged
    // anywhere is not used in part. The header is still drawn and the window stays open.
    QVERIFY(writeBytes(folder().dir().filePath("Lists.dat"), "\"Friends\"\r\n\"unterminated"));

    QList<QStringList> hitsShown;
    const QString message = searchExpectingMessage(&hitsShown);

    QCOMPARE(message.contains("Lists.dat"), true);
    QCOMPARE(hitsShown, QList<QStringList>{});
    QCOMPARE(m_surface->lines().size(), kLinesBeforeHits);
    QCOMPARE(m_window->isVisible(), true);
}

void FrmSearchTest::entriesThatAreNoListNamesAreNeverOpened_data()
{
    QTest::addColumn<QString>("entry"); // "%outside" for the outside folder's path
    QTest::addColumn<QString>("named"); // how the message names the entry
    QTest::newRow("a way up") << "../%outside/Secret"
                              << "not a list name: it holds a folder separator";
    QTest::newRow("an absolute path") << "%absolute/Secret"
                                      << "not a list name: it holds a folder separator";
    // Cut at the NUL, the name would lead to the outside list itself.
    QTest::newRow("a NUL") << QStringLiteral("../%outside/Secret.lst") + QChar(0)
                           << "not a list name: it holds a control character (\\x00)";
    QTest::newRow("ESC") << "\x1b[2JSecret"
                         << "not a list name: it holds a control character (\\x1b)";
}

// A register from elsewhere may name any file: an entry that is no plain list name is passed over
// and named, and what it names is never read, whatever it holds.
void FrmSearchTest::entriesThatAreNoListNamesAreNeverOpened()
{
    QFETCH(QString, entry);
    QFETCH(QString, named);
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    // The outside list holds the very name that is searched for, so opening it would show up as an
    // extra hit between Friends and Work.
    ListBuilder().name(1, "Ann").writeTo(QDir(outside.path()), "Secret.lst");
    entry.replace("%outside", QFileInfo(outside.path()).fileName()).replace("%absolute", outside.path());
    writeRegisterOf(folder().dir(), {"Friends", entry, "Work"});

    QList<QStringList> hitsShown;
    const QString message = searchExpectingMessage(&hitsShown);

    const QList<QStringList> expected{{"Friends", "Ann", "--"}, {"Work", "Ann", "--"}};
    QCOMPARE(hitsShown, expected);
    // The failure text is printed as a C string, which would end at a NUL, so a copy of the
    // message has it replaced.
    QVERIFY2(message.contains(named), qPrintable(QString(message).replace(QChar(0), QStringLiteral("<NUL>"))));
    QCOMPARE(hitTexts(*m_surface), expected);
}

// A register that is a link to another folder's is never read: the lists it names are not searched.
void FrmSearchTest::linkedRegisterIsRefused()
{
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    ListBuilder().name(1, "Ann").writeTo(QDir(outside.path()), "Secret.lst");
    writeRegisterOf(QDir(outside.path()), {"Secret"});
    // Its own list of that name stands beside the link, so that a register read through the link
    // would find it.
    QVERIFY(QFile::rename(folder().path("Friends.lst"), folder().path("Secret.lst")));
    // The link cannot be made while a file of that name exists.
    QVERIFY(QFile::remove(folder().path("Lists.dat")));
    QVERIFY(QFile::link(QDir(outside.path()).filePath("Lists.dat"), folder().path("Lists.dat")));

    QList<QStringList> hitsShown;
    const QString message = searchExpectingMessage(&hitsShown);

    QVERIFY2(message.contains("\"Lists.dat\" is a symbolic link"), qPrintable(message));
    QCOMPARE(hitsShown, QList<QStringList>{});
    QCOMPARE(m_surface->lines().size(), kLinesBeforeHits);
}

void FrmSearchTest::enterDoesNotSearch()
{
    auto *name = m_window->findChild<QLineEdit *>("txtSName");
    QTest::keyClicks(name, "Ann");
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClick(m_window->findChild<QLineEdit *>("txtSAlias"), Qt::Key_Enter);
    // Not even the header is there: the surface has no lines at all until the first search.
    QCOMPARE(m_surface->lines().size(), 0);
}

void FrmSearchTest::scrollBarShowsEveryHit_data()
{
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("few hits fit") << 3 << false;
    QTest::newRow("many hits run past the bottom") << 40 << true;
}

void FrmSearchTest::scrollBarShowsEveryHit()
{
    QFETCH(int, slotCount);
    QFETCH(bool, scrolls);

    ListBuilder list;
    for (int slot = 1; slot <= slotCount; ++slot)
        list.name(slot, "Many");
    // Replaces the Friends list from setUp(). Work has no "Many", so the hits equal slotCount.
    list.writeTo(folder().dir(), "Friends.lst");
    search("Many", QString());
    QCOMPARE(hitTexts(*m_surface).size(), slotCount);

    auto *bar = m_window->findChild<QScrollBar *>();
    QCOMPARE(bar->isVisible(), scrolls);
    if (!scrolls)
        return;
    bar->setValue(bar->maximum());
    // The bar counts in pixels: with content 900 high on a surface 600 high, it ends at 300.
    QCOMPARE(bar->maximum(), m_surface->contentHeight() - m_surface->height());
    // The last hit is drawn just above the bottom edge once scrolled to the end.
    const QImage image = m_surface->grab().toImage();
    // The bar's width is left out so that its own pixels cannot pass for text.
    const QRect lastLine(0, m_surface->height() - m_surface->lineHeight(), m_surface->width() - bar->width(),
                         m_surface->lineHeight());
    QCOMPARE_GT(inkPixels(image, lastLine), 0);
    // Scrolled lines never show above the rule, where the controls stand on the white window.
    QCOMPARE(inkPixels(image, QRect(0, 0, m_surface->width(), kRuleTop + 1)), 0);
    QCOMPARE(bar->y(), kRuleTop + 1);
}

void FrmSearchTest::searchRepaintsOnlyWhereLinesChange_data()
{
    QTest::addColumn<QString>("firstAlias");
    QTest::addColumn<QString>("secondAlias");

    // "Ann" with "Red" gives six hits and so 14 lines; "Ann" alone gives two hits and 10 lines.
    // The next row runs the same two searches the other way round.
    QTest::newRow("fewer hits than before") << "Red"
                                            << "";
    QTest::newRow("more hits than before") << ""
                                           << "Red";
}

// A search paints its lines and the button clicked (with the focus ring around it), and blanks the
// lines of the search before; the labels, the boxes and the rule above the results are left as
// they are painted.
void FrmSearchTest::searchRepaintsOnlyWhereLinesChange()
{
    QFETCH(QString, firstAlias);
    QFETCH(QString, secondAlias);

    search("Ann", firstAlias);
    // Delivers the paints still waiting from the first search, and the second call does the same
    // for the changed alias box. Otherwise they would be counted against the search being watched.
    QCoreApplication::processEvents();
    const qsizetype firstLines = m_surface->lines().size();
    auto *aliasBox = m_window->findChild<QLineEdit *>("txtSAlias");
    aliasBox->setText(secondAlias);
    QCoreApplication::processEvents();

    // Every widget painted, with the part of the surface painted.
    QStringList painted;
    QRegion surfacePainted;
    struct PaintWatch : QObject
    {
        std::function<void(QObject *, QEvent *)> seen;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            // Returning false below lets each event go on to its widget, so watching does not
            // change what is painted.
            if (event->type() == QEvent::Paint)
                seen(watched, event);
            return false;
        }
    } watch;
    // For the surface the painted region matters, for other widgets just the fact that they were
    // painted. Widgets of other windows are ignored.
    watch.seen = [&](QObject *watched, QEvent *event) {
        if (watched == m_surface)
            surfacePainted |= static_cast<QPaintEvent *>(event)->region();
        else if (watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window.get())
            painted.append(watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                           : watched->objectName());
    };
    qApp->installEventFilter(&watch);
    QTest::mouseClick(m_window->findChild<QPushButton *>("cmdSearch"), Qt::LeftButton);
    // The click may only schedule repaints; they are delivered here, while the filter is still in
    // place.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&watch);

    // How often and in what order widgets were painted does not matter, so the names are reduced
    // to a sorted set.
    painted.removeDuplicates();
    painted.sort();
    QCOMPARE(painted, (QStringList{"cmdSearch", "focusRing"}));
    // Above the rule the surface is painted only behind the button and its ring.
    QRegion behindButton;
    for (const char *name : {"cmdSearch", "focusRing"})
        behindButton |= m_window->findChild<QWidget *>(name)->geometry();
    // What remains after taking out the button and its ring must lie below the rule. If nothing
    // remains, the null rectangle has its top at 0 and the check fails, so the results must really
    // have been repainted.
    const QRect results = surfacePainted.subtracted(behindButton).boundingRect();
    QVERIFY2(results.top() > kRuleTop, qPrintable(QStringLiteral("painted from %1 down").arg(results.top())));

    // On the screen, the lines of the search before are gone below the new ones.
    const qsizetype lines = m_surface->lines().size();
    // Takes the pixels already on the screen. Rendering the window afresh would draw just the
    // current lines and hide any left over from the search before.
    const QImage shown = m_window->screen()->grabWindow(m_window->winId()).toImage();
    // The grabbed image is in device pixels: one 1600 wide for a window 800 wide gives 2, by which
    // the rectangles below are multiplied.
    const int scale = int(shown.width() / m_window->width());
    const QRect drawn = m_surface->lineRect(kLinesBeforeHits - 1).united(m_surface->lineRect(lines - 1));
    // Reaches one line past the longer of the two results. Going from 14 lines to 10, it covers
    // the lines at index 10 to 14; going from 10 to 14, just the one at index 14.
    const QRect blank(0, drawn.bottom() + 1, m_surface->textWidth(),
                      m_surface->lineRect(std::max(lines, firstLines)).bottom() - drawn.bottom());
    QVERIFY(inkPixels(shown, QRect(drawn.topLeft() * scale, drawn.size() * scale)) > 0);
    QCOMPARE(inkPixels(shown, QRect(blank.topLeft() * scale, blank.size() * scale)), 0);
}

QTEST_MAIN(FrmSearchTest)
#include "tst_frmsearch.moc"
