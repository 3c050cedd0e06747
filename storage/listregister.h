#pragma once

#include <QDir>
#include <QString>

#include <array>

#include "storage/storedtext.h"

inline constexpr int kRegisterEntries = 100;
inline const QString kRegisterFileName = QStringLiteral("Lists.dat");

// The lists that Add List created, by bare name; an empty entry is free.
class ListRegister
{
public:
    std::array<StoredText, kRegisterEntries> Entries{};

    StoredText keep(QByteArray bytes) { return m_store.keep(std::move(bytes)); }
    void keep(FileBuffer bytes) { m_store.keep(std::move(bytes)); }

private:
    TextStore m_store;
};

// A missing Lists.dat reads as a register with every entry free; one that is there but short or
// damaged throws StorageError.
ListRegister ReadRegister(const QDir &workingDir);
void WriteRegister(const QDir &workingDir, const ListRegister &listRegister);

// Stores name in the first free entry, if any, and writes the register back in every case.
void RegisterList(const QDir &workingDir, StoredText name);

QByteArray registerBytes(const ListRegister &listRegister);
