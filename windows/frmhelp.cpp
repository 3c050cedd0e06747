#include "windows/frmhelp.h"

#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

#include "windows/backcolor.h"
#include "windows/captionfont.h"
#include "windows/label.h"
#include "windows/pushbutton.h"
#include "windows/toolwindow.h"
#include "windows/twips.h"

namespace {

// The label and the buttons take the top of the window; every topic starts below them.
constexpr int kLinesAboveTopic = 4;

constexpr int kButtonLeft = 120;
constexpr int kButtonPitch = 1080;
const int kButtonsBottom = twipsToPixels(360 + 375);

// The line as it fits width: broken at blanks, each further part going on with the line's own
// leading blanks. A word wider than width on its own stands alone on its part.
QStringList wrapAtBlanks(const QString &line, const QFontMetrics &metrics, int width)
{
    const qsizetype indentLength =
        std::find_if(line.begin(), line.end(), [](QChar c) { return c != u' '; }) - line.begin();
    const QString indent = line.left(indentLength);
    QStringList parts;
    QString rest = line;
    while (metrics.horizontalAdvance(rest) > width) {
        qsizetype blank = rest.lastIndexOf(u' ');
        while (blank > indentLength && metrics.horizontalAdvance(rest.left(blank)) > width)
            blank = rest.lastIndexOf(u' ', blank - 1);
        if (blank <= indentLength)
            blank = rest.indexOf(u' ', indentLength);
        if (blank < 0)
            break;
        parts.append(rest.left(blank));
        qsizetype next = blank;
        while (next < rest.size() && rest.at(next) == u' ')
            ++next;
        rest = indent + rest.mid(next);
    }
    parts.append(rest);
    return parts;
}

QStringList wrappedTopic(const HelpTopic &topic, const QFontMetrics &metrics, int width)
{
    QStringList lines;
    for (const QString &line : topic.lines)
        lines.append(line.isEmpty() ? QStringList{QString()} : wrapAtBlanks(line, metrics, width));
    return lines;
}

} // namespace

frmHelp::frmHelp(QWidget *parent) : QWidget(parent), m_surface(new TextSurface(this))
{
    setUpToolWindow(this, QStringLiteral("frmHelp"), QStringLiteral("Help..."), twipRect(3270, 2325, 5655, 6060),
                    WindowBorder::Fixed);
    m_surface->setGeometry(rect());
    m_surface->keepClearAbove(kButtonsBottom, kLinesAboveTopic);

    addLabel(this, QStringLiteral("Help Topics"), twipRect(120, 120, 5415, 255), kButtonFaceColor);

    QWidget *previous = nullptr;
    int left = kButtonLeft;
    for (const HelpTopic &topic : helpTopics()) {
        auto *button = new ShowingButton(topic.buttonName, topic.caption, twipRect(left, 360, 1095, 375), this);
        connect(button, &QPushButton::clicked, this, [this, &topic] { drawTopic(topic); });
        m_buttons.append(button);
        if (previous)
            setTabOrder(previous, button);
        else
            button->setFocus();
        previous = button;
        left += kButtonPitch;
    }
    useProgramFont(this);
    m_surface->setReadingName(QStringLiteral("Help topic"));
    m_surface->takeScrollKeysFrom(this);
}

void frmHelp::drawTopic(const HelpTopic &topic)
{
    // Broken to the whole width, or to the width beside the scroll bar where the topic runs past the bottom.
    QStringList lines = wrappedTopic(topic, m_surface->fontMetrics(), m_surface->width());
    const int height = m_surface->firstLineTop() + int(kLinesAboveTopic + lines.size()) * m_surface->lineHeight();
    if (height > m_surface->height())
        lines = wrappedTopic(topic, m_surface->fontMetrics(), m_surface->textWidth());

    // Only the button of the topic shown says so.
    for (QPushButton *button : m_buttons)
        button->setChecked(button->objectName() == topic.buttonName);
    m_surface->setReadingName(QStringLiteral("Help topic: %1").arg(topic.caption));
    m_surface->clear();
    for (int line = 0; line < kLinesAboveTopic; ++line)
        m_surface->drawEmptyLine();
    for (const QString &line : lines) {
        if (line.isEmpty())
            m_surface->drawEmptyLine();
        else
            m_surface->drawLine(line);
    }
    m_surface->announceShown();
}
