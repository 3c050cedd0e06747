#pragma once

#include <QWidget>

class frmNotes : public QWidget
{
    Q_OBJECT

public:
    explicit frmNotes(QWidget *parent = nullptr);
};
