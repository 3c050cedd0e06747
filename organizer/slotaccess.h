#pragma once

#include "organizer/mainwindowstate.h"

#include <QByteArray>

#include <optional>

// Steps shared by the list commands, over one name slot.

// A text the user typed, as it would be stored; std::nullopt when it holds a character the files
// cannot, and then it equals no stored text.
using SoughtText = std::optional<QByteArray>;
SoughtText Sought(const QString &text);

// Whether the stored text equals the sought one, exactly.
inline bool Matches(StoredText stored, const SoughtText &sought)
{
    return sought && stored == QByteArrayView(*sought);
}

void ShowDetails(MainWindowState &state, const NameRecord &record);
void AppendAliases(ComboBoxState &box, const NameRecord &record);
