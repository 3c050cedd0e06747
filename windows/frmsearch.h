#pragma once

#include <QDir>
#include <QWidget>

class frmSearch : public QWidget
{
    Q_OBJECT

public:
    explicit frmSearch(const QDir &workingDir, QWidget *parent = nullptr);

private:
    QDir m_workingDir;
};
