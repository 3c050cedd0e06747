#include "windows/frmsearch.h"

#include <QFrame>
#include <QResizeEvent>
#include <QStringList>

#include "search/searchlists.h"
#include "storage/storageerror.h"
#include "windows/backcolor.h"
#include "windows/captionfont.h"
#include "windows/errorreport.h"
#include "windows/toolwindow.h"
#include "windows/twips.h"

namespace {

// The controls and the rule take the top of the window; the header is drawn below them.
constexpr int kLinesAboveHeader = 7;
const int kRuleTop = TwipsToPixels(1200);

QLineEdit *AddTextBox(QWidget *window, const QString &name, const QString &accessibleName, QRect geometry)
{
    auto *box = new QLineEdit(window);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    box->setGeometry(geometry);
    return box;
}

QString PassedOverMessage(const QList<UnreadableList> &lists)
{
    QStringList lines{QStringLiteral("The search passed over these lists:")};
    for (const UnreadableList &list : lists)
        lines.append(QStringLiteral("%1: %2").arg(list.list, list.reason));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

frmSearch::frmSearch(const QDir &workingDir, QWidget *parent)
    : QWidget(parent), m_workingDir(workingDir), m_surface(new TextSurface(this))
{
    SetUpToolWindow(this, QStringLiteral("frmSearch"), QStringLiteral("Search..."), TwipRect(3855, 3090, 4680, 4515),
                    WindowBorder::Sizable);

    AddLabel(this, QStringLiteral("Search for what?..."), TwipRect(120, 120, 4455, 255), kButtonFaceColor);
    AddLabel(this, QStringLiteral("Name"), TwipRect(120, 480, 735, 255), kButtonFaceColor);
    m_name = AddTextBox(this, QStringLiteral("txtSName"), QStringLiteral("Name"), TwipRect(960, 480, 2775, 285));
    AddLabel(this, QStringLiteral("Alias"), TwipRect(120, 840, 735, 255), kButtonFaceColor);
    m_alias = AddTextBox(this, QStringLiteral("txtSAlias"), QStringLiteral("Alias"), TwipRect(960, 840, 2775, 285));

    m_search = new QPushButton(QStringLiteral("Search"), this);
    m_search->setObjectName(QStringLiteral("cmdSearch"));
    m_search->setAccessibleName(QStringLiteral("Search"));
    m_search->setGeometry(TwipRect(3840, 480, 735, 615));
    m_search->setAutoDefault(false);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setGeometry(0, kRuleTop, TwipsToPixels(4680), 1);

    UseProgramFont(this);

    setTabOrder(m_name, m_alias);
    setTabOrder(m_alias, m_search);
    m_name->setFocus();

    // Made first, so that it lies below every control; below the rule the results scroll.
    m_surface->setGeometry(rect());
    m_surface->keepClearAbove(kRuleTop + 1, kLinesAboveHeader);

    connect(m_search, &QPushButton::clicked, this, &frmSearch::search);
}

void frmSearch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_surface->setGeometry(rect());
}

void frmSearch::search()
{
    m_surface->clear();
    for (int line = 0; line < kLinesAboveHeader; ++line)
        m_surface->drawEmptyLine();
    m_surface->drawLine(QStringLiteral("SEARCH RESULTS:   List / Name / Alias"));
    try {
        const QList<UnreadableList> passedOver =
            SearchLists(m_workingDir, m_name->text(), m_alias->text(), [this](const SearchHit &hit) {
                m_surface->drawZoned({hit.list, hit.name, hit.alias});
            });
        if (!passedOver.isEmpty())
            ReportError(this, PassedOverMessage(passedOver));
    } catch (const StorageError &error) {
        ReportError(this, error.message());
    }
}
