/*
 * Tests the way from a mail's raw header to a name slot: mailSender decodes a name and an address
 * out of the header bytes, and placeSender puts such a pair into a list. The two are tested apart,
 * so the placing rows give name and address directly. A header that cannot be read must end in an
 * InputError whose message is compared word for word, and a placement is checked by its kind, its
 * slot and what the list then holds.
 */
#include <QtTest>

#include "contacts/addsender.h"
#include "contacts/inputerror.h"
#include "contacts/mailsender.h"
#include "storage/windows1252.h"
#include "tests/common/listbuilder.h"

// The sender of a mail as its header gives it, and where add-email puts it in a list.
class MailSenderTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheSender_data();
    void readsTheSender();
    void refusesWhatItCannotRead_data();
    void refusesWhatItCannotRead();
    void placesTheSender_data();
    void placesTheSender();
};

void MailSenderTest::readsTheSender_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");

    QTest::newRow("a plain name") << QByteArray("From: Ann Stone <ann@example.org>\r\n") << "Ann Stone"
                                  << "ann@example.org";
    // White space between two encoded words is not part of the text, so the one space in the
    // expected name has to come out of the encoded text itself.
    QTest::newRow("B, the space between two words dropped")
        << QByteArray("From: =?UTF-8?B?Q2hsb8Op?= =?UTF-8?B?IExlZ8OocmU=?= <chloe@example.net>\n") << "Chloé Legère"
        << "chloe@example.net";
    // In ISO-8859-1 one byte is one letter: =E9 is é and =FC is ü.
    QTest::newRow("Q, its underscore a space, lower-case letters")
        << QByteArray("From: =?iso-8859-1?q?Andr=E9_M=FCller?= <am@example.de>\n") << "André Müller"
        << "am@example.de";
    // The two bytes =C3=AB make one ë in UTF-8. The spaces beside plain text stay, unlike those
    // between two encoded words.
    QTest::newRow("a word and plain text around it")
        << QByteArray("From: Dr. =?utf-8?Q?Zo=C3=AB?= Dubois <zd@example.ch>\n") << "Dr. Zoë Dubois"
        << "zd@example.ch";
    QTest::newRow("a charset that Qt reads by name, KOI8-R")
        << QByteArray("From: =?koi8-r?B?8NLJ18XU?= <x@example.ru>\n") << "Привет"
        << "x@example.ru";
    // What follows the star is a language tag and has to be cut off before the charset is looked
    // up.
    QTest::newRow("a charset with a language")
        << QByteArray("From: =?utf-8*fr?Q?L=C3=A9a?= <lea@example.fr>\n") << "Léa"
        << "lea@example.fr";
    QTest::newRow("a quoted name with a comma and an escaped quote")
        << QByteArray("From: \"Stone, Ann \\\"Red\\\"\" <ann@example.org>\n") << "Stone, Ann \"Red\""
        << "ann@example.org";
    // A line that begins with white space continues the header above it, so the address on the
    // second line still belongs to From:.
    QTest::newRow("folded onto the next line, among other headers")
        << QByteArray(
               "Received: from x\r\n\tby y\r\nFrom: =?utf-8?B?Sm9zw6k=?=\r\n <jose@example.org>\r\nTo: a@b.c\r\n")
        << "José"
        << "jose@example.org";
    QTest::newRow("the name in a comment, as older programs write it")
        << QByteArray("from: ann@example.org (Ann Stone)\n") << "Ann Stone"
        << "ann@example.org";
    QTest::newRow("an address alone") << QByteArray("From: <bob@example.org>\n") << ""
                                      << "bob@example.org";
    QTest::newRow("raw UTF-8 in the header") << QByteArray("From: Jürgen <j@example.de>\n") << "Jürgen"
                                             << "j@example.de";
    // The blank line ends the headers. The empty address marks this row as one where mailSender
    // must throw.
    QTest::newRow("a From: in the body is not the sender")
        << QByteArray("Subject: x\n\nFrom: other@example.org\n") << ""
        << "";
}

void MailSenderTest::readsTheSender()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, name);
    QFETCH(QString, address);
    // Both outcomes share this test. A throw on a row that expects an address fails in the catch
    // block, and a sender read from the body would fail against the empty address.
    try {
        const MailSender sender = mailSender(header);
        QCOMPARE(sender.name, name);
        QCOMPARE(sender.address, address);
    } catch (const InputError &error) {
        QCOMPARE(address, QString());
        QCOMPARE(error.message(),
                 QStringLiteral("The message has no From: header: give a whole message, headers first"));
    }
}

