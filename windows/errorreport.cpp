#include "windows/errorreport.h"

#include <QMessageBox>

void ReportError(QWidget *parent, const QString &message)
{
    QMessageBox::warning(parent, QStringLiteral("Quorvane"), message);
}
