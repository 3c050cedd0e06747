#include <QtTest>

#include <optional>

#include "search/quickscan.h"
#include "storage/itemreader.h"
#include "storage/listlayout.h"
#include "storage/storageerror.h"
#include "tests/common/listbuilder.h"

// The one pass that checks and searches a list must accept only what the walk reads whole, and
// find there what the walk finds; its SSE2 and AVX2 forms must agree on every input.
class QuickScanTest : public QObject
{
    Q_OBJECT

private slots:
    void acceptsWhatTheWalkReadsWhole_data();
    void acceptsWhatTheWalkReadsWhole();
    void findsWhatTheWalkFinds_data();
    void findsWhatTheWalkFinds();
    void damageIsNeverTaken();
};

namespace {

const QByteArray kName = "Ann";
const QByteArray kAlias = "Red";

// What the walk finds: the items hit, as the search compares them, each slot's name, and whether
// the file was read whole.
struct Walked
{
    QList<int> hits;
    QList<QByteArray> names;
    bool whole = false;
};

// An empty name or alias is not looked for, as in the search.
Walked walk(const QByteArray &bytes, const QByteArray &name, const QByteArray &alias)
{
    struct Collector
    {
        Walked &walked;
        const QByteArray &name;
        const QByteArray &alias;
        void colors(ColorValue, ColorValue) {}
        void slot(int index, const SlotTexts &slot)
        {
            if (!slot.recordLineRead())
                return;
            walked.names << slot.name().toByteArray();
            if (!name.isEmpty() && slot.name() == name)
                walked.hits << index * kSlotItems;
            int slotAlias = kRecordLineItems;
            for (StoredText text : slot.aliases()) {
                if (!alias.isEmpty() && text == alias)
                    walked.hits << index * kSlotItems + slotAlias;
                ++slotAlias;
            }
        }
    };
    Walked walked;
    try {
        ItemReader reader(bytes, QStringLiteral("t.lst"), kListFileItems);
        walkListFile(reader, Collector{walked, name, alias});
        walked.whole = true;
    } catch (const StorageError &) {
    }
    return walked;
}

QList<ScanWidth> widths()
{
    QList<ScanWidth> widths{ScanWidth::Sse2};
    if (widestScan() == ScanWidth::Avx2)
        widths << ScanWidth::Avx2;
    return widths;
}

enum class Verdict
{
    Taken,
    LeftToTheWalk,
    Wrong
};

// Checks the pass in every width against the walk.
Verdict verdictOn(const QByteArray &bytes, const QByteArray &name = kName, const QByteArray &alias = kAlias)
{
    const Walked walked = walk(bytes, name, alias);
    const FileBuffer padded = FileBuffer::copyOf(bytes);
    std::optional<bool> accepted;
    for (ScanWidth width : widths()) {
        QuickScan scan;
        const bool took = quickScanList(viewOf(padded.view()), viewOf(name), viewOf(alias), width, scan);
        if (accepted && *accepted != took) {
            qWarning("the widths disagree on whether to take the file");
            return Verdict::Wrong;
        }
        accepted = took;
        if (!took)
            continue;
        if (!walked.whole) {
            qWarning("taken, but the walk finds it damaged");
            return Verdict::Wrong;
        }
        const QList<int> hits(scan.hits.begin(), scan.hits.end());
        if (hits != walked.hits) {
            qWarning("other hits");
            return Verdict::Wrong;
        }
        for (int slot = 0; slot < kNameSlots; ++slot) {
            if (storedOf(quickScanName(viewOf(padded.view()), scan, slot)) != walked.names.value(slot)) {
                qWarning("another name in slot %d", slot + 1);
                return Verdict::Wrong;
            }
        }
    }
    return accepted.value_or(false) ? Verdict::Taken : Verdict::LeftToTheWalk;
}

// Texts that are the sought ones, begin as they do, or are one of their first bytes.
ListBuilder fullList()
{
    ListBuilder list;
    const QString words[] = {QStringLiteral("Ann"), QStringLiteral("Red"), QStringLiteral("Anne"),
                             QStringLiteral("Rex"), QStringLiteral("An"),  QString(),
                             QStringLiteral("A"),   QStringLiteral("R")};
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        list.name(slot, words[slot % 8]);
        for (int alias = 1; alias <= kAliasSlots; alias += 1 + slot % 3)
            list.alias(slot, alias, words[(slot + alias) % 8]);
    }
    list.details(3, {QStringLiteral("Ann"), QStringLiteral("Red"), QStringLiteral("a,b\r\nc")});
    return list;
}

} // namespace

