#pragma once

#include <QByteArrayView>
#include <QString>

#include "storage/listfile.h"
#include "storage/listregister.h"

// Read bytes already in memory as ReadListFile and ReadRegister read a file, for the two callers
// that have no file of their own for the bytes: the fuzz target (fuzz/storagefuzzer.cpp), which
// reaches the same code without a file for every input, and the companion's history, which reads
// kept versions. shownName names the bytes in messages.
ListFile parseListFile(QByteArrayView bytes, const QString &shownName);
ListRegister parseRegister(QByteArrayView bytes, const QString &shownName);
