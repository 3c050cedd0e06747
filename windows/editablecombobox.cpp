#include "windows/editablecombobox.h"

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
