#pragma once

#include <QWidget>

// The known problems of this version and where to report more.
class frmNotes : public QWidget
{
    Q_OBJECT

public:
    explicit frmNotes(QWidget *parent = nullptr);
};
