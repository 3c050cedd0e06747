// libFuzzer target for what the sync reads from other programs: a card of a vdir and the sync
// status. A InputError is the right answer to bad input. A card that reads must take a change of
// everything a list holds and read back with exactly the list's texts and its own UID, and a
// status that reads must write back to bytes that read the same; anything else, a crash or a
// sanitizer report, is a finding and aborts.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "contacts/inputerror.h"
#include "contacts/nameslot.h"
#include "sync/syncstatus.h"
#include "vcard/cardpatch.h"

namespace {

const QString kShownName = QStringLiteral("fuzz input");
// The list the patched cards are written for.
const ListName kList(kShownName);

[[noreturn]] void finding(const char *what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

// Export names each line break that is not a line feed (X-QUORVANE-BREAKS), and a property kept
// keeps its own, so the texts come back exactly.
bool sameTexts(const Contact &read, const Contact &written)
{
    return read.name == written.name && read.details == written.details &&
           placedAliases(read) == placedAliases(written);
}

void checkPatch(const QByteArray &bytes)
{
    CardLines card;
    Contact before;
    try {
        card = readCardLines(bytes, kShownName);
        before = mappedContact(card, kShownName);
    } catch (const InputError &) {
        return;
    }
    // Every group changed: the name, each detail (one emptied), the aliases.
    Contact after = before;
    after.name += QStringLiteral(" 2");
    for (int i = 0; i < kDetailCount; ++i)
        after.details[std::size_t(i)] = i == 2 ? QString() : before.details[std::size_t(i)] + QStringLiteral(", x;y");
    after.aliases = {QStringLiteral("a,b"), before.name};
    after.aliasSlots = {1, 3};
    const QByteArray patched = patchCard(card, before, after, kList).bytes();
    try {
        const CardLines read = readCardLines(patched, kShownName);
        if (!sameTexts(mappedContact(read, kShownName), after))
            finding("a patched card does not read back with the list's texts");
        if (read.uid != card.uid)
            finding("a patched card lost its UID");
        // Unchanged texts leave the card as it was, but for its line ends.
        if (patchCard(read, after, after, kList).bytes() != read.bytes())
            finding("a patch that changes nothing changed the card");
    } catch (const InputError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        finding("a patched card cannot be read");
    }
}

void checkStatus(const QByteArray &bytes)
{
    SyncStatus status;
    try {
        status = parseSyncStatus(bytes, kShownName);
    } catch (const InputError &) {
        return;
    }
    const QByteArray written = syncStatusBytes(status);
    try {
        if (syncStatusBytes(parseSyncStatus(written, kShownName)) != written)
            finding("a status does not read back as it was written");
    } catch (const InputError &) {
        finding("a written status cannot be read");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkPatch(bytes);
    checkStatus(bytes);
    return 0;
}
