#include "organizer/slotaccess.h"

#include "storage/windows1252.h"

SoughtText Sought(const QString &text)
{
    return TryEncodeText(text);
}

void ShowDetails(MainWindowState &state, const NameRecord &record)
{
    for (int i = 0; i < kDetailCount; ++i)
        state.*MainWindowState::DetailBoxes[i] = DecodeText(record.*NameRecord::Details[i]);
}

void AppendAliases(ComboBoxState &box, const NameRecord &record)
{
    for (StoredText alias : record.Aliases) {
        if (!alias.isEmpty())
            box.Append(DecodeText(alias));
    }
}
