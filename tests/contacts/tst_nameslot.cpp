/*
 * Tests placeContact, which writes a contact into a given slot of a list, and contactsOf, which
 * reads the named slots back as contacts. Each row of placesAContact_data sets up a list, a
 * contact and the placing options, and states what the slot holds afterwards and what the
 * placement reports. The helpers turn aliases and refusals into short texts, so that a row can
 * state them as plain strings. The last test joins the two directions: a contact read from one
 * list is placed into another and must come out the same.
 */
#include <QtTest>

#include "contacts/nameslot.h"
#include "storage/windows1252.h"

// The one way between a contact and a name slot, at its own API: where the name, the details and
// the aliases go, what is named apart, stored with close letters or refused, and the slot read
// back as a contact.
class NameSlotTest : public QObject
{
    Q_OBJECT

private slots:
    void placesAContact_data();
    void placesAContact();
    void readsTheSlotsBack();
};

namespace {

// A slot number, counted from 1, so the record is list.Names[6]. It lies beyond the names that the
// rows put into the first slots, which would otherwise overwrite the target.
constexpr int kTarget = 7;

QStringList numbered(const QString &stem, int count)
{
    QStringList texts;
    for (int n = 1; n <= count; ++n)
        texts.append(stem + QString::number(n));
    return texts;
}

// The same texts, each as numbered() would make it, in the alias slot of its number: "1=a1".
QStringList inTheirSlots(const QString &stem, int count)
{
    QStringList texts;
    for (int n = 1; n <= count; ++n)
        texts.append(QString::number(n) + QLatin1Char('=') + stem + QString::number(n));
    return texts;
}

// The slot's aliases that are not empty, each as "ALIAS SLOT=TEXT".
QStringList aliasesIn(const NameRecord &record)
{
    QStringList aliases;
    // Empty slots are passed over but still counted, so aliases in slots 4 and 9 read "4=x" and
    // "9=y". A gap thus shows in the comparison.
    for (int at = 1; at <= kAliasSlots; ++at) {
        const StoredText alias = record.Aliases[std::size_t(at - 1)];
        if (!alias.isEmpty())
            aliases.append(QStringLiteral("%1=%2").arg(at).arg(decodeText(alias)));
    }
    return aliases;
}

QString refusalText(const std::optional<PlacingRefusal> &refusal)
{
    // No refusal gives the empty text, which is what the rows of a successful placing expect.
    if (!refusal)
        return {};
    // Indexed by the value of PlacingRefusal::Kind, so the texts must keep the order of its
    // enumerators; a kind added in the middle would shift the names after it.
    static const QStringList kinds{"no name", "not storable", "too many aliases", "too few alias slots"};
    QString text = QStringLiteral("%1 at %2").arg(kinds[int(refusal->kind)]).arg(refusal->origin.line);
    if (!refusal->origin.field.isEmpty())
        text += QLatin1Char(' ') + refusal->origin.field;
    // This kind is told by its count of free slots in place of its message, as in "too few alias
    // slots at 102 NICKNAME, 2 free".
    if (refusal->kind == PlacingRefusal::Kind::TooFewAliasSlots)
        text += QStringLiteral(", %1 free").arg(refusal->freeAliasSlots);
    // StorageError's own words are its tests'.
    else if (refusal->kind != PlacingRefusal::Kind::NotStorable)
        text += QStringLiteral(": ") + refusal->message;
    return text;
}

} // namespace

