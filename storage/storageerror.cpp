#include "storage/storageerror.h"

#include <cstring>

StorageError::StorageError(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
