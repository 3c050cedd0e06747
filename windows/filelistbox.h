#pragma once

#include <QDir>
#include <QListWidget>

// The names of the files of a folder that match a pattern, listed once when the box is made.
// Only the user picks an entry, by mouse or arrow keys; picked reports each pick.
class FileListBox : public QListWidget
{
    Q_OBJECT

public:
    FileListBox(const QDir &folder, const QString &pattern, QWidget *parent = nullptr);

    // The picked entry's name, or an empty text before the first pick.
    QString pickedName() const;

signals:
    void picked();

protected:
    void focusInEvent(QFocusEvent *event) override;
};