void NameSlotTest::placesAContact_data()
{
    // The list: names in slots 1, 2, ...; the target slot's phone and aliases before.
    QTest::addColumn<QStringList>("otherNames");
    QTest::addColumn<QString>("heldPhone");
    QTest::addColumn<QStringList>("heldAliases");
    // The contact, each alias on line 100 + its index.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QStringList>("aliases");
    QTest::addColumn<QList<int>>("aliasSlots");
    // AliasPlacing::AfterHeld rather than Replace; replace; keepHeldClose; nameApart.
    QTest::addColumn<bool>("afterHeld");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("keepHeldClose");
    QTest::addColumn<bool>("apart");
    // What the slot holds after, the refusal, the texts stored with close letters (each as
    // "FIELD=TEXT") and the name before it was named apart.
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedPhone");
    QTest::addColumn<QStringList>("storedAliases");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("replaced");
    QTest::addColumn<QString>("apartFrom");

    const QStringList none;
    const QList<int> noSlots;
    const QString ann = QStringLiteral("Ann Smith");

    // The four flags of a row stand in the order of their columns: afterHeld, replace,
    // keepHeldClose, apart.
    QTest::newRow("name, phone and aliases into a free slot")
        << none << "" << none << ann << "555 1234" << QStringList{"Annie", "A."} << noSlots << false << false << false
        << false << ann << "555 1234" << QStringList{"1=Annie", "2=A."} << "" << none << "";
    // The old phone and alias must still be there: a refusal leaves no half-written slot. The same
    // holds for the refused rows below.
    QTest::newRow("a contact with no name is refused, the slot left as it was")
        << none << "999" << QStringList{"old"} << ""
        << "555 1234" << QStringList{"Annie"} << noSlots << false << false << false << true << ""
        << "999" << QStringList{"1=old"} << "no name at 2 FN: the name is empty, and an empty name would be a free slot"
        << none << "";
    QTest::newRow("a name that another slot bears is named apart")
        << QStringList{ann} << "" << none << ann << "" << none << noSlots << false << false << false << true
        << "Ann Smith (2)"
        << "" << none << "" << none << ann;
    // Counting starts at 2 and goes on while the result is taken: "Ann" and "Ann (2)" are borne,
    // so "Ann (3)" is used. What is reported is the name first asked for, not the last one tried.
    QTest::newRow("named apart past the names taken so")
        << QStringList{"Ann", "Ann (2)"} << "" << none << "Ann"
        << "" << none << noSlots << false << false << false << true << "Ann (3)"
        << "" << none << "" << none << "Ann";
    // Names are compared whole: "Ann" is only the beginning of "Ann Smith" and does not clash with
    // it.
    QTest::newRow("a name that no other slot bears stays")
        << QStringList{"Ann Smyth", "Ann"} << "" << none << ann << "" << none << noSlots << false << false << false
        << true << ann << "" << none << "" << none << "";
    QTest::newRow("without naming apart, two slots bear one name")
        << QStringList{ann} << "" << none << ann << "" << none << noSlots << false << false << false << false << ann
        << "" << none << "" << none << "";
    QTest::newRow("the alias slots a file records, in order, are kept")
        << none << "" << none << ann << "" << QStringList{"x", "y"} << QList<int>{4, 9} << false << false << false
        << false << ann << "" << QStringList{"4=x", "9=y"} << "" << none << "";
    // The record is dropped as a whole, not sorted: x, recorded in 9, goes to 1 and y to 2, in the
    // order of the contact's aliases.
    QTest::newRow("recorded alias slots out of order give way to 1, 2")
        << none << "" << none << ann << "" << QStringList{"x", "y"} << QList<int>{9, 4} << false << false << false
        << false << ann << "" << QStringList{"1=x", "2=y"} << "" << none << "";
    // One slot out of range spoils the whole record, so x does not keep its valid slot 4 either.
    QTest::newRow("a recorded alias slot past 50 gives way to 1, 2")
        << none << "" << none << ann << "" << QStringList{"x", "y"} << QList<int>{4, 51} << false << false << false
        << false << ann << "" << QStringList{"1=x", "2=y"} << "" << none << "";
    // One alias replaces three, so h2 and h3 must be cleared too, not just the first overwritten.
    // The phone goes as well, since the contact has none.
    QTest::newRow("the slot's aliases and details give way")
        << none << "999" << QStringList{"h1", "h2", "h3"} << ann << "" << QStringList{"x"} << noSlots << false << false
        << false << false << ann << "" << QStringList{"1=x"} << "" << none << "";
    // Only the aliases are kept beside the new ones; the held phone still gives way to the
    // contact's empty one. The recorded slots 1 and 2 would fall on h1 and h2, so x and y go to 3
    // and 4.
    QTest::newRow("after the held aliases, recorded slots passed over")
        << none << "999" << QStringList{"h1", "h2"} << ann << "" << QStringList{"x", "y"} << QList<int>{1, 2} << true
        << false << false << false << ann << "" << QStringList{"1=h1", "2=h2", "3=x", "4=y"} << "" << none << "";
    QTest::newRow("50 aliases fill a name")
        << none << "" << none << ann << "" << numbered("a", 50) << noSlots << false << false << false << false << ann
        << "" << inTheirSlots("a", 50) << "" << none << "";
    QTest::newRow("aliases beyond 50 are refused at the 51st")
        << none << "" << none << ann << "" << numbered("a", 51) << noSlots << false << false << false << false << ""
        << "" << none << "too many aliases at 150 NICKNAME: 51 aliases, more than the 50 a name holds" << none << "";
    QTest::newRow("aliases beyond 50 are refused after held ones too")
        << none << "" << numbered("h", 10) << ann << "" << numbered("a", 51) << noSlots << true << false << false
        << false << ""
        << "" << inTheirSlots("h", 10) << "too many aliases at 140 NICKNAME: 51 aliases, more than the 50 a name holds"
        << none << "";
    QTest::newRow("more aliases than the held ones leave room for")
        << none << "" << numbered("h", 48) << ann << "" << numbered("a", 3) << noSlots << true << false << false
        << false << ""
        << "" << inTheirSlots("h", 48) << "too few alias slots at 102 NICKNAME, 2 free" << none << "";
    QTest::newRow("a detail Windows-1252 cannot hold is refused")
        << none << "999" << none << ann << "Łódź 555" << none << noSlots << false << false << false << false << ""
        << "999" << none << "not storable at 3 TEL" << none << "";
    // Windows-1252 has ó but neither Ł nor ź, so just those two change, and the stored text is
    // reported with its field.
    QTest::newRow("a detail Windows-1252 cannot hold, with close letters")
        << none << "" << none << ann << "Łódź 555" << none << noSlots << false << true << false << false << ann
        << "Lódz 555" << none << "" << QStringList{"TEL=Lódz 555"} << "";
    // The slot already holds exactly the text that close letters would give, so it is accepted
    // without replace. Nothing is reported as replaced.
    QTest::newRow("a detail the slot holds with close letters already is stored so again")
        << none << "Lódz 555" << none << ann << "Łódź 555" << none << noSlots << false << false << true << false << ann
        << "Lódz 555" << none << "" << none << "";
    QTest::newRow("a detail held with close letters is refused where that is not asked for")
        << none << "Lódz 555" << none << ann << "Łódź 555" << none << noSlots << false << false << false << false << ""
        << "Lódz 555" << none << "not storable at 3 TEL" << none << "";
    // 70,000 does not fit into sixteen bits, so a length kept in so few would cut the text short.
    QTest::newRow("a detail longer than 65,535 characters is stored whole")
        << none << "" << none << ann << QString(70000, u'5') << none << noSlots << false << false << false << false
        << ann << QString(70000, u'5') << none << "" << none << "";
    // "Łukasz" differs from "Lukasz" until its Ł is replaced, so the letters must be changed
    // before the names are compared. The report gives the text as it was before " (2)" was added.
    QTest::newRow("a name stored with close letters is named apart as stored")
        << QStringList{"Lukasz"} << "" << none << "Łukasz"
        << "" << none << noSlots << false << true << false << true << "Lukasz (2)"
        << "" << none << "" << QStringList{"FN=Lukasz"} << "Lukasz";
}

