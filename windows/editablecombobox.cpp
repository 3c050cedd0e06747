#include "windows/editablecombobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include "windows/accessibility.h"
#include "windows/textbox.h"

EditableComboBox::EditableComboBox(QWidget *parent) : QComboBox(parent)
{
    provideAccessibleInterfaces();
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    holdAnyLength(lineEdit());
    // The box's own reaction to a finished edit is the pick of the item that equals the text.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
}

void EditableComboBox::showPopup()
{
    // The list is made when it first opens, not with the box (which would make every window
    // start slower); the keys that reach it once it has closed are watched from then on. Installed
    // again each time, it stays after the list's own filter, so that it sees the keys first.
    view()->installEventFilter(this);
    QComboBox::showPopup();
}

bool EditableComboBox::eventFilter(QObject *watched, QEvent *event)
{
    // The list picks on the shortcut check of Return as well as on the key itself.
    if (watched == view() && !view()->isVisible() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void EditableComboBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // Qt steps one item with these as with the arrows; only the arrows pick.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        event->accept();
        return;
    default:
        QComboBox::keyPressEvent(event);
    }
}

void EditableComboBox::wheelEvent(QWheelEvent *event)
{
    // A wheel step over the closed box is no pick: the pointer often only passes over it.
    event->ignore();
}
