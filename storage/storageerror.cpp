/*
 * Fixes the UTF-8 text at construction, so what() returns a pointer that lives as long as the
 * exception.
 */
#include "storage/storageerror.h"

#include <cstring>

StorageError::StorageError(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
