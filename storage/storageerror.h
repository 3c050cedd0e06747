#pragma once

#include <QString>

#include <exception>

// The one failure of the storage layer: a message a person can act on, naming the file and, for a
// damaged file, where reading stopped.
class StorageError : public std::exception
{
public:
    explicit StorageError(QString message);

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
