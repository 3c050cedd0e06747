#include "windows/accessibility.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

#include "windows/editablecombobox.h"
#include "windows/textsurface.h"

namespace {

// The drawn lines as read-only text, a line of text a drawn line. Qt's own default finds the
// words and lines in it; the places of its characters follow the drawing and its scrolling.
class TextSurfaceAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TextSurfaceAccessible(TextSurface *surface) : QAccessibleWidget(surface, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return surface()->text();
        return QAccessibleWidget::text(kind);
    }

    // No part of the drawing can be selected.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}

    int cursorPosition() const override { return lineStart(surface()->firstShownLine()); }
    void setCursorPosition(int position) override { surface()->scrollToLine(lineAt(position)); }
    QString text(int startOffset, int endOffset) const override
    {
        return surface()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(surface()->textLength()); }

    QRect characterRect(int offset) const override
    {
        const qsizetype line = lineAt(offset);
        if (line >= surface()->lines().size())
            return {};
        const DrawnLine &drawn = surface()->lines().at(line);
        const QRect place = surface()->lineRect(line);
        const QFontMetrics metrics = surface()->fontMetrics();
        int column = offset - lineStart(line);
        for (const DrawnText &text : drawn) {
            if (column <= text.text.size()) {
                const int x = text.x + metrics.horizontalAdvance(text.text.left(column));
                const int width = column < text.text.size() ? metrics.horizontalAdvance(text.text.at(column))
                                                            : metrics.averageCharWidth();
                return QRect(surface()->mapToGlobal(QPoint(x, place.top())), QSize(width, place.height()));
            }
            column -= int(text.text.size()) + 1;
        }
        return QRect(surface()->mapToGlobal(place.topLeft()), QSize(0, place.height()));
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = surface()->mapFromGlobal(point);
        const QList<DrawnLine> &lines = surface()->lines();
        for (qsizetype line = 0; line < lines.size(); ++line) {
            if (!surface()->lineRect(line).contains(local))
                continue;
            const QFontMetrics metrics = surface()->fontMetrics();
            int offset = lineStart(line);
            for (const DrawnText &text : lines.at(line)) {
                for (qsizetype column = 0; column < text.text.size(); ++column) {
                    const int left = text.x + metrics.horizontalAdvance(text.text.left(column));
                    if (local.x() >= left && local.x() < left + metrics.horizontalAdvance(text.text.at(column)))
                        return offset + int(column);
                }
                offset += int(text.text.size()) + 1;
            }
            return -1;
        }
        return -1;
    }

    void scrollToSubstring(int startIndex, int) override { surface()->scrollToLine(lineAt(startIndex)); }
    // The whole text is one run without attributes. A run must hold the character it is asked
    // for: Orca joins the runs it is given, and one that ends where it starts leaves a character out.
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    TextSurface *surface() const { return static_cast<TextSurface *>(widget()); }

    int lineStart(qsizetype line) const
    {
        int offset = 0;
        const QList<DrawnLine> &lines = surface()->lines();
        for (qsizetype index = 0; index < std::min(line, lines.size()); ++index)
            offset += int(TextSurface::lineText(lines.at(index)).size()) + 1;
        return offset;
    }

    qsizetype lineAt(int offset) const
    {
        const QList<DrawnLine> &lines = surface()->lines();
        int start = 0;
        for (qsizetype index = 0; index < lines.size(); ++index) {
            start += int(TextSurface::lineText(lines.at(index)).size()) + 1;
            if (offset < start)
                return index;
        }
        return lines.size();
    }
};

// Qt's own combo box takes its text for its name on this desktop, so that "Name" and "Alias'"
// would be gone as soon as a name shows: this one keeps its name and gives its text as its value.
// Its two parts are those of Qt's: the list that opens, and the text field.
class EditableComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit EditableComboBoxAccessible(EditableComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 2; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1)
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child->object() == box()->view())
            return 0;
        if (child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *focusChild() const override { return child(1); }

    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString &action) override
    {
        if (action == QAccessibleActionInterface::showMenuAction() ||
            action == QAccessibleActionInterface::pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
        }
    }