void NameSlotTest::placesAContact()
{
    QFETCH(QStringList, otherNames);
    QFETCH(QString, heldPhone);
    QFETCH(QStringList, heldAliases);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QStringList, aliases);
    QFETCH(QList<int>, aliasSlots);
    QFETCH(bool, afterHeld);
    QFETCH(bool, replace);
    QFETCH(bool, keepHeldClose);
    QFETCH(bool, apart);

    ListFile list;
    for (qsizetype n = 0; n < otherNames.size(); ++n)
        list.Names[std::size_t(n)].Name = list.holdBytes(encodeText(otherNames[n]));
    // The target bears no name before the call, so an empty storedName also shows that a refused
    // contact left no name behind.
    NameRecord &target = list.Names[kTarget - 1];
    target.Phone = list.holdBytes(encodeText(heldPhone));
    for (qsizetype a = 0; a < heldAliases.size(); ++a)
        target.Aliases[std::size_t(a)] = list.holdBytes(encodeText(heldAliases[a]));

    Contact contact;
    contact.name = name;
    // Name, phone and aliases get origins that differ in line and field, so the refusal text shows
    // which of them was blamed.
    contact.nameOrigin = {2, QStringLiteral("FN")};
    contact.details[kPhoneDetail] = phone;
    contact.detailOrigins[kPhoneDetail] = {3, QStringLiteral("TEL")};
    contact.aliases = aliases;
    contact.aliasSlots = aliasSlots;
    for (int a = 0; a < aliases.size(); ++a)
        contact.aliasOrigins.append({100 + a, QStringLiteral("NICKNAME")});
    contact.line = 1;

    PlacingOptions options;
    options.aliases = afterHeld ? AliasPlacing::AfterHeld : AliasPlacing::Replace;
    options.replace = replace;
    options.keepHeldClose = keepHeldClose;
    options.nameApart = apart;
    const Placement placement = placeContact(list, kTarget, contact, options);

    QStringList replaced;
    for (const CloseText &close : placement.replaced)
        replaced.append(close.origin.field + QLatin1Char('=') + close.text);
    const NameRecord &record = list.Names[kTarget - 1];
    // QTEST fetches the expected value from the column named, which is why these columns have no
    // QFETCH above.
    QTEST(decodeText(record.Name), "storedName");
    QTEST(decodeText(record.Phone), "storedPhone");
    QTEST(aliasesIn(record), "storedAliases");
    QTEST(refusalText(placement.refusal), "refusal");
    QTEST(replaced, "replaced");
    QTEST(placement.namedApartFrom.value_or(QString()), "apartFrom");
    // The other slots stay as they were.
    for (qsizetype n = 0; n < otherNames.size(); ++n)
        QCOMPARE(decodeText(list.Names[std::size_t(n)].Name), otherNames[n]);
}

