#pragma once

#include <QComboBox>

// An editable combo box whose current item changes only when the user picks one from its list,
// by mouse or by the Up and Down keys; activated reports exactly these picks. Qt on its own also
// takes the typed text for a pick of the item it equals when the box loses the focus or gets
// Return, and steps through the items under the mouse wheel: here those change nothing, so that
// leaving the box never replaces what was typed elsewhere.
class EditableComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit EditableComboBox(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
};