void MailSenderTest::refusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("message");

    QTest::newRow("a charset no decoder knows")
        << QByteArray("From: =?x-unknown?B?QQ==?= <a@example.org>\n")
        << "The sender's name is written in x-unknown, which cannot be read here: utf-8, utf-16, utf-32, iso-8859-1 "
           "and windows-1252 can";
    // The star is no base64 character. A decoder that skipped it would give a wrong name instead
    // of this refusal.
    QTest::newRow("damaged base64") << QByteArray("From: =?utf-8?B?Q2h*bG8=?= <a@example.org>\n")
                                    << "The sender's encoded word \"=?utf-8?B?Q2h*bG8=?=\" is not base64";
    // In UTF-8 the byte E9 opens a sequence of three bytes, and here nothing follows it.
    QTest::newRow("bytes that are not the charset named") << QByteArray("From: =?utf-8?Q?Andr=E9?= <a@example.org>\n")
                                                          << "The sender's name is not utf-8 as its header says";
    QTest::newRow("no address") << QByteArray("From: Ann Stone\n")
                                << "The message's From: header holds no address: Ann Stone";
}

void MailSenderTest::refusesWhatItCannotRead()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, message);
    try {
        mailSender(header);
        // Reached only if mailSender returns, so a header accepted by mistake cannot pass the
        // test.
        QFAIL("read");
    } catch (const InputError &error) {
        QCOMPARE(error.message(), message);
    }
}

void MailSenderTest::placesTheSender_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("slot");
    // The e-mail detail of that slot afterwards.
    QTest::addColumn<QString>("email");

    const int newName = int(SenderPlacement::Kind::NewName);
    const int added = int(SenderPlacement::Kind::AddressAdded);
    const int there = int(SenderPlacement::Kind::AlreadyThere);
    // Slots 1 and 3 bear names. Slot 2 holds an alias but no name, so it counts as free.
    QTest::newRow("a new name in the first free slot") << "Chloé"
                                                       << "c@example.net" << newName << 2 << "c@example.net";
    QTest::newRow("a name that is there takes the address last")
        << "Ann Stone"
        << "ann@home.example" << added << 3 << "ann@work.example (work), ann@home.example";
    // The address matches without regard to capitals or to the "(work)" after it, and the stored
    // detail stays as it was.
    QTest::newRow("an address that is there, in other capitals, under another name")
        << "Anna"
        << "ANN@WORK.example" << there << 3 << "ann@work.example (work)";
    // Bob is in slot 1, but the address is in slot 3, and the address decides.
    QTest::newRow("an address there wins over a name there")
        << "Bob"
        << "ann@work.example" << there << 3 << "ann@work.example (work)";
    QTest::newRow("without a name, named by the address") << ""
                                                          << "x@example.org" << newName << 2 << "x@example.org";
    // Bob has no e-mail yet, so no ", " is put before the address.
    QTest::newRow("a name without an address takes one") << "Bob"
                                                         << "bob@example.org" << added << 1 << "bob@example.org";
}

void MailSenderTest::placesTheSender()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(int, kind);
    QFETCH(int, slot);
    QFETCH(QString, email);
    ListBuilder builder;
    builder.name(1, QStringLiteral("Bob"))
        .name(3, QStringLiteral("Ann Stone"))
        .details(3, {{}, {}, {}, {}, QStringLiteral("ann@work.example (work)")})
        .alias(2, 1, QStringLiteral("left by Add Name"));
    ListFile list = builder.list();
    const SenderPlacement placed = placeSender(list, name, address, ListFileName(QStringLiteral("Friends.lst")));
    QCOMPARE(int(placed.kind), kind);
    QCOMPARE(placed.slot, slot);
    QCOMPARE(text(list.Names[slot - 1].Email), email);
    QCOMPARE(text(list.Names[slot - 1].Name), placed.name);
    // Only a new name has to equal the one given. For "Anna" with Ann Stone's address, placed.name
    // is "Ann Stone", the name already in the slot.
    if (placed.kind == SenderPlacement::Kind::NewName)
        QCOMPARE(placed.name, name.isEmpty() ? address : name);
    // The name is never doubled.
    int named = 0;
    for (const NameRecord &record : list.Names)
        named += text(record.Name) == placed.name;
    QCOMPARE(named, 1);
}

QTEST_GUILESS_MAIN(MailSenderTest)
#include "tst_mailsender.moc"
