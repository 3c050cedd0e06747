#include "sync/fingerprint.h"

#include <bit>
#include <cstring>
#include <string>

#include "contacts/nameslot.h"
#include "storage/windows1252.h"

namespace {

// A hash of this file's own: the same on every machine and in every version of Qt, so that a
// status stays valid, at a small part of the cost of a cryptographic one, of which nothing here
// needs the strength.
class Fingerprint
{
public:
    Fingerprint() { m_bytes.reserve(4096); }
    void add(QByteArrayView text)
    {
        m_bytes.append(text.data(), std::size_t(text.size()));
        m_bytes += '\x1e';
    }
    // An alias slot is 1 to 50: one byte.
    void addAlias(int slot, QByteArrayView text)
    {
        m_bytes += char(slot);
        add(text);
    }
    // Two lanes over the bytes, eight at a time, each word multiplied in and rotated (as murmur
    // and its kin do), then finished with the avalanche of splitmix64 and the length.
    QByteArray result() const
    {
        quint64 a = 0x9e3779b97f4a7c15ull;
        quint64 b = 0xc2b2ae3d27d4eb4full;
        std::size_t at = 0;
        const auto round = [&](quint64 word) {
            a = std::rotl(a ^ (word * 0x87c37b91114253d5ull), 31) * 0x4cf5ad432745937full;
            b = std::rotl(b ^ (word * 0x4cf5ad432745937full), 33) * 0x87c37b91114253d5ull + a;
        };
        for (; at + 8 <= m_bytes.size(); at += 8) {
            quint64 word;
            std::memcpy(&word, m_bytes.data() + at, 8);
            round(word);
        }
        quint64 last = 0;
        std::memcpy(&last, m_bytes.data() + at, m_bytes.size() - at);
        round(last ^ (quint64(m_bytes.size()) << 56));
        const quint64 parts[2] = {finish(a ^ m_bytes.size()), finish(b)};
        return QByteArray(reinterpret_cast<const char *>(parts), sizeof parts).toHex();
    }

private:
    static quint64 finish(quint64 z)
    {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    std::string m_bytes;
};

} // namespace

QByteArray fingerprintOf(const NameRecord &record)
{
    Fingerprint fingerprint;
    fingerprint.add(record.Name);
    for (StoredText NameRecord::*detail : NameRecord::kDetails)
        fingerprint.add(record.*detail);
    for (int a = 0; a < kAliasSlots; ++a) {
        if (!record.Aliases[std::size_t(a)].isEmpty())
            fingerprint.addAlias(a + 1, record.Aliases[std::size_t(a)]);
    }
    return fingerprint.result();
}

QByteArray fingerprintOf(const Contact &contact)
{
    Fingerprint fingerprint;
    const auto add = [&](const QString &text) {
        const std::optional<QByteArray> stored = tryEncodeText(text);
        fingerprint.add(stored ? QByteArrayView(*stored) : QByteArrayView());
        return stored.has_value();
    };
    bool storable = add(contact.name);
    for (const QString &detail : contact.details)
        storable = add(detail) && storable;
    for (const auto &alias : placedAliases(contact)) {
        const std::optional<QByteArray> stored = tryEncodeText(alias.second);
        storable = storable && stored && alias.first <= kAliasSlots;
        fingerprint.addAlias(alias.first, stored ? QByteArrayView(*stored) : QByteArrayView());
    }
    return storable ? fingerprint.result() : QByteArray("-");
}

QByteArray fingerprintOf(const ListFile &list)
{
    Fingerprint fingerprint;
    for (const NameRecord &record : list.Names)
        fingerprint.add(record.Name.isEmpty() ? QByteArray() : fingerprintOf(record));
    return fingerprint.result();
}
