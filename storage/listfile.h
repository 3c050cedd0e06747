#pragma once

#include <QDir>
#include <QString>

#include <array>

#include "storage/colorvalue.h"
#include "storage/details.h"
#include "storage/fileidentity.h"
#include "storage/listname.h"
#include "storage/listshape.h"
#include "storage/storedtext.h"

// One name slot; an empty Name marks a free slot, an empty alias a free alias slot.
struct NameRecord
{
#define QUORVANE_DETAIL_FIELD(field, caption) StoredText field;
    StoredText Name;
    QUORVANE_DETAILS(QUORVANE_DETAIL_FIELD)
    std::array<StoredText, kAliasSlots> Aliases{};
#undef QUORVANE_DETAIL_FIELD

    // The details in the order of the table, in which they are stored and copied to the boxes.
#define QUORVANE_DETAIL_MEMBER(field, caption) &NameRecord::field,
    static constexpr std::array<StoredText NameRecord::*, kDetailCount> kDetails = {
        QUORVANE_DETAILS(QUORVANE_DETAIL_MEMBER)};
#undef QUORVANE_DETAIL_MEMBER

    // The same texts, byte for byte, as the list file stores them.
    bool operator==(const NameRecord &) const = default;
};

// A whole list: both colours and all fifty name slots, every slot always present.
class ListFile
{
public:
    ColorValue WindowColor = kPlainWhite;
    ColorValue LabelColor = kButtonFaceColor;
    std::array<NameRecord, kNameSlots> Names{};

    // Makes bytes part of this list, for a text to be stored in one of its slots.
    StoredText holdBytes(QByteArray bytes) { return m_store.holdBytes(std::move(bytes)); }
    void holdBytes(FileBuffer bytes) { m_store.holdBytes(std::move(bytes)); }

    // The file ReadListFile read this list from; WriteListFile replaces only that file.
    const FileIdentity &readFrom() const { return m_readFrom; }
    void setReadFrom(const FileIdentity &file) { m_readFrom = file; }

private:
    TextStore m_store;
    FileIdentity m_readFrom;
};

// fileName is taken relative to workingDir and names the file in messages.
ListFile ReadListFile(const QDir &workingDir, const ListFileName &fileName);
// Keeps the version it replaces in the folder's history (storage/filehistory.h), and refuses, writing
// nothing, when the list was read from a file that no longer stands under fileName.
void WriteListFile(const QDir &workingDir, const ListFileName &fileName, const ListFile &list);
ListFile NewListFile();

// The exact bytes that WriteListFile stores.
QByteArray listFileBytes(const ListFile &list);
