#pragma once

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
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

private:
    void search();

    QDir m_workingDir;
    TextSurface *m_surface;
    QLineEdit *m_name;
    QLineEdit *m_alias;
    QPushButton *m_search;
};
