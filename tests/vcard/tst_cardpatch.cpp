/*
 * Runs patchCard over a table of small edits to cards in vCard 2.1, 3.0 and 4.0, and checks both
 * what changed and what did not. Each row gives a card, an edit to its contact, and the lines that
 * the edit takes out and puts in. The test reads the card into CardLines, maps those to a Contact,
 * edits a copy and hands both contacts to patchCard. The patched bytes are then read back and
 * compared with the edited contact, and otherLines compares the remaining lines of the two cards.
 */
#include <QtTest>

#include "vcard/cardpatch.h"
#include "vcard/vcard.h"

// A card that another program wrote, changed in what a list holds of it: read back, it holds the
// list's texts, and every other line is the card's own, byte for byte.
class CardPatchTest : public QObject
{
    Q_OBJECT

private slots:
    void patchKeepsTheRest_data();
    // Qt Test runs patchKeepsTheRest_data first, pairing the two by name, and then calls this once
    // for each row.
    void patchKeepsTheRest();
};

namespace {

// The lines of a card, unfolded, that are not in lines, in order.
QByteArrayList otherLines(const QByteArray &card, const QByteArrayList &lines)
{
    // Works on a copy, since replace() edits in place. Line ends become "\n" before the folds are
    // joined: taking out "\n " first would leave a stray "\r" in the middle of each folded line of
    // a CRLF card.
    QByteArrayList others;
    for (const QByteArray &line : QByteArray(card).replace("\r\n", "\n").replace("\n ", "").split('\n')) {
        if (!line.isEmpty() && !lines.contains(line))
            others.append(line);
    }
    // Order and repeated lines are kept, so comparing two results also catches a line that moved
    // or was doubled.
    return others;
}

} // namespace

