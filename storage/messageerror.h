#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// What every failure of the program carries beside its kind: a message a person can act on, and
// the same in UTF-8 for what().
class MessageError : public std::exception
{
public:
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

protected:
    explicit MessageError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

private:
    QString m_message;
    QByteArray m_utf8;
};
