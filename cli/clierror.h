#pragma once

#include <QString>

#include <exception>

// The one failure of the command-line companion: a wrong command line, or a file it cannot take,
// with a message that names the file and the line (and the contact and field) where it matters.
class CliError : public std::exception
{
public:
    explicit CliError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
