#include "storage/storageerror.h"

StorageError::StorageError(Kind kind, QString message)
    : m_kind(kind), m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}
