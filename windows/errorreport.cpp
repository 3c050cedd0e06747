#include "windows/errorreport.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

// A line breaks only between words, so a word wider than this part of the screen (a list name of
// hundreds of letters) would make the box wider than the screen; such a word shows its start and
// its end.
constexpr int kWidestWordShare = 3;

QString withLongWordsElided(const QString &text, const QFontMetrics &metrics, int widest)
{
    QString shown;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        const QString word = text.mid(start, end - start);
        shown += metrics.horizontalAdvance(word) > widest ? metrics.elidedText(word, Qt::ElideMiddle, widest) : word;
        while (end < text.size() && text[end].isSpace())
            shown += text[end++];
        start = end;
    }
    return shown;
}

} // namespace

void reportError(QWidget *parent, const QString &message, const QString &details)
{
    // When the box closes the window manager activates a window of its choosing, for a box over a
    // secondary window often the main window behind it, where the next keys would go unseen. The
    // window that raised the box takes the keyboard back, with the focus where it was.
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    const QPointer<QWidget> focus = window ? window->focusWidget() : nullptr;

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorvane"), message, QMessageBox::Ok, parent);
    // What is cut from the message is kept whole in the details.
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    const QString shown =
        withLongWordsElided(message, QFontMetrics(box.font()), screen->availableGeometry().width() / kWidestWordShare);
    box.setText(shown);
    box.setDetailedText(shown == message    ? details
                        : details.isEmpty() ? message
                                            : message + QStringLiteral("\n\n") + details);
    box.exec();

    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    if (focus && focus->window() == window)
        focus->setFocus(Qt::ActiveWindowFocusReason);
}
