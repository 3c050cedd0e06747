#include "windows/frmsearch.h"

frmSearch::frmSearch(const QDir &workingDir, QWidget *parent) : QWidget(parent), m_workingDir(workingDir)
{
    setObjectName(QStringLiteral("frmSearch"));
}
