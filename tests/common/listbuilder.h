/*
 * Builds a list in memory by chained calls and gives it out as a structure, as bytes or as a file,
 * beside small helpers that read and write raw files. The setters share one ListFile, so a later
 * call for the same slot overwrites what an earlier one put there.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/windows1252.h"

// Builds list files for tests; slots and alias slots are numbered from 1, as the program counts them.
class ListBuilder
{
public:
    ListBuilder &name(int slot, const QString &name)
    {
        record(slot).Name = text(name);
        return *this;
    }
    ListBuilder &details(int slot, const QStringList &seven)
    {
        // All details are set each time: value(i) is empty past the end of seven, so a shorter
        // list clears the rest.
        for (int i = 0; i < kDetailCount; ++i)
            record(slot).*NameRecord::kDetails[i] = text(seven.value(i));
        return *this;
    }
    ListBuilder &alias(int slot, int aliasSlot, const QString &alias)
    {
        record(slot).Aliases[aliasSlot - 1] = text(alias);
        return *this;
    }
    ListBuilder &colors(ColorValue window, ColorValue label)
    {
        m_list.WindowColor = window;
        m_list.LabelColor = label;
        return *this;
    }
    const ListFile &list() const { return m_list; }
    QByteArray bytes() const { return listFileBytes(m_list); }
    void writeTo(const QDir &dir, const QString &fileName) const { WriteListFile(dir, ListFileName(fileName), m_list); }

private:
    // slot must lie in 1 to kNameSlots; slot 3 is index 2.
    NameRecord &record(int slot) { return m_list.Names[slot - 1]; }
    // The encoded bytes are a temporary, so the list that owns the record is given them to hold.
    StoredText text(const QString &text) { return m_list.holdBytes(encodeText(text)); }

    ListFile m_list = NewListFile();
};

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened looks the same as an empty one to the caller.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString text(StoredText text)
{
    return decodeText(text);
}

// The bytes of a register whose first entries are these, the rest free.
inline QByteArray registerOf(const QList<QByteArray> &entries)
{
    // Entries past kRegisterEntries are dropped, and a free one is written as a pair of quotes
    // with nothing between.
    QByteArray bytes;
    for (int i = 0; i < kRegisterEntries; ++i)
        bytes += '"' + entries.value(i) + "\"\r\n";
    return bytes;
}
