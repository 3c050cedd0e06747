#include "search/searchlists.h"

#include <QFile>
#include <QStringTokenizer>

#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>

#include "search/foldedtext.h"
#include "search/quickscan.h"
#include "search/wholelists.h"
#include "storage/descriptor.h"
#include "storage/itemreader.h"
#include "storage/listfile.h"
#include "storage/listlayout.h"
#include "storage/listregister.h"
#include "storage/regularfile.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

namespace {

const QString kNameHit = QStringLiteral("--");

// Stored texts are compared as bytes. A sought text that Windows-1252 cannot hold matches
// nothing, as an empty one does: both come out empty.
QByteArray soughtBytes(const QString &text)
{
    return tryEncodeText(text).value_or(QByteArray());
}

// sought is not empty. Comparing the first bytes inline spares most calls that the sizes alone
// let through, as texts of the same length are common. The commands match with matches in
// organizer/soughttext.h, where an empty text must match the name of a free slot.
bool isSought(StoredText text, QByteArrayView sought)
{
    return text.size() == sought.size() && text.front() == sought.front() &&
           std::memcmp(text.data(), sought.data(), std::size_t(sought.size())) == 0;
}

// Passes what a walk over a list gives on to a visitor, keeping a copy of it in into.
template <typename Visitor>
struct Recording
{
    Visitor &inner;
    WholeList *into;
    void colors(ColorValue windowColor, ColorValue labelColor)
    {
        into->windowColor = windowColor;
        into->labelColor = labelColor;
        inner.colors(windowColor, labelColor);
    }
    void slot(int index, const SlotTexts &slot)
    {
        into->slotTexts.push_back(slot);
        inner.slot(index, slot);
    }
};

// Walks the list in reader with visitor and, when the walk ends without damage, holds it for the
// searches to come (see search/wholelists.h).
template <typename Visitor>
void walkAndRemember(const QString &path, const WholeListLookup &lookup, ItemReader &reader, Visitor &visitor)
{
    if (!lookup.key) {
        walkListFile(reader, visitor);
        return;
    }
    WholeList list;
    list.slotTexts.reserve(kNameSlots);
    walkListFile(reader, Recording<Visitor>{visitor, &list});
    list.bytes = reader.takeBytes();
    rememberWholeList(path, *lookup.key, std::move(list));
}

// An empty name or alias is not looked for.
void searchOneList(const QDir &workingDir, int folderFd, StoredText entry, QByteArrayView name, QByteArrayView alias,
                   bool mayHold, const HitSink &onHit)
{
    const QString listName = decodeText(entry);
    const QString fileName = listFileName(ListName(listName)).text();
    const QString path = workingDir.filePath(fileName);
    const WholeListLookup lookup = mayHold ? lookUpWholeList(path) : WholeListLookup();
    // A slot's hits go out as far as it was read, also when the file fails further on.
    struct HitReporter
    {
        const QString &listName;
        QByteArrayView name;
        QByteArrayView alias;
        const HitSink &onHit;
        void colors(ColorValue, ColorValue) {}
        void slot(int, const SlotTexts &slot)
        {
            if (!slot.recordLineRead())
                return;
            if (!name.isEmpty() && isSought(slot.name(), name))
                onHit({listName, decodeText(slot.name()), kNameHit, true});
            // Held here, the sought alias stays in registers while the aliases are compared.
            const QByteArrayView sought = alias;
            if (sought.isEmpty())
                return;
            for (StoredText slotAlias : slot.aliases()) {
                if (isSought(slotAlias, sought))
                    onHit({listName, decodeText(slot.name()), decodeText(slotAlias)});
            }
        }
    };
    HitReporter reporter{listName, name, alias, onHit};
    if (lookup.held) {
        lookup.held->visit(reporter);
        return;
    }
    FileBuffer bytes =
        folderFd >= 0 ? readRegularFileThrough(folderFd, path, fileName) : readRegularFile(path, fileName);
    // A list to be held is walked, which keeps its texts; any other is checked and searched in one
    // pass where it can be, and walked where it cannot.
    thread_local QuickScan scan;
    if (!lookup.key && quickScanList(viewOf(bytes.view()), viewOf(name), viewOf(alias), widestScan(), scan)) {
        for (const int item : scan.hits) {
            const StoredText slotName = storedOf(quickScanName(viewOf(bytes.view()), scan, item / kSlotItems));
            if (item % kSlotItems == 0)
                onHit({listName, decodeText(slotName), kNameHit, true});
            else
                onHit({listName, decodeText(slotName), decodeText(alias)});
        }
        return;
    }
    ItemReader reader(std::move(bytes), fileName, kListFileItems);
    walkAndRemember(path, lookup, reader, reporter);
}

// A name, alias or detail compared as a matcher says, the sought texts prepared once.
class TextComparer
{
public:
    TextComparer(const SearchMatcher &matcher, const QString &name, const QString &alias)
        : m_matcher(matcher), m_name(name), m_alias(alias), m_foldedName(name), m_foldedAlias(alias),
          m_number(phoneDigits(name))
    {
    }

