/*
 * Encodes a typed text for comparison, and shows one slot's details and aliases.
 */
#include "organizer/slotaccess.h"

#include "storage/windows1252.h"

SoughtText sought(const QString &text)
{
    // Text that cannot be stored gives an empty optional, which matches makes equal to nothing.
    return tryEncodeText(text);
}

void showDetails(MainWindowState &state, const NameRecord &record)
{
    for (int i = 0; i < kDetailCount; ++i)
        state.*MainWindowState::kDetailBoxes[i] = decodeText(record.*NameRecord::kDetails[i]);
}

void appendAliases(ComboBoxState &box, const NameRecord &record)
{
    for (StoredText alias : record.Aliases) {
        if (!alias.isEmpty())
            box.append(decodeText(alias));
    }
}
