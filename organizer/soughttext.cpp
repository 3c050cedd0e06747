/*
 * Encodes typed text once, ready for byte comparison with stored texts.
 */
#include "organizer/soughttext.h"

#include "storage/windows1252.h"

SoughtText sought(const QString &text)
{
    return tryEncodeText(text);
}
