#include "windows/frmhelp.h"

#include <QPushButton>

#include "windows/backcolor.h"
#include "windows/toolwindow.h"
#include "windows/twips.h"

namespace {

// The label and the buttons take the top of the window; every topic starts below them.
constexpr int kLinesAboveTopic = 4;

constexpr int kButtonLeft = 120;
constexpr int kButtonPitch = 1080;

} // namespace

frmHelp::frmHelp(QWidget *parent) : QWidget(parent), m_surface(new TextSurface(this))
{
    setUpToolWindow(this, QStringLiteral("frmHelp"), QStringLiteral("Help..."), twipRect(3270, 2325, 5655, 6060),
                    WindowBorder::Fixed);
    m_surface->setGeometry(rect());

    addLabel(this, QStringLiteral("Help Topics"), twipRect(120, 120, 5415, 255), toQColor(kButtonFaceColor));

    QWidget *previous = nullptr;
    int left = kButtonLeft;
    for (const HelpTopic &topic : helpTopics()) {
        auto *button = new QPushButton(topic.caption, this);
        button->setObjectName(topic.buttonName);
        button->setAccessibleName(topic.caption);
        button->setAutoDefault(false);
        button->setGeometry(twipRect(left, 360, 1095, 375));
        connect(button, &QPushButton::clicked, this, [this, &topic] { drawTopic(topic); });
        if (previous)
            setTabOrder(previous, button);
        else
            button->setFocus();
        previous = button;
        left += kButtonPitch;
    }
}

void frmHelp::drawTopic(const HelpTopic &topic)
{
    m_surface->clear();
    for (int line = 0; line < kLinesAboveTopic; ++line)
        m_surface->drawEmptyLine();
    for (const QString &line : topic.lines) {
        if (line.isEmpty())
            m_surface->drawEmptyLine();
        else
            m_surface->drawLine(line);
    }
}
