#include "windows/frmnotes.h"

frmNotes::frmNotes(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmNotes"));
}
