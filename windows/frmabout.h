#pragma once

#include <QWidget>

// The product's name, version and date, a credit line and the logo.
class frmAbout : public QWidget
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *parent = nullptr);
};