    // Whether a list file's bytes may hold a hit: a folded text found in no part of them is in
    // none of its texts. Not known without reading the items where a text holds a double quote
    // (doubled in the file), for a number (whose digits are spread over marks), or for a search
    // that does not fold.
    bool mayBeIn(QByteArrayView file) const
    {
        if (!m_matcher.fold || !m_number.digits.isEmpty() || m_name.contains(u'"') || m_alias.contains(u'"'))
            return true;
        return m_foldedName.isIn(file) || (m_alias != m_name && m_foldedAlias.isIn(file));
    }

    bool isName(StoredText stored) const { return matches(stored, m_name, m_foldedName, m_matcher.part); }
    bool isAlias(StoredText stored) const { return matches(stored, m_alias, m_foldedAlias, m_matcher.part); }
    bool isInDetail(int detail, StoredText stored) const
    {
        if (matches(stored, m_name, m_foldedName, true))
            return true;
        if (detail != kPhoneDetail || m_number.digits.isEmpty() || stored.isEmpty())
            return false;
        // A phone detail may hold several numbers, which never hold a comma or a semicolon.
        const QString numbers = decodeText(stored);
        for (QStringView number : QStringTokenizer(numbers, u',')) {
            for (QStringView one : QStringTokenizer(number, u';')) {
                // A number's kind, as import keeps it, follows in brackets: "044 555 01 03 (work)".
                const qsizetype kind = one.indexOf(QStringLiteral(" ("));
                if (phoneHolds(phoneDigits(kind > 0 ? one.first(kind) : one), m_number))
                    return true;
            }
        }
        return false;
    }

private:
    bool matches(StoredText stored, const QString &sought, const FoldedFinder &folded, bool part) const
    {
        if (m_matcher.fold)
            return part ? folded.isIn(stored) : folded.isWhole(stored);
        if (sought.isEmpty() || stored.isEmpty())
            return false;
        const QString text = decodeText(stored);
        const Qt::CaseSensitivity sensitivity = m_matcher.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return part ? text.contains(sought, sensitivity) : text.compare(sought, sensitivity) == 0;
    }

