#pragma once

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QWidget>

#include "windows/textsurface.h"

// Looks through every registered list for a name, an alias or both, and draws one line per hit.
class frmSearch : public QWidget
{
    Q_OBJECT

public:
    explicit frmSearch(const QDir &workingDir, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void search();
    void fitToClientArea();
    void fitScrollBar();

    QDir m_workingDir;
    TextSurface *m_surface;
    QLineEdit *m_name;
    QLineEdit *m_alias;
    QPushButton *m_search;
    QScrollBar *m_scrollBar;
};
