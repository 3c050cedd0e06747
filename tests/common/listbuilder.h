#pragma once

#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/windows1252.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

// Builds list files for tests; slots and alias slots are numbered from 1, as the program counts them.
class ListBuilder
{
public:
    ListBuilder &Name(int slot, const QString &name)
    {
        Record(slot).Name = Text(name);
        return *this;
    }
    ListBuilder &Details(int slot, const QStringList &seven)
    {
        for (int i = 0; i < kDetailCount; ++i)
            Record(slot).*NameRecord::Details[i] = Text(seven.value(i));
        return *this;
    }
    ListBuilder &Alias(int slot, int aliasSlot, const QString &alias)
    {
        Record(slot).Aliases[aliasSlot - 1] = Text(alias);
        return *this;
    }
    ListBuilder &Colors(ColorValue window, ColorValue label)
    {
        m_list.WindowColor = window;
        m_list.LabelColor = label;
        return *this;
    }
    const ListFile &list() const { return m_list; }
    QByteArray bytes() const { return ListFileBytes(m_list); }
    void WriteTo(const QDir &dir, const QString &fileName) const { WriteListFile(dir, fileName, m_list); }

private:
    NameRecord &Record(int slot) { return m_list.Names[slot - 1]; }
    StoredText Text(const QString &text) { return m_list.Keep(EncodeText(text)); }

    ListFile m_list = NewListFile();
};

inline QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString Text(StoredText text)
{
    return DecodeText(text);
}

// The bytes of a register whose first entries are these, the rest free.
inline QByteArray RegisterOf(const QList<QByteArray> &entries)
{
    QByteArray bytes;
    for (int i = 0; i < kRegisterEntries; ++i)
        bytes += '"' + entries.value(i) + "\"\r\n";
    return bytes;
}