void NameSlotTest::readsTheSlotsBack()
{
    ListFile list;
    list.Names[2].Name = list.holdBytes(encodeText(QStringLiteral("Zoë")));
    list.Names[2].Email = list.holdBytes(encodeText(QStringLiteral("zoe@example.org")));
    // Written with the later slot first: contactsOf has to give the aliases by slot, "Zo" from 2
    // before "Z" from 5, not in the order they were stored.
    list.Names[2].Aliases[4] = list.holdBytes(encodeText(QStringLiteral("Z")));
    list.Names[2].Aliases[1] = list.holdBytes(encodeText(QStringLiteral("Zo")));
    // A slot without a name is free, whatever it holds.
    list.Names[5].Phone = list.holdBytes(encodeText(QStringLiteral("555")));
    list.Names[9].Name = list.holdBytes(encodeText(QStringLiteral("Bo")));

    const QList<Contact> contacts = contactsOf(list);
    // Three slots hold something, but the one with just a phone yields no contact.
    QCOMPARE(contacts.size(), 2);
    QCOMPARE(contacts[0].slot, 3);
    QCOMPARE(contacts[0].name, QStringLiteral("Zoë"));
    QCOMPARE(contacts[0].details[kEmailDetail], QStringLiteral("zoe@example.org"));
    QCOMPARE(contacts[0].aliases, (QStringList{"Zo", "Z"}));
    QCOMPARE(contacts[0].aliasSlots, (QList<int>{2, 5}));
    // Index 9 is slot 10: the numbers are those of the list, with the gaps between the names kept.
    QCOMPARE(contacts[1].slot, 10);
    QCOMPARE(contacts[1].name, QStringLiteral("Bo"));

    // And back: a contact read from a slot goes into another as it was.
    ListFile copy;
    // The contact brings its recorded slots 2 and 5, which are in order and in range, so the
    // aliases land in the same slots of the copy.
    QVERIFY(!placeContact(copy, 3, contacts[0], {}).refusal);
    QCOMPARE(decodeText(copy.Names[2].Name), QStringLiteral("Zoë"));
    QCOMPARE(decodeText(copy.Names[2].Email), QStringLiteral("zoe@example.org"));
    QCOMPARE(aliasesIn(copy.Names[2]), aliasesIn(list.Names[2]));
}

QTEST_GUILESS_MAIN(NameSlotTest)
#include "tst_nameslot.moc"