// A row's text is the whole new text of one detail, and its aliases are the whole new list, not
// additions. A row that changes only the name must therefore repeat the text that the card already
// gives for its detail.
void CardPatchTest::patchKeepsTheRest_data()
{
    // The values streamed into each row must follow these columns in order and type, and QFETCH
    // finds them again by name.
    QTest::addColumn<QByteArray>("card");
    // Detail 0 is the nickname, 3 the phone, 5 the description; an empty name keeps the card's.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("detail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("aliases");
    // The card's lines that the change replaces, and those that it writes.
    QTest::addColumn<QByteArrayList>("replaced");
    // Both lists hold unfolded lines without line ends, because they are compared with unfolded
    // text.
    QTest::addColumn<QByteArrayList>("written");

    const QByteArray android = "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//DAVx5//4.3\r\nUID:2d1a7c3e-0b4f\r\n"
                               "FN:Jane Doe\r\nN:Doe;Jane;;;\r\nitem1.TEL;TYPE=cell:+41 79 123 45 67\r\n"
                               "item1.X-ABLabel:Mobile\r\nTEL;TYPE=work:+41 44 987 65 43\r\n"
                               "EMAIL;TYPE=home:jane@example.org\r\nORG:Acme Inc.\r\nBDAY:1990-04-01\r\n"
                               "REV:20261224T101500Z\r\nEND:VCARD\r\n";
    // This card ends its lines with a bare "\n" and folds its photo, so it covers the other line
    // ending and the keeping of a fold.
    const QByteArray iphone = "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Apple Inc.//iPhone OS 17.2//EN\n"
                              "N:Smith;Bob;;;\nFN:Bob Smith\nNICKNAME:Bobby\nORG:Beta Ltd.;Sales\n"
                              "TEL;type=CELL;type=VOICE;type=pref:+44 7700 900123\n"
                              "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDB\n"
                              " QNDAsLDBkSEw8UHR8eHR0aHCQuJyAiLCMcHCg3KSwwMTQ0NB8nOT04MjwuMzQy\n"
                              "X-SOCIALPROFILE;type=twitter:x.com/bob\nUID:A1B2C3D4-E5F6\nEND:VCARD\n";
    // The kind in brackets stands for the TYPE parameter. The second number is unchanged, so its
    // TEL is not listed as replaced and must survive as it is.
    QTest::newRow("a phone number changed keeps its group, its type and the label")
        << android << QString() << 3 << "+41 79 000 00 00 (cell), +41 44 987 65 43 (work)" << QStringList{}
        << QByteArrayList{"item1.TEL;TYPE=cell:+41 79 123 45 67"}
        << QByteArrayList{"item1.TEL;TYPE=cell:+41 79 000 00 00"};
    // "Jane Smith" has as many words as N has filled parts, so Smith takes the place of Doe and
    // Jane stays the given name.
    QTest::newRow("a name changed replaces FN and N, and nothing else")
        << android << "Jane Smith" << 3 << "+41 79 123 45 67 (cell), +41 44 987 65 43 (work)" << QStringList{}
        << QByteArrayList{"FN:Jane Doe", "N:Doe;Jane;;;"} << QByteArrayList{"FN:Jane Smith", "N:Smith;Jane;;;"};
    // Nothing is replaced, so all the card's lines must remain. The comma is escaped in the NOTE.
    QTest::newRow("a detail the card did not have goes at its end")
        << android << QString() << 5 << "Tall, kind" << QStringList{} << QByteArrayList{}
        << QByteArrayList{"NOTE:Tall\\, kind"};
    // The nickname is given back unchanged, so NICKNAME:Bobby stays, and each alias gets a
    // NICKNAME of its own marked x-alias. The semicolon in "B; S" is escaped.
    QTest::newRow("aliases added to a 3.0 card, its folded photo kept")
        << iphone << QString() << 0 << "Bobby" << QStringList{"Rob", "B; S"} << QByteArrayList{}
        << QByteArrayList{"NICKNAME;TYPE=x-alias:Rob", "NICKNAME;TYPE=x-alias:B\\; S"};
    // The comma belongs to the one nickname; escaped, it does not split the value in two when read
    // back.
    QTest::newRow("a nickname changed in a 3.0 card")
        << iphone << QString() << 0 << "Robert, Bob" << QStringList{} << QByteArrayList{"NICKNAME:Bobby"}
        << QByteArrayList{"NICKNAME:Robert\\, Bob"};
    // Other programs fold wherever 75 octets end, before the colon too.
    const QByteArray folded = "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:folded\r\nFN:Ann\r\n"
                              "EMAIL;TYPE=work;PID=1.1;X-EVOLUTION-UI-SLOT=1;X-EVOLUTION-E164=0041441234567\r\n"
                              " :ann@example.org\r\nEND:VCARD\r\n";
    // The colon starts the second physical line here, so name, parameters and value can be told
    // apart only once the fold is joined.
    QTest::newRow("a property folded before its colon keeps its parameters")
        << folded << QString() << 4 << "ann@example.net (work)" << QStringList{}
        << QByteArrayList{"EMAIL;TYPE=work;PID=1.1;X-EVOLUTION-UI-SLOT=1;X-EVOLUTION-E164=0041441234567:ann@example."
                          "org"}
        << QByteArrayList{
               "EMAIL;TYPE=work;PID=1.1;X-EVOLUTION-UI-SLOT=1;X-EVOLUTION-E164=0041441234567:ann@example.net"};
    // The phone is every TEL of the card: one removed, one added, one kept as it is.
    QTest::newRow("a phone's numbers changed rewrite its TEL properties, one a number")
        << android << QString() << 3 << "+41 44 987 65 43 (work), +41 22 555 01 02 (home), 079 1" << QStringList{}
        << QByteArrayList{"item1.TEL;TYPE=cell:+41 79 123 45 67", "TEL;TYPE=work:+41 44 987 65 43"}
        << QByteArrayList{"TEL;TYPE=work:+41 44 987 65 43", "TEL;TYPE=home:+41 22 555 01 02", "TEL:079 1"};
    QTest::newRow("a kind changed writes the number with its new type")
        << android << QString() << 3 << "+41 79 123 45 67 (home), +41 44 987 65 43 (work)" << QStringList{}
        << QByteArrayList{"item1.TEL;TYPE=cell:+41 79 123 45 67"} << QByteArrayList{"TEL;TYPE=home:+41 79 123 45 67"};
    // The old address stands in both lists: that takes it out of both sides of the otherLines
    // comparison, while the check of written lines still demands it.
    QTest::newRow("an e-mail added to a card's own goes after it")
        << android << QString() << 4 << "jane@example.org (home), jd@example.com (work)" << QStringList{}
        << QByteArrayList{"EMAIL;TYPE=home:jane@example.org"}
        << QByteArrayList{"EMAIL;TYPE=home:jane@example.org", "EMAIL;TYPE=work:jd@example.com"};
    // vCard 4.0 gives a number as a tel: URI, and some address books an address as a mailto: one.
    const QByteArray uris = "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:-//Sabre//Sabre VObject 4.5.4//EN\r\n"
                            "UID:7e2b9d40-uri\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
                            "TEL;VALUE=uri:tel:+1-555-555-0101\r\nTEL;TYPE=work;VALUE=uri:TEL:+1-555-555-0199\r\n"
                            "EMAIL;VALUE=uri:mailto:ann@example.org\r\nEND:VCARD\r\n";
    // The list's text has no "tel:", so the patch has to put the scheme back before the new
    // number. The second number is untouched.
    QTest::newRow("a number given as a tel: URI stays one")
        << uris << QString() << 3 << "+1-555-555-0111, +1-555-555-0199 (work)" << QStringList{}
        << QByteArrayList{"TEL;VALUE=uri:tel:+1-555-555-0101"} << QByteArrayList{"TEL;VALUE=uri:tel:+1-555-555-0111"};
    QTest::newRow("a number given as a TEL: URI keeps the card's spelling")
        << uris << QString() << 3 << "+1-555-555-0101, +1-555-555-0198 (work)" << QStringList{}
        << QByteArrayList{"TEL;TYPE=work;VALUE=uri:TEL:+1-555-555-0199"}
        << QByteArrayList{"TEL;TYPE=work;VALUE=uri:TEL:+1-555-555-0198"};
    QTest::newRow("an address given as a mailto: URI stays one")
        << uris << QString() << 4 << "ann@example.net" << QStringList{}
        << QByteArrayList{"EMAIL;VALUE=uri:mailto:ann@example.org"}
        << QByteArrayList{"EMAIL;VALUE=uri:mailto:ann@example.net"};
    // An iPhone's address, its parts in their components; Google writes the same without a group.
    const QByteArray address = "BEGIN:VCARD\nVERSION:3.0\nPRODID:-//Apple Inc.//iPhone OS 17.2//EN\n"
                               "N:Zapp;Frank;;;\nFN:Frank Zapp\n"
                               "item1.ADR;type=HOME;type=pref:;;12 Main St;Springfield;IL;62701;USA\n"
                               "item1.X-ABADR:us\nUID:9C1D-44E2\nEND:VCARD\n";
    // The text's five parts match the five filled components one to one, and the two empty ones at
    // the front are passed over: "14 Main St" goes third, "USA" seventh.
    QTest::newRow("a location changed keeps the address's components")
        << address << QString() << 6 << "14 Main St, Springfield, IL, 62701, USA" << QStringList{}
        << QByteArrayList{"item1.ADR;type=HOME;type=pref:;;12 Main St;Springfield;IL;62701;USA"}
        << QByteArrayList{"item1.ADR;type=HOME;type=pref:;;14 Main St;Springfield;IL;62701;USA"};
    // Two parts cannot be matched to five filled components, so the whole text becomes the street,
    // its comma escaped, and the components after it are emptied.
    QTest::newRow("a location of other parts is one street")
        << address << QString() << 6 << "14 Main St, Springfield" << QStringList{}
        << QByteArrayList{"item1.ADR;type=HOME;type=pref:;;12 Main St;Springfield;IL;62701;USA"}
        << QByteArrayList{"item1.ADR;type=HOME;type=pref:;;14 Main St\\, Springfield;;;;"};
    const QByteArray google = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Zappa;Frank;Vincent;;\r\nFN:Frank Vincent Zappa\r\n"
                              "ADR;TYPE=WORK:;;1 Sunset Blvd;Los Angeles;CA;;\r\nUID:2f4c1a0b8e9d\r\nEND:VCARD\r\n";
    // Three parts meet three filled components; the two empty ones at the end stay, so the
    // semicolons keep their number.
    QTest::newRow("an address with empty components keeps them empty")
        << google << QString() << 6 << "2 Sunset Blvd, Los Angeles, CA" << QStringList{}
        << QByteArrayList{"ADR;TYPE=WORK:;;1 Sunset Blvd;Los Angeles;CA;;"}
        << QByteArrayList{"ADR;TYPE=WORK:;;2 Sunset Blvd;Los Angeles;CA;;"};
    // Its first fold would fall inside the Ä of "Ägidius".
    QTest::newRow("a long location is folded at 75 octets, between characters")
        << google << QString() << 6
        << QString::fromUtf8("Hof Nummer 7 über Müllers Café gegenüber Kirche Sankt Ägidius zwölf Stufen hinauf über "
                             "Höfe und Türen bis zur Küche, Los Ángeles Süd, CA")
        << QStringList{} << QByteArrayList{"ADR;TYPE=WORK:;;1 Sunset Blvd;Los Angeles;CA;;"}
        << QByteArrayList{"ADR;TYPE=WORK:;;Hof Nummer 7 über Müllers Café gegenüber Kirche Sankt Ägidius zwölf "
                          "Stufen hinauf über Höfe und Türen bis zur Küche;Los Ángeles Süd;CA;;"};
    // N puts the family name first: the last word, "Zappa", goes into the first component and
    // "Frank" into the second.
    QTest::newRow("a renamed name keeps the family and given names")
        << address << "Frank Zappa" << 6 << "12 Main St, Springfield, IL, 62701, USA" << QStringList{}
        << QByteArrayList{"FN:Frank Zapp", "N:Zapp;Frank;;;"} << QByteArrayList{"FN:Frank Zappa", "N:Zappa;Frank;;;"};
    // Three words meet three filled parts of N: Frank is given, Vince middle and Zappa family.
    QTest::newRow("a renamed name keeps a middle name")
        << google << "Frank Vince Zappa" << 6 << "1 Sunset Blvd, Los Angeles, CA" << QStringList{}
        << QByteArrayList{"FN:Frank Vincent Zappa", "N:Zappa;Frank;Vincent;;"}
        << QByteArrayList{"FN:Frank Vince Zappa", "N:Zappa;Frank;Vince;;"};
    // One word against two filled parts leaves nothing to match, so the family name is emptied
    // rather than left as Zapp.
    QTest::newRow("a name of other words is one given name")
        << address << "Frank" << 6 << "12 Main St, Springfield, IL, 62701, USA" << QStringList{}
        << QByteArrayList{"FN:Frank Zapp", "N:Zapp;Frank;;;"} << QByteArrayList{"FN:Frank", "N:;Frank;;;"};
    // An Android phone's vCard 2.1: its values in quoted-printable UTF-8, which goes on in the
    // next line after a "=".
    const QByteArray android21 =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:Lee;Ann;;;\r\nFN;CHARSET=UTF-8:Ann Lee\r\n"
        "TEL;CELL:+44 7700 900456\r\n"
        "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Met at the market=0D=0ASells chee=\r\n"
        "se on Saturdays\r\nEMAIL;HOME:ann@example.co.uk\r\nEND:VCARD\r\n";
    // The value appears in replaced in two forms. otherLines joins only folds that begin with a
    // space, so it sees the two physical lines; the check of kept lines looks for the property as
    // one unfolded line.
    QTest::newRow("a quoted-printable value that goes on in a second line is replaced whole")
        << android21 << QString() << 5 << "Met at the market" << QStringList{}
        << QByteArrayList{"NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Met at the market=0D=0ASells chee=",
                          "se on Saturdays",
                          "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Met at the market=0D=0ASells cheese on "
                          "Saturdays"}
        << QByteArrayList{"NOTE:Met at the market"};
    const QByteArray android21Short = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Bo\r\n"
                                      "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;1 High St;Leeds;;LS1;UK\r\nEND:VCARD\r\n";
    // Six parts against four filled components again make one street. The new line drops the
    // ENCODING parameter along with HOME, since its value is plain text, and is folded in the
    // ordinary way.
    QTest::newRow("a long text for a quoted-printable value is written as export writes it")
        << android21Short << QString() << 6
        << "Flat 4, The Old Mill House, 27 Riverside Gardens, Leeds, LS1 4AB, United Kingdom" << QStringList{}
        << QByteArrayList{"ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;1 High St;Leeds;;LS1;UK"}
        << QByteArrayList{"ADR:;;Flat 4\\, The Old Mill House\\, 27 Riverside Gardens\\, Leeds\\, LS1 4AB\\, United "
                          "Kingdom;;;;"};
    // With nothing in written, even an empty TEL left behind would show up as an extra line in
    // otherLines.
    QTest::newRow("a phone emptied takes its property away")
        << iphone << QString() << 3 << QString() << QStringList{}
        << QByteArrayList{"TEL;type=CELL;type=VOICE;type=pref:+44 7700 900123"} << QByteArrayList{};
}

