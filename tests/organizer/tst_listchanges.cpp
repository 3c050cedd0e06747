/*
 * Checks which changes changesBetween() reports for two lists or two registers, and in which
 * order. The lists are built, turned into file bytes and parsed again, so the comparison works on
 * what a stored file holds. The result and the expectation both become lines of text, one through
 * described() and the other through line(), so the two helpers must keep the same format.
 */
#include <QtTest>

#include "organizer/listchanges.h"
#include "storage/parsebytes.h"
#include "storage/windows1252.h"
#include "tests/common/listbuilder.h"

// The comparison of two versions of a list, or of the register, that the history tells.
class ListChangesTest : public QObject
{
    Q_OBJECT

private slots:
    void comparesTwoLists_data();
    void comparesTwoLists();
    void comparesTwoRegisters();
};

namespace {

// A change in one line: its kind's number, the slot, the name, and what else it holds.
QStringList described(const QList<VersionChange> &changes)
{
    QStringList lines;
    for (const VersionChange &change : changes) {
        // The name is put in last, so a percent sign and digit inside it is not taken for a
        // placeholder.
        QString line = QStringLiteral("%1 %2 %3").arg(int(change.kind)).arg(change.slot).arg(change.name);
        // The optional parts appear only when filled, and always in the order from, details,
        // alias. A rename of Ann to Anne in slot 2 ends in "2 Anne from Ann".
        if (!change.from.isEmpty())
            line += QStringLiteral(" from ") + change.from;
        if (!change.details.isEmpty())
            line += QStringLiteral(" details ") + change.details.join(QLatin1Char(','));
        if (!change.alias.isEmpty())
            line += QStringLiteral(" alias ") + change.alias;
        lines.append(line);
    }
    return lines;
}

// Builds an expected line. The optional parts come ready-made in more, so they need the same words
// that described() writes.
QString line(VersionChange::Kind kind, int slot, const QString &name, const QString &more = {})
{
    QString text = QStringLiteral("%1 %2 %3").arg(int(kind)).arg(slot).arg(name);
    return more.isEmpty() ? text : text + QLatin1Char(' ') + more;
}

// Each call gives a fresh list, so a row can alter one side without touching the other. The alias
// Bo stands twice on purpose, for the rows that count aliases.
ListBuilder friends()
{
    return ListBuilder()
        .name(2, QStringLiteral("Ann"))
        .details(2, {QStringLiteral("Annie"), {}, {}, QStringLiteral("555")})
        .alias(2, 1, QStringLiteral("Bo"))
        .alias(2, 3, QStringLiteral("Bo"))
        .name(5, QStringLiteral("Cy"));
}

} // namespace

void ListChangesTest::comparesTwoLists_data()
{
    using Kind = VersionChange::Kind;
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("changes");

    QTest::newRow("nothing") << friends().bytes() << friends().bytes() << QStringList{};
    // Colours belong to no slot, so their changes carry slot 0 and no name.
    QTest::newRow("colours first, then the slots")
        << friends().bytes() << friends().colors(255, 65280).name(7, QStringLiteral("Dee")).bytes()
        << QStringList{line(Kind::WindowColorChanged, 0, {}), line(Kind::LabelColorChanged, 0, {}),
                       line(Kind::Added, 7, QStringLiteral("Dee"))};
    // An empty name frees slot 5, and the change tells the name that was there.
    QTest::newRow("removed") << friends().bytes() << friends().name(5, {}).bytes()
                             << QStringList{line(Kind::Removed, 5, QStringLiteral("Cy"))};
    // Both changes go under the new name. The nickname is the same on both sides and is not
    // listed; the height is new and the phone number, 555 before, is gone.
    QTest::newRow("renamed, with its details")
        << friends().bytes()
        << friends()
               .name(2, QStringLiteral("Anne"))
               .details(2, {QStringLiteral("Annie"), QStringLiteral("170")})
               .bytes()
        << QStringList{line(Kind::Renamed, 2, QStringLiteral("Anne"), QStringLiteral("from Ann")),
                       line(Kind::DetailsChanged, 2, QStringLiteral("Anne"), QStringLiteral("details Height,Phone #"))};
    // Bo is reported as removed although alias slot 1 still holds it, so the number of equal
    // aliases counts. Additions come before removals.
    QTest::newRow("an alias twice, one of them removed, another added")
        << friends().bytes() << friends().alias(2, 3, {}).alias(2, 9, QStringLiteral("Nan")).bytes()
        << QStringList{line(Kind::AliasAdded, 2, QStringLiteral("Ann"), QStringLiteral("alias Nan")),
                       line(Kind::AliasRemoved, 2, QStringLiteral("Ann"), QStringLiteral("alias Bo"))};
    QTest::newRow("an alias moved to another alias slot is no change")
        << friends().bytes() << friends().alias(2, 3, {}).alias(2, 50, QStringLiteral("Bo")).bytes() << QStringList{};
    // Slots 1, 9 and 40 bear no name on either side. They make one change together, and its slot
    // field holds how many they are, 3, not a slot number.
    QTest::newRow("free slots' details, counted") << friends().bytes()
                                                  << friends()
                                                         .details(1, {QStringLiteral("x")})
                                                         .alias(9, 4, QStringLiteral("y"))
                                                         .details(40, {{}, {}, {}, "z"})
                                                         .bytes()
                                                  << QStringList{line(Kind::FreeSlotsChanged, 3, {})};
}

void ListChangesTest::comparesTwoLists()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QList<VersionChange> changes =
        changesBetween(parseListFile(before, QStringLiteral("before")), parseListFile(after, QStringLiteral("after")));
    QTEST(described(changes), "changes");
}

void ListChangesTest::comparesTwoRegisters()
{
    using Kind = VersionChange::Kind;
    ListRegister before;
    // Entries count from 0 and the reported slots from 1, so Entries[1] is told as 2 and
    // Entries[99] as 100.
    before.Entries[0] = before.holdBytes(encodeText(QStringLiteral("Friends")));
    before.Entries[1] = before.holdBytes(encodeText(QStringLiteral("Work")));
    ListRegister after;
    after.Entries[0] = after.holdBytes(encodeText(QStringLiteral("Friends")));
    after.Entries[1] = after.holdBytes(encodeText(QStringLiteral("Club")));
    after.Entries[99] = after.holdBytes(encodeText(QStringLiteral("Zoë")));
    // Friends is the same in both and gives no line. Another name in the same slot is told as one
    // list leaving and one arriving, in that order, where a name in a list would be told as
    // renamed.
    QCOMPARE(described(changesBetween(before, after)),
             (QStringList{line(Kind::Unregistered, 2, QStringLiteral("Work")),
                          line(Kind::Registered, 2, QStringLiteral("Club")),
                          line(Kind::Registered, 100, QStringLiteral("Zoë"))}));
}

QTEST_GUILESS_MAIN(ListChangesTest)
#include "tst_listchanges.moc"
