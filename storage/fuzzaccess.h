#pragma once

#include <QByteArrayView>
#include <QString>

#include "storage/listfile.h"
#include "storage/listregister.h"

// Only the fuzz target (fuzz/storagefuzzer.cpp) uses these: they read bytes already in memory, as
// ReadListFile and ReadRegister read a file, so that the fuzzer reaches the same code without a
// file for every input. shownName names the bytes in messages.
ListFile parseListFile(QByteArrayView bytes, const QString &shownName);
ListRegister parseRegister(QByteArrayView bytes, const QString &shownName);
