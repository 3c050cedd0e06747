#pragma once

#include "storage/storageerror.h"

#include <QString>

// The message of the StorageError that command throws, or "(no error)" when it succeeds.
template <typename Command>
QString ErrorOf(Command &&command)
{
    try {
        command();
    } catch (const StorageError &error) {
        return error.message();
    }
    return QStringLiteral("(no error)");
}
