#pragma once

#include <QObject>

// Swallows Return and Enter in the widgets it filters. An editable combo box takes Return on a
// text equal to one of its items as a pick of that item; in this program only a pick from the
// list counts, and Enter presses nothing.
class ReturnKeyBlocker : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