private:
    EditableComboBox *box() const { return static_cast<EditableComboBox *>(widget()); }
};

// Qt tells a push button that can be checked as a check box; these are pressed as push buttons
// and only say whether what they stand for is the one shown.
class ShowingButtonAccessible : public QAccessibleWidget
{
public:
    explicit ShowingButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }

    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        auto *label = button()->property(kLabelledByProperty).value<QObject *>();
        if (label && (match & QAccessible::Label)) {
            QAccessibleInterface *labelInterface = QAccessible::queryAccessibleInterface(label);
            const bool known = std::any_of(related.begin(), related.end(),
                                           [labelInterface](const auto &pair) { return pair.first == labelInterface; });
            if (!known)
                related.append({labelInterface, QAccessible::Label});
        }
        return related;
    }

    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == QAccessibleActionInterface::pressAction())
            button()->click();
    }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A label is read as text as well as by its name, so that a reader can go through the lines of
// About and Notes as through other text; a label that shows a picture is a picture. Its buddy is
// the control it is the label for, as with Qt's own.
class LabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit LabelAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QAccessible::Role role() const override
    {
        return label()->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface && role() == QAccessible::StaticText)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto related = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->buddy())
            related.append({QAccessible::queryAccessibleInterface(label()->buddy()), QAccessible::Labelled});
        return related;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && label()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        return label()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(label()->text().size()); }

    // Where a one-line label draws the character, after its alignment; a label that breaks its
    // text over lines answers with its whole face.
    QRect characterRect(int offset) const override
    {
        const QRect face = label()->contentsRect();
        if (label()->wordWrap() || offset < 0 || offset >= characterCount())
            return QRect(label()->mapToGlobal(face.topLeft()), face.size());
        const QFontMetrics metrics = label()->fontMetrics();
        const QString text = label()->text();
        const QRect drawn = QStyle::alignedRect(label()->layoutDirection(), label()->alignment(),
                                                QSize(metrics.horizontalAdvance(text), metrics.height()), face);
        const int x = drawn.left() + metrics.horizontalAdvance(text.left(offset));
        return QRect(label()->mapToGlobal(QPoint(x, drawn.top())),
                     QSize(metrics.horizontalAdvance(text.at(offset)), drawn.height()));
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point))
                return offset;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }
};

// A frame drawn as a line is a separator; its shape is often set after it is made, so the role
// is read each time. Qt tells any other frame as a border.
class FrameAccessible : public QAccessibleWidget
{
public:
    explicit FrameAccessible(QFrame *frame) : QAccessibleWidget(frame, QAccessible::Border) {}

    QAccessible::Role role() const override
    {
        const QFrame::Shape shape = static_cast<QFrame *>(widget())->frameShape();
        return shape == QFrame::HLine || shape == QFrame::VLine ? QAccessible::Separator : QAccessible::Border;
    }
};

QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    // Qt asks for each class an object derives from in turn; only the object's own class is
    // answered here, so that a label is never taken for the frame it also is.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (className == QLatin1String("QLabel"))
        return new LabelAccessible(static_cast<QLabel *>(object));
    if (object->property(kToolWindowProperty).toBool())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Dialog);
    if (className == QLatin1String("AccessibleNotice"))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    if (className == QLatin1String("QFrame"))
        return new FrameAccessible(static_cast<QFrame *>(object));
    if (className == QLatin1String("TextSurface"))
        return new TextSurfaceAccessible(static_cast<TextSurface *>(object));
    if (className == QLatin1String("EditableComboBox"))
        return new EditableComboBoxAccessible(static_cast<EditableComboBox *>(object));
    if (className == QLatin1String("ShowingButton") || className == QLatin1String("SwatchButton"))
        return new ShowingButtonAccessible(static_cast<QAbstractButton *>(object));
    return nullptr;
}

} // namespace

void provideAccessibleInterfaces()
{
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}
