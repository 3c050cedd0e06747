/*
 * Checks how the help window draws its topics, by clicking the topic buttons and comparing both
 * the lines its text surface holds and the pixels it paints with the full texts below. Every row
 * gets a newly shown window, and the surface is looked up among its children. The texts are held
 * unwrapped, so the topic test puts the drawn lines back together word by word, in two font sizes.
 * The other tests check that a click leaves nothing of the topic before it, and that the drawing
 * survives hiding and showing the window.
 */
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "tests/windows/secondarywindows.h"

namespace {

// These lines are not part of the texts in kTopics, so a topic's heading is at index 4 of the
// drawn lines.
constexpr int kEmptyLinesOnTop = 4;

// Where the label and the buttons end, in pixels: no topic text may stand above it.
constexpr int kButtonsBottom = (360 + 375) / 15;

// Every topic as it stands after its four empty lines on top, each text with its leading blanks.
const struct
{
    // Used only in the name of the test row.
    const char *row;
    // The objectName of the button that shows the topic.
    const char *button;
    // Words are compared exactly, so spelling and punctuation must be those the window draws.
    // Leading blanks count too; where a line breaks does not.
    QStringList lines;
} kTopics[] = {
    {"lists",
     "cmdLists",
     {
         " ADDING A LIST:",
         "  To add a list, type in the name you want to give the list. Do NOT include",
         "  the file extention (.lst) when naming the list. When you are ready, click",
         "  on the Add List button.",
         "",
         " LOADING A LIST:",
         "  To add a list, click on the list name in the box at the lower right that",
         "  lists all of the lists. Then click on the Load List button.",
     }},
    {"names",
     "cmdNames",
     {
         " ADDING A NAME:",
         "  Make sure that you have a list loaded before you add any names. Once there",
         "  is a list loaded, then to add a name, goto the Name text box (technically",
         "  a combo box) and type in the name you want to add. Then click the Add Name",
         "  button.",
         "",
         " DELETING A NAME:",
         "  To delet a name, click the drop down arrow on the Names box and select the",
         "  name you wish to delete. Then click the Del Name button. Deleting a name",
         "  deletes the name and all information that belong to that name. NOTE, if you",
         "  have a duplicate of the same name, it will delete all of them.",
         "",
         " STORING INFORMATION WITH NAMES:",
         "  The numerous fields below the Name box is for information to be added about",
         "  the name. Fill in any information you want under the name you want, then",
         "  goto the menu at the top, click File, then click Save to save the",
         "  information.",
         "",
     }},
    {"aliases",
     "cmdAlias",
     {
         " ADDING AN ALIAS:",
         "  Make sure that you have a list loaded and the correct name selected before",
         "  you add any names. Once your all set, goto the Alias text box (technically",
         "  a combo box) and type in the Alias you want to add. Then click the Add",
         "  Alias button.",
         "",
         " DELETING AN ALIAS:",
         "  To delet an Alias, click the drop down arrow on the Alias box and select the",
         "  Alias you wish to delete. Then click the Delete Alias button. NOTE, if you",
         "  have a duplicate of the same Alias, it will delete all of them.",
     }},
    {"colors",
     "cmdColors",
     {
         " CHANGING COLORS:",
         "  To change the colors, goto the menu and click Edit, then Colors.",
         "  There are two types of color changes you can do, background and label",
         "  colors. Changing the colors is simple, just click on the color of your",
         "  choice, and you should see the colors changing on the main program window.",
         "  When you have selected the colors you want to keep, exit the colors window",
         "  and goto the menu at the top, click File then Save.",
     }},
    {"search",
     "cmdSearch",
     {
         " SEARCHING FOR NAMES AND ALIAS':",
         "  This tool allows the user to search through all of the lists to find Names",
         "  or Alias'. Simply type in what you want to find in the text boxes (you can",
         "  search for both at the same time). The program will then search all of",
         "  the lists and display the List, the Name, and the Alias, depending on what",
         "  you were searching for.",
     }},
};

// Counts spaces only, so a tab ends the run. A text of nothing but blanks is returned whole, and
// an empty one stays empty.
QString leadingBlanks(const QString &text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(count) == u' ')
        ++count;
    return text.left(count);
}

