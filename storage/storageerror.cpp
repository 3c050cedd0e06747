/*
 * Carries a failure's kind beside its message, and supplies quoted names and errno texts for such
 * messages.
 */
#include "storage/storageerror.h"

#include <cstring>

StorageError::StorageError(Kind kind, QString message) : MessageError(std::move(message)), m_kind(kind) {}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
