#pragma once

#include <QDir>
#include <QString>

#include <array>

#include "storage/colorvalue.h"
#include "storage/storedtext.h"

inline constexpr int kNameSlots = 50;
inline constexpr int kAliasSlots = 50;
inline constexpr int kDetailCount = 7;
// The colour line, then for every name slot its record line of eight texts and its aliases.
inline constexpr int kListFileItems = 2 + kNameSlots * (8 + kAliasSlots);

// One name slot; an empty Name marks a free slot, an empty alias a free alias slot.
struct NameRecord
{
    StoredText Name;
    StoredText Nickname;
    StoredText Height;
    StoredText Weight;
    StoredText Phone;
    StoredText Email;
    StoredText Description;
    StoredText Location;
    std::array<StoredText, kAliasSlots> Aliases{};

    // The seven details in the order in which they are stored and copied to the detail boxes.
    static constexpr std::array<StoredText NameRecord::*, kDetailCount> Details = {
        &NameRecord::Nickname, &NameRecord::Height,      &NameRecord::Weight,   &NameRecord::Phone,
        &NameRecord::Email,    &NameRecord::Description, &NameRecord::Location,
    };
};

// A whole list: both colours and all fifty name slots, every slot always present.
class ListFile
{
public:
    ColorValue WindowColor = kPlainWhite;
    ColorValue LabelColor = kButtonFaceColor;
    std::array<NameRecord, kNameSlots> Names{};

    // Makes bytes part of this list, for a text to be stored in one of its slots.
    StoredText keep(QByteArray bytes) { return m_store.keep(std::move(bytes)); }

private:
    TextStore m_store;
};

// fileName is taken relative to workingDir and names the file in messages.
ListFile ReadListFile(const QDir &workingDir, const QString &fileName);
// The same from bytes already in memory; shownName names them in messages.
ListFile parseListFile(QByteArray bytes, const QString &shownName);
void WriteListFile(const QDir &workingDir, const QString &fileName, const ListFile &list);
ListFile NewListFile();

// The exact bytes that WriteListFile stores.
QByteArray listFileBytes(const ListFile &list);