// Skipping empty parts drops the indent: " ADDING A LIST:" gives "ADDING", "A" and "LIST:".
QStringList wordsIn(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

} // namespace

// The window is already on screen when a test begins, so sizes and the scroll bar's visibility can
// be relied on.
class FrmHelpTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void topics_data();
    void topics();
    void clickReplacesDrawing_data();
    void clickReplacesDrawing();
    void drawingReachesTheScreenAndStays();

private:
    void click(const QString &button);

    std::unique_ptr<frmHelp> m_window;
    // Belongs to m_window, so it must be looked up again whenever that window is replaced, as
    // clickReplacesDrawing does.
    TextSurface *m_surface = nullptr;
};

void FrmHelpTest::init()
{
    m_window = std::make_unique<frmHelp>();
    m_window->show();
    // A failure here in init makes Qt Test skip the test function for that row.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_surface = m_window->findChild<TextSurface *>();
    QVERIFY(m_surface);
}

void FrmHelpTest::cleanup()
{
    m_window.reset();
}

void FrmHelpTest::click(const QString &button)
{
    QTest::mouseClick(m_window->findChild<QPushButton *>(button), Qt::LeftButton);
}

void FrmHelpTest::topics_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    // 0 keeps the program's own font. Five topics in two sizes make ten rows.
    QTest::addColumn<int>("points");

    // The program's own font, and a large one in which the lines break more often and most topics
    // run past the bottom.
    for (const auto &topic : kTopics)
        for (int points : {0, 16})
            QTest::addRow("%s, %s", topic.row, points ? "large font" : "program font")
                << topic.button << topic.lines << points;
}

void FrmHelpTest::topics()
{
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    QFETCH(int, points);

    // The font is set before the click, so the topic is laid out in it from the start.
    if (points) {
        QFont font = m_window->font();
        font.setPointSize(points);
        m_window->setFont(font);
    }
    // Nothing is drawn until a topic is picked.
    QCOMPARE(m_surface->lines().size(), 0);
    click(button);

    const QList<DrawnLine> &lines = m_surface->lines();
    // Wrapping can only add lines: the lists topic has 8 texts, so at least 4 + 8 = 12 lines. This
    // also keeps the indexes of the loop below in range.
    QCOMPARE_GE(lines.size(), kEmptyLinesOnTop + expected.size());
    for (int i = 0; i < kEmptyLinesOnTop; ++i)
        QCOMPARE(lines[i], DrawnLine{});

    // Every drawn line stays within the width that the scroll bar, if shown, leaves.
    auto *bar = m_surface->findChild<QScrollBar *>();
    const int room = bar->isVisible() ? m_surface->width() - bar->width() : m_surface->width();
    const QFontMetrics metrics = m_surface->fontMetrics();
    for (const DrawnLine &line : lines) {
        QCOMPARE_LE(line.size(), 1);
        if (line.isEmpty())
            continue;
        // Every text starts at the left edge, so its indent comes from its own leading blanks and
        // not from its position.
        QCOMPARE(line[0].x, 0);
        QVERIFY2(metrics.horizontalAdvance(line[0].text) <= room, qPrintable(line[0].text));
        // The blank at which a line was broken must not be left at its end.
        QCOMPARE(line[0].text.endsWith(u' '), false);
    }
    // The bar is shown exactly when the content is taller than the surface; at equal height there
    // is none.
    QCOMPARE(bar->isVisible(), m_surface->contentHeight() > m_surface->height());

    // Each text is drawn whole, word for word in order, over one or more lines that all start
    // with its own leading blanks; empty lines stand where they stood.
    qsizetype drawn = kEmptyLinesOnTop;
    for (const QString &text : expected) {
        if (text.isEmpty()) {
            QCOMPARE(lines[drawn++], DrawnLine{});
            continue;
        }
        QStringList words;
        // Collects drawn lines until they hold as many words as the text. If "  on the Add List
        // button." broke after "Add", the count would go from 3 to 5 and the loop would end.
        while (words.size() < wordsIn(text).size()) {
            // Checked before the line is read, so lines that run out, or an empty line in the
            // middle of a text, fail here.
            QVERIFY2(drawn < lines.size() && !lines[drawn].isEmpty(), qPrintable(text));
            const QString part = lines[drawn++][0].text;
            QCOMPARE(leadingBlanks(part), leadingBlanks(text));
            words += wordsIn(part);
        }
        // Also catches a drawn line that holds words of the next text, as the collected list would
        // then be too long.
        QCOMPARE(words, wordsIn(text));
    }
    // Nothing follows the topic (the Names topic ends with an empty line of its own).
    QCOMPARE(lines.size(), drawn);

    // The first text stands wholly below the buttons, also when scrolled to the end.
    QCOMPARE_GE(m_surface->firstLineTop() + kEmptyLinesOnTop * m_surface->lineHeight(), kButtonsBottom);
    // Scrolling to the end moves the text up as far as it goes. The strip above the buttons' lower
    // edge, at 735 / 15 = 49 pixels, must still be blank; the bar's own width is left out of it.
    bar->setValue(bar->maximum());
    const QImage image = m_surface->grab().toImage();
    QCOMPARE(inkPixels(image, QRect(0, 0, room, kButtonsBottom)), 0);
}

