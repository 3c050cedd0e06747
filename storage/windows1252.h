#pragma once

#include <QString>

#include <optional>

#include "storage/storedtext.h"

// Files hold one byte a character in Windows-1252, as the WHATWG index defines it; its five
// unassigned bytes stand for the control characters of the same value.
QString decodeText(StoredText bytes);

// Throws StorageError naming the first character that Windows-1252 cannot hold, with its code, and
// box, when given: the caption of the box the text was typed in.
QByteArray encodeText(QStringView text, QStringView box = {});

// For texts that are only compared: one that cannot be encoded equals no stored text.
std::optional<QByteArray> tryEncodeText(QStringView text);

// Whether stored is what encodeText makes of text, told without making those bytes: a name compared
// with every slot may be as long as a list file.
bool storesText(StoredText stored, QStringView text);