void CardPatchTest::patchKeepsTheRest()
{
    QFETCH(QByteArray, card);
    QFETCH(QString, name);
    QFETCH(int, detail);
    QFETCH(QString, text);
    QFETCH(QStringList, aliases);
    QFETCH(QByteArrayList, replaced);
    QFETCH(QByteArrayList, written);
    const CardLines lines = readCardLines(card, QStringLiteral("card.vcf"));
    const Contact before = mappedContact(lines, QStringLiteral("card.vcf"));
    // The list holds of a card what import takes from it.
    const QList<Contact> imported = readVCards(card, QStringLiteral("card.vcf"));
    // QCOMPARE leaves the test when it fails, so first() below is reached only with one contact in
    // the list.
    QCOMPARE(imported.size(), 1);
    QCOMPARE(before.name, imported.first().name);
    for (int i = 0; i < kDetailCount; ++i)
        QCOMPARE(before.details[std::size_t(i)], imported.first().details[std::size_t(i)]);
    QCOMPARE(before.aliases, imported.first().aliases);
    Contact after = before;
    // An empty name in a row means no change, whereas an empty text is a change: the detail is set
    // either way.
    if (!name.isEmpty())
        after.name = name;
    after.details[std::size_t(detail)] = text;
    after.aliases = aliases;
    after.aliasSlots.clear();

    const QByteArray patched = patchCard(lines, before, after, ListName(QStringLiteral("Friends"))).bytes();
    const CardLines patchedLines = readCardLines(patched, QStringLiteral("patched.vcf"));
    const Contact read = mappedContact(patchedLines, QStringLiteral("patched.vcf"));
    QCOMPARE(read.name, after.name);
    // All details are compared, not just the row's, so an edit that spills into another one fails
    // here.
    for (int i = 0; i < kDetailCount; ++i)
        QCOMPARE(read.details[std::size_t(i)], after.details[std::size_t(i)]);
    QCOMPARE(read.aliases, after.aliases);
    QCOMPARE(patchedLines.uid, lines.uid);
    // What the card holds besides, folds and all, in its order.
    QCOMPARE(otherLines(patched, written), otherLines(card, replaced));
    // The lines it keeps are kept byte for byte, folds and all.
    for (const CardLine &line : lines.lines) {
        // The patch is expected with CRLF line ends even for a card that came with "\n", so a
        // folded line's pieces are joined with CRLF. The line ends put around it below keep a
        // match inside a longer line from counting.
        const QByteArray whole = line.physical.join("\r\n");
        if (!replaced.contains(unfolded(line)))
            QVERIFY2(patched.contains("\r\n" + whole + "\r\n"), whole.constData());
    }
    // Written lines are folded as export folds them.
    const QByteArray patchedUnfolded = QByteArray(patched).replace("\r\n ", "");
    // Only the folds are taken out of this copy; the CRLF between lines stays, so each written
    // line has to match from end to end.
    for (const QByteArray &line : written)
        QVERIFY2(patchedUnfolded.contains("\r\n" + line + "\r\n"), line.constData());
    // At 75 octets at most a line, never inside a character.
    for (const QByteArray &physical : QByteArray(patched).replace("\r\n", "\n").split('\n')) {
        // Lines that came with the card may be longer than the limit, so only new ones are
        // measured. The empty piece after the last line end is skipped as well, as an empty text
        // is contained in any other.
        if (card.contains(physical))
            continue;
        // size() counts bytes, which is what the limit is about: an "Ä" takes two of the 75.
        QVERIFY2(physical.size() <= 75, physical.constData());
        // A fold between the two bytes of an "Ä" would leave half a character in each line, and
        // neither would be valid UTF-8.
        QVERIFY2(QUtf8StringView(physical).isValidUtf8(), physical.constData());
    }
}

// Needs no display, as the main function it makes sets up a QCoreApplication only.
QTEST_GUILESS_MAIN(CardPatchTest)
#include "tst_cardpatch.moc"