void FrmHelpTest::clickReplacesDrawing_data()
{
    QTest::addColumn<QStringList>("clicks");

    // A repeated click would show lines being added to the old ones. Names has 18 texts and colors
    // 7, so the second row would show lines left over from a longer topic.
    QTest::newRow("same topic twice") << QStringList{"cmdNames", "cmdNames"};
    QTest::newRow("names then colors") << QStringList{"cmdNames", "cmdColors"};
    QTest::newRow("every topic then lists")
        << QStringList{"cmdSearch", "cmdColors", "cmdAlias", "cmdNames", "cmdLists"};
}

void FrmHelpTest::clickReplacesDrawing()
{
    QFETCH(QStringList, clicks);

    for (const QString &button : clicks)
        click(button);
    // A copy, since replacing the window below destroys the surface that holds the lines.
    const QList<DrawnLine> afterClicks = m_surface->lines();

    // This window is never shown, so the lines must come out the same in a window that is not on
    // screen.
    m_window = std::make_unique<frmHelp>();
    m_surface = m_window->findChild<TextSurface *>();
    click(clicks.last());
    QCOMPARE(afterClicks, m_surface->lines());
}

void FrmHelpTest::drawingReachesTheScreenAndStays()
{
    // Below the buttons and the focus ring around one of them, where the topic's heading is drawn.
    const int top = kButtonsBottom + 5;
    // Starts at 49 + 5 = 54 pixels and reaches to the bottom of the window over its full width.
    const QRect textArea(0, top, m_window->width(), m_window->height() - top);
    // The area must be blank before the click, so that the pixels counted after it come from the
    // topic.
    QCOMPARE(inkPixels(m_window->grab().toImage(), textArea), 0);

    click("cmdLists");
    const int ink = inkPixels(m_window->grab().toImage(), textArea);
    QCOMPARE_GT(ink, 0);

    // A repaint after the window was hidden and shown again paints the same drawing.
    m_window->hide();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->repaint();
    // The same count as before the window was hidden: a lost drawing would give fewer pixels.
    QCOMPARE(inkPixels(m_window->grab().toImage(), textArea), ink);
}

QTEST_MAIN(FrmHelpTest)
#include "tst_frmhelp.moc"
