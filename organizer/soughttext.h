#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "storage/storedtext.h"

// A text the user typed, as it would be stored; std::nullopt when it holds a character the files
// cannot, and then it equals no stored text.
using SoughtText = std::optional<QByteArray>;
SoughtText sought(const QString &text);

// Whether the stored text equals the sought one, exactly. An empty sought text matches the empty
// name of a free slot, as the commands must. The search has a matcher of its own, isSought in
// search/searchlists.cpp: it never looks for an empty text, so it may compare the first bytes
// before the rest, which pays over every slot of every list.
inline bool matches(StoredText stored, const SoughtText &sought)
{
    return sought && stored == QByteArrayView(*sought);
}
