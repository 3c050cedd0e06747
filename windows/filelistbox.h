#pragma once

#include <QDir>
#include <QListWidget>

// The names of the files of a folder that end in an extension (such as ".lst", in any case), listed
// once when the box is made.
// Only the user picks an entry, by mouse or by the Up and Down keys, and picked reports each pick:
// every click on an entry, the picked one included, and every arrow key that moves to another one.
// A click beside the entries, typing a name's first letters and the paging keys pick nothing. With
// the focus and no current entry to show it on (an empty box, or none picked yet), the box shows the
// focus around its inside.
class FileListBox : public QListWidget
{
    Q_OBJECT

public:
    FileListBox(const QDir &folder, const QString &extension, QWidget *parent = nullptr);

    // The picked entry's name, or an empty text before the first pick.
    QString pickedName() const;

    void keyboardSearch(const QString &search) override;

signals:
    void picked();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Set when a press moved the selection, which reports the pick by itself.
    bool m_selectionMoved = false;
};