    const SearchMatcher &m_matcher;
    QString m_name;
    QString m_alias;
    FoldedFinder m_foldedName;
    FoldedFinder m_foldedAlias;
    PhoneDigits m_number;
};

void searchOneList(const QDir &workingDir, StoredText entry, const TextComparer &comparer, const QList<int> &details,
                   bool mayHold, const HitSink &onHit)
{
    const QString listName = decodeText(entry);
    const QString fileName = listFileName(ListName(listName)).text();
    const QString path = workingDir.filePath(fileName);
    const WholeListLookup lookup = mayHold ? lookUpWholeList(path) : WholeListLookup();
    struct HitReporter
    {
        const QString &listName;
        const TextComparer &comparer;
        const QList<int> &details;
        const HitSink &onHit;
        void colors(ColorValue, ColorValue) {}
        void slot(int index, const SlotTexts &slot) const
        {
            if (!slot.recordLineRead())
                return;
            // Decoded only for a slot that is hit.
            std::optional<SearchHit> slotHit;
            const auto report = [&](const QString &alias, bool onName, int detail) {
                if (!slotHit) {
                    slotHit = SearchHit{listName, decodeText(slot.name()), {}};
                    slotHit->slot = index + 1;
                    for (int d = 0; d < kDetailCount; ++d)
                        slotHit->details[std::size_t(d)] = decodeText(slot.detail(d));
                }
                slotHit->alias = alias;
                slotHit->onName = onName;
                slotHit->detail = detail;
                onHit(*slotHit);
            };
            if (comparer.isName(slot.name()))
                report(kNameHit, true, -1);
            for (StoredText slotAlias : slot.aliases()) {
                if (comparer.isAlias(slotAlias))
                    report(decodeText(slotAlias), false, -1);
            }
            for (int detail : details) {
                if (comparer.isInDetail(detail, slot.detail(detail)))
                    report({}, false, detail);
            }
        }
    };
    HitReporter reporter{listName, comparer, details, onHit};
    // A held list's bytes have their doubled quotes made single, which a sought text without a
    // quote finds as in the file (mayBeIn passes over no text holding a quote); a whole list
    // passed over or walked gives the same hits.
    if (lookup.held) {
        if (comparer.mayBeIn(lookup.held->bytes.view()))
            lookup.held->visit(reporter);
        return;
    }
    FileBuffer bytes = readRegularFile(path, fileName);
    if (!comparer.mayBeIn(bytes.view()))
        return;
    ItemReader reader(std::move(bytes), fileName, kListFileItems);
    walkAndRemember(path, lookup, reader, reporter);
}

// Runs search on every registered list, passing over those it cannot read.
template <typename Search>
QList<UnreadableList> searchEachList(const ListRegister &listRegister, const Search &search)
{
    QList<UnreadableList> unreadable;
    for (StoredText entry : listRegister.Entries) {
        if (entry.isEmpty())
            continue;
        if (const QString why = whyNotAListName(entry); !why.isEmpty()) {
            unreadable.append({decodeText(entry), why});
            continue;
        }
        try {
            search(entry);
        } catch (const StorageError &error) {
            const bool cutShort =
                error.kind() == StorageError::Kind::Damaged || error.kind() == StorageError::Kind::PastEnd;
            unreadable.append({decodeText(entry), error.message(), cutShort});
        }
    }
    return unreadable;
}

} // namespace

QList<UnreadableList> SearchLists(const QDir &workingDir, const QString &name, const QString &alias,
                                  const HitSink &onHit)
{
    const ListRegister listRegister = ReadRegister(workingDir);
    const QByteArray soughtName = soughtBytes(name);
    const QByteArray soughtAlias = soughtBytes(alias);
    const bool mayHold = beginSearch();
    // Where the folder cannot be opened, each list is opened by its path, which words the refusal.
    const Descriptor folder(
        ::open(QFile::encodeName(workingDir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return searchEachList(listRegister, [&](StoredText entry) {
        searchOneList(workingDir, folder.fd(), entry, soughtName, soughtAlias, mayHold, onHit);
    });
}

QList<UnreadableList> SearchLists(const QDir &workingDir, const QString &name, const QString &alias,
                                  const SearchMatcher &matcher, const HitSink &onHit)
{
    const ListRegister listRegister = ReadRegister(workingDir);
    const TextComparer comparer(matcher, name, alias);
    const bool mayHold = beginSearch();
    return searchEachList(listRegister, [&](StoredText entry) {
        searchOneList(workingDir, entry, comparer, matcher.details, mayHold, onHit);
    });
}
