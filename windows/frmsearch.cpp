/*
 * Searches the lists of a folder for a name and an alias and draws the hits as they are found. The
 * search runs on a worker thread and posts each hit to the window's thread, where all drawing is
 * done. Once it ends, the hits still waiting are drawn, the total is announced, and only then does
 * a box tell of a failure or of lists that could not be fully read. One text surface fills the
 * window behind the controls and holds the results.
 */
#include "windows/frmsearch.h"

#include <QCoreApplication>
#include <QFrame>
#include <QResizeEvent>
#include <QStringList>

#include <optional>

#include "search/searchlists.h"
#include "storage/storageerror.h"
#include "windows/backcolor.h"
#include "windows/captionfont.h"
#include "windows/errorreport.h"
#include "windows/label.h"
#include "windows/longwork.h"
#include "windows/pushbutton.h"
#include "windows/textbox.h"
#include "windows/toolwindow.h"
#include "windows/twips.h"

namespace {

// The controls and the rule take the top of the window; the header is drawn below them.
constexpr int kLinesAboveHeader = 7;
const int kRuleTop = twipsToPixels(1200);

// The message names this many lists at most; the details name them all.
constexpr qsizetype kListsNamedInMessage = 5;

// Up to five lists are named in the message alone, without details. With seven, the message names
// the first five and ends with "and 2 more; Show Details lists all 7.", and the details hold all
// seven lines.
void reportPassedOver(QWidget *window, const QList<UnreadableList> &lists)
{
    QStringList lines;
    for (const UnreadableList &list : lists) {
        QString line = QStringLiteral("%1: %2").arg(quoted(list.list), list.reason);
        // The reason may or may not end in a full stop: "damaged." gets only a blank before the
        // added sentence, "damaged" gets a full stop and a blank.
        if (list.cutShort)
            line += QStringLiteral("%1Its hits up to the damage are shown.")
                        .arg(line.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". "));
        lines.append(line);
    }
    QStringList message{QStringLiteral("The search could not read these lists, or read them only in part:")};
    message += lines.mid(0, kListsNamedInMessage);
    if (lines.size() > kListsNamedInMessage) {
        message.append(QStringLiteral("and %1 more; Show Details lists all %2.")
                           .arg(lines.size() - kListsNamedInMessage)
                           .arg(lines.size()));
        reportError(window, message.join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')));
        return;
    }
    reportError(window, message.join(QLatin1Char('\n')));
}

} // namespace

frmSearch::frmSearch(const QDir &workingDir, QWidget *parent)
    : QWidget(parent), m_workingDir(workingDir), m_surface(new TextSurface(this))
{
    setUpToolWindow(this, QStringLiteral("frmSearch"), QStringLiteral("Search..."), twipRect(3855, 3090, 4680, 4515),
                    WindowBorder::Sizable);

    addLabel(this, QStringLiteral("Search for what?..."), twipRect(120, 120, 4455, 255), kButtonFaceColor);
    QLabel *nameLabel = addLabel(this, QStringLiteral("Name"), twipRect(120, 480, 735, 255), kButtonFaceColor);
    m_name = addTextBox(this, QStringLiteral("txtSName"), QStringLiteral("Name"), twipRect(960, 480, 2775, 285));
    nameLabel->setBuddy(m_name);
    QLabel *aliasLabel = addLabel(this, QStringLiteral("Alias"), twipRect(120, 840, 735, 255), kButtonFaceColor);
    m_alias = addTextBox(this, QStringLiteral("txtSAlias"), QStringLiteral("Alias"), twipRect(960, 840, 2775, 285));
    aliasLabel->setBuddy(m_alias);

    m_search =
        addPushButton(this, QStringLiteral("cmdSearch"), QStringLiteral("Search"), twipRect(3840, 480, 735, 615));

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setGeometry(0, kRuleTop, twipsToPixels(4680), 1);

    useProgramFont(this);

    setTabOrder(m_name, m_alias);
    setTabOrder(m_alias, m_search);
    m_name->setFocus();

    // Made first, so that it lies below every control; below the rule the results scroll.
    m_surface->setGeometry(rect());
    // The rule is one pixel high, so the results' own area begins one pixel below its top.
    m_surface->keepClearAbove(kRuleTop + 1, kLinesAboveHeader);
    m_surface->setReadingName(QStringLiteral("Search results"));
    m_surface->takeScrollKeysFrom(this);

    connect(m_search, &QPushButton::clicked, this, &frmSearch::search);
}

void frmSearch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The surface is made before the constructor's body runs, so a resize during construction
    // already finds it. The other controls keep their places.
    m_surface->setGeometry(rect());
}

void frmSearch::search()
{
    m_surface->clear();
    for (int line = 0; line < kLinesAboveHeader; ++line)
        m_surface->drawEmptyLine();
    m_surface->drawLine(QStringLiteral("SEARCH RESULTS:   List / Name / Alias"));
    // Both texts are read here, before the work starts, so that the worker thread touches no text
    // box.
    const QString name = m_name->text();
    const QString alias = m_alias->text();
    QList<UnreadableList> passedOver;
    std::optional<QString> failure;
    try {
        // Each hit is drawn by this window's thread as soon as it runs again, while the search goes on.
        runOnWorkerThread(this, [&] {
            passedOver = SearchLists(m_workingDir, name, alias, [this](const SearchHit &hit) {
                // The hit is captured by copy because the call runs later, when the reference
                // given to the callback may no longer hold. With the surface as its context, the
                // call runs in the surface's thread, and Qt drops it if the surface is destroyed
                // first.
                QMetaObject::invokeMethod(
                    m_surface,
                    [this, hit] {
                        m_surface->drawZoned({hit.list, hit.name, hit.alias});
                    },
                    Qt::QueuedConnection);
            });
        });
    } catch (const StorageError &error) {
        // Kept rather than reported at once, so that the hits found before the failure are drawn
        // and announced before the box opens.
        failure = error.message();
    }
    // Hits posted near the end can still be queued when the work returns. They are delivered now,
    // or the count below would miss them. The count is what remains after the empty lines and the
    // header: 10 lines on the surface mean 10 - 7 - 1 = 2 hits.
    QCoreApplication::sendPostedEvents(m_surface, QEvent::MetaCall);
    const qsizetype hits = m_surface->lines().size() - kLinesAboveHeader - 1;
    m_surface->announceShown(hits == 1 ? QStringLiteral("1 hit.") : QStringLiteral("%1 hits.").arg(hits));
    if (failure)
        reportError(this, *failure);
    else if (!passedOver.isEmpty())
        reportPassedOver(this, passedOver);
}
