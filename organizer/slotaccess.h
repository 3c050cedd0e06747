#pragma once

#include <QByteArray>

#include <optional>

#include "organizer/mainwindowstate.h"

// Steps shared by the list commands, over one name slot.

// A text the user typed, as it would be stored; std::nullopt when it holds a character the files
// cannot, and then it equals no stored text.
using SoughtText = std::optional<QByteArray>;
SoughtText sought(const QString &text);

// Whether the stored text equals the sought one, exactly.
inline bool matches(StoredText stored, const SoughtText &sought)
{
    return sought && stored == QByteArrayView(*sought);
}

void showDetails(MainWindowState &state, const NameRecord &record);
void appendAliases(ComboBoxState &box, const NameRecord &record);
