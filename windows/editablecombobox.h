#pragma once

#include <QComboBox>

// An editable combo box whose current item changes only when the user picks one from its list,
// by mouse or by the Up and Down keys; activated reports exactly these picks. Qt on its own also
// takes the typed text for a pick of the item it equals when the box loses the focus or gets
// Return, and steps through the items under the mouse wheel: here those change nothing, so that
// leaving the box never replaces what was typed elsewhere. Nor does a Return or Enter that reaches
// the list once it has closed: Qt's bridge to a screen reader sends each key on again after the
// reader has let it pass, and the list would take that Return for a second pick.
class EditableComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit EditableComboBox(QWidget *parent = nullptr);

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
