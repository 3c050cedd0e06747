#include "windows/errorreport.h"

#include <QMessageBox>

void reportError(QWidget *parent, const QString &message, const QString &details)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quorvane"), message, QMessageBox::Ok, parent);
    box.setDetailedText(details);
    box.exec();
}
