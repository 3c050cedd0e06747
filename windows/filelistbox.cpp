#include "windows/filelistbox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "windows/focusframe.h"

FileListBox::FileListBox(const QDir &folder, const QString &extension, QWidget *parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Files only, hidden ones left out, sorted by name as the file system spells it. The ending is
    // compared here rather than given to QDir as a pattern "*.lst", which it would match the same
    // way, in any case, but through a regular expression: compiling one at start costs the program
    // half a megabyte of memory.
    QStringList names = folder.entryList(QDir::Files, QDir::Name);
    names.removeIf([&extension](const QString &name) { return !name.endsWith(extension, Qt::CaseInsensitive); });
    addItems(names);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedItems().isEmpty())
            return;
        m_selectionMoved = true;
        emit picked();
    });
}

QString FileListBox::pickedName() const
{
    const QList<QListWidgetItem *> items = selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
}

void FileListBox::focusInEvent(QFocusEvent *event)
{
    QListWidget::focusInEvent(event);
    // Qt makes the first entry current on focus; before the first pick the first Down should pick
    // that entry rather than step over it.
    if (selectedItems().isEmpty())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void FileListBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        event->accept();
        return;
    default:
        QListWidget::keyPressEvent(event);
    }
}

QItemSelectionModel::SelectionFlags FileListBox::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // A click beside the entries, and Ctrl with a click or the space bar, would take the pick away
    // from the picked entry and leave none picked; here the entry stays picked (and a click on it
    // picks it again, as a plain one does).
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    if (command & QItemSelectionModel::Deselect)
        command = QItemSelectionModel::ClearAndSelect;
    return command;
}

// A click on the entry that is picked already moves no selection, so Qt reports nothing; the user
// still picked it, and what was typed into the list text since then must give way to it. The
// second press of a double-click on the same entry stays the double-click's, which picks nothing.
void FileListBox::mousePressEvent(QMouseEvent *event)
{
    m_selectionMoved = false;
    QListWidget::mousePressEvent(event);
    const QListWidgetItem *clicked = itemAt(event->position().toPoint());
    if (!m_selectionMoved && clicked && clicked->isSelected())
        emit picked();
}

void FileListBox::keyboardSearch(const QString &) {}

void FileListBox::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (currentIndex().isValid())
        return;
    QPainter painter(viewport());
    drawFocusFrame(painter, this, viewport()->rect().adjusted(1, 1, -1, -1),
                   viewport()->palette().color(QPalette::Base));
}