void QuickScanTest::acceptsWhatTheWalkReadsWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray full = fullList().bytes();
    QTest::newRow("a list of many hits") << full;
    QTest::newRow("an empty list") << ListBuilder().bytes();
    QTest::newRow("colours of nine digits, one negative")
        << ListBuilder().colors(-123456789, 987654321).name(1, QStringLiteral("Ann")).bytes();
    QTest::newRow("bytes after the last item") << full + "\"Ann\",junk";
    QTest::newRow("the last item ends with a comma") << full.left(full.size() - 2) + ",";
    ListBuilder longTexts = fullList();
    for (int slot = 1; slot < kNameSlots; slot += 7)
        longTexts.alias(slot, 50, QString(qsizetype(slot) * 3, QLatin1Char('x')))
            .name(slot + 1, QString(60 + slot, u'y'));
    longTexts.alias(9, 9, QStringLiteral("Red"));
    QTest::newRow("texts across blocks") << longTexts.bytes();
    // The pass steps whole blocks of 64 bytes and then the rest: a name one byte longer each time
    // ends the file at every place of its last block, and on a block's end.
    for (int length = 1; length <= 64; ++length) {
        QTest::addRow("the last block holding %d bytes", (length + int(full.size())) % 64)
            << fullList().name(kNameSlots, QString(length, u'z')).bytes();
    }
}

void QuickScanTest::acceptsWhatTheWalkReadsWhole()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(walk(bytes, kName, kAlias).whole);
    QCOMPARE(verdictOn(bytes), Verdict::Taken);
}

// The pass lets through the places where a quote is followed by a sought text's first two bytes
// (its first and the closing quote, for a text of one byte), with the other text's standing in
// for an empty one; each place is then compared whole.
void QuickScanTest::findsWhatTheWalkFinds_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("alias");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray full = fullList().bytes();
    QTest::newRow("texts of one byte") << QByteArray("A") << QByteArray("R") << full;
    QTest::newRow("texts of two bytes") << QByteArray("An") << QByteArray("Re") << full;
    QTest::newRow("a name of one byte, an alias of three") << QByteArray("A") << QByteArray("Rex") << full;
    QTest::newRow("the same text for both") << QByteArray("Ann") << QByteArray("Ann") << full;
    QTest::newRow("no name") << QByteArray() << QByteArray("Red") << full;
    QTest::newRow("no alias") << QByteArray("Anne") << QByteArray() << full;
    // A first name one byte longer each time moves every hit after it through every place of a
    // block, and past each block's end.
    for (int length = 1; length <= 64; ++length) {
        QTest::addRow("every hit moved on by %d bytes", length)
            << kName << kAlias << fullList().name(1, QString(length, u'z')).bytes();
    }
}

void QuickScanTest::findsWhatTheWalkFinds()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, alias);
    QFETCH(QByteArray, bytes);
    const Walked walked = walk(bytes, name, alias);
    QVERIFY(walked.whole);
    QVERIFY(!walked.hits.isEmpty());
    QCOMPARE(verdictOn(bytes, name, alias), Verdict::Taken);
}

// Every byte changed, removed or doubled, and the file cut at every place: what the pass takes
// the walk must read whole, with the same hits; what the walk refuses the pass leaves to it.
void QuickScanTest::damageIsNeverTaken()
{
    const QByteArray full = fullList().bytes();
    int taken = 0;
    int left = 0;
    const auto check = [&](const QByteArray &bytes, const char *what, qsizetype at) {
        const Verdict verdict = verdictOn(bytes);
        taken += verdict == Verdict::Taken;
        left += verdict == Verdict::LeftToTheWalk;
        if (verdict == Verdict::Wrong)
            QFAIL(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(what)).arg(at)));
    };
    // Every place near both ends, every seventh between.
    for (qsizetype at = 0; at < full.size(); at += at < 600 || at > full.size() - 600 ? 1 : 7) {
        check(full.left(at), "cut", at);
        for (char byte : {'"', ',', '\r', '\n', 'x', '-', '7'}) {
            QByteArray changed = full;
            changed[at] = byte;
            check(changed, "changed", at);
        }
        check(QByteArray(full).remove(at, 1), "removed", at);
        check(QByteArray(full).insert(at, full[at]), "doubled", at);
        if (QTest::currentTestFailed())
            return;
    }
    // Neither the check nor the walk is idle on these inputs.
    QCOMPARE_GT(taken, 0);
    QCOMPARE_GT(left, 1000);
}

QTEST_GUILESS_MAIN(QuickScanTest)
#include "tst_quickscan.moc"
