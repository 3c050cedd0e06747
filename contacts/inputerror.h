#pragma once

#include <QString>

#include "storage/messageerror.h"

// The failure of taking in what a person gives: a file or a text that cannot be read as contacts,
// or a command line that asks for what cannot be done, with a message that names the file and the
// line (and the contact and field) where it matters; and its kind, for code that must tell
// failures apart.
class InputError : public MessageError
{
public:
    enum class Kind
    {
        Refused,    // a wrong command line, or an input that is read but cannot be taken
        NotText,    // the bytes are not text in the encoding they are read in
        TooLarge,   // larger than any import could take
        ReadFailed, // the system reported an error while reading
        Malformed,  // the text is not in its format: a damaged quote, a missing column
    };

    InputError(Kind kind, QString message) : MessageError(std::move(message)), m_kind(kind) {}
    // A refusal, the failure that commands give.
    explicit InputError(QString message) : InputError(Kind::Refused, std::move(message)) {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
