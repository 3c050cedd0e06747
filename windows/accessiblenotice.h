#pragma once

#include <QString>
#include <QWidget>

// A notice for assistive tools only: it takes no room, draws nothing and takes no input, and each
// announce shows it anew, which a screen reader speaks as a notification of its name and text.
class AccessibleNotice : public QWidget
{
    Q_OBJECT

public:
    explicit AccessibleNotice(QWidget *parent);

    void announce(const QString &name, const QString &text);
};
