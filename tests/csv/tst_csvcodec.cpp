/*
 * Drives readCsv and writeCsv directly, without a list behind them. Exports from files and from
 * byte strings are read into contacts, damaged input must throw an InputError with an exact
 * message, and contacts written out must match byte for byte and read back the same. readCsv hands
 * over each contact through a callback as soon as its row is read, so the tests collect or count
 * them there, and rows before a damaged one have already been delivered when the error comes.
 */
#include <QtTest>

#include "contacts/importinput.h"
#include "contacts/inputerror.h"
#include "csv/csvcontacts.h"
#include "tests/common/workingfoldertest.h"

// The CSV codec at its own API: the exports of other programs, byte for byte as they write them
// (tests/csv/data/), with the contact each must give; the damage it refuses, and how; and what
// the companion's own export writes.
class CsvCodecTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void readsTheExportsOfOtherPrograms_data();
    void readsTheExportsOfOtherPrograms();
    void readsAddressBookRows_data();
    void readsAddressBookRows();
    void refusesADamagedFile_data();
    void refusesADamagedFile();
    void writesWhatItReadsBack();
};

namespace {

QList<Contact> read(const QString &path, InputEncoding encoding = InputEncoding::Utf8)
{
    QList<Contact> contacts;
    ImportInput input = ImportInput::open(path, encoding);
    // The contact arrives as an rvalue and is moved into the list, which keeps it after the
    // callback returns.
    readCsv(input, std::nullopt, [&contacts](Contact &&contact) { contacts.append(std::move(contact)); });
    return contacts;
}

} // namespace

void CsvCodecTest::readsTheExportsOfOtherPrograms_data()
{
    // The expected details are single texts: several phones or e-mails are joined by ", ", with
    // the kind in brackets after a value where one is known.
    QTest::addColumn<QString>("file");
    QTest::addColumn<InputEncoding>("encoding");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("location");

    QTest::newRow("Google, its oldest layout (Section 1 - ...)")
        << "google-section.csv" << InputEncoding::Utf8 << "Ann Stone"
        << "044 555 01 01, 079 555 01 02 (cell)"
        << "ann@gmail.example, ann@home.example"
        << "Hauptstr. 3, 3000 Bern";
    // Two numbers may share one kind, and both are kept. The line break inside the address is kept
    // too.
    QTest::newRow("Google, numbered values")
        << "google-numbered.csv" << InputEncoding::Utf8 << "José Núñez"
        << "+41 79 555 01 02 (cell), +41 79 555 01 09 (cell), +41 44 555 01 03 (work)"
        << "jose@example.org (home), jn@work.example (work)"
        << "Bahnhofstrasse 1\n8001 Zürich";
    // The byte order mark must not stick to the name of the first column, or that column would not
    // be recognised.
    QTest::newRow("Google, the new layout (First Name, Label), with a byte order mark")
        << "google-labels.csv" << InputEncoding::Utf8 << "Chloé Legère"
        << "01 55 55 01 01 (fax)"
        << "chloe@example.net (other)"
        << "12 rue de la Paix, Paris";
    // The accented letters here and in the other Windows-1252 rows check the encoding as well: the
    // same bytes read as UTF-8 would not give them.
    QTest::newRow("Outlook, English, Windows-1252")
        << "outlook-english.csv" << InputEncoding::Windows1252 << "Dr. Zoë Dubois"
        << "022 555 01 09 (fax), 022 555 01 01 (work), 079 555 01 07, 079 555 01 02 (cell)"
        << "zoe@acme.example, zoe@home.example"
        << "1 Quai, Genève, 1201, Suisse";
    QTest::newRow("Outlook, German, Windows-1252")
        << "outlook-german.csv" << InputEncoding::Windows1252 << "Jürgen Weiß"
        << "+49 89 555 02 (fax), +49 89 555 01 (work), 0171 555 03, 0172 555 04 (cell)"
        << "juergen@firma.example, jw@privat.example"
        << "Industriestraße 5, München, Bayern, 80331, Deutschland";
    QTest::newRow("Outlook, French, Windows-1252")
        << "outlook-french.csv" << InputEncoding::Windows1252 << "Émile Lefèvre"
        << "04 55 55 01 01 (work), 04 55 55 01 02 (home), 06 55 55 01 03 (cell)"
        << "emile@exemple.fr"
        << "3 rue Haute, Lyon, 69001, France";
    QTest::newRow("Outlook, Spanish, Windows-1252")
        << "outlook-spanish.csv" << InputEncoding::Windows1252 << "Marta Rossi García"
        << "91 555 01 01 (work), 600 555 01 02 (cell)"
        << "marta@ejemplo.es"
        << "Calle Mayor 1, Madrid, 28013, España";
    // The kinds come out as the same English words whatever the language of the file, so the
    // Italian abbreviations must end as (work) and (home).
    QTest::newRow("Outlook, Italian, Windows-1252: (uff.) and (ab.)")
        << "outlook-italian.csv" << InputEncoding::Windows1252 << "Giulia Bianchi"
        << "02 5550 1009 (fax), 02 5550 1001 (work), 02 5550 1002 (home), 347 555 0103 (cell)"
        << "giulia@studiobianchi.example, giulia.bianchi@casa.example"
        << "Via Dante 8, Milano, MI, 20121, Italia";
    QTest::newRow("Outlook, Dutch, Windows-1252: Werkadres and Huisadres")
        << "outlook-dutch.csv" << InputEncoding::Windows1252 << "Pieter van Dijk"
        << "020 555 0101 (work), 020 555 0102 (home), 06 5550 0103 (cell)"
        << "pieter@example.nl, p.vandijk@werk.example"
        << "Prinsengracht 263, Amsterdam, Noord-Holland, 1016 GV, Nederland";
    QTest::newRow("Outlook, Portuguese (Brazil), Windows-1252")
        << "outlook-portuguese.csv" << InputEncoding::Windows1252 << "João Silva Santos"
        << "11 5555 0101 (work), 11 5555 0102 (home), 11 95555 0103 (cell), 11 5555 0104 (other)"
        << "joao@padariasilva.example, joao.silva@casa.example"
        << "Rua Augusta 1500, São Paulo, SP, 01304-001, Brasil";
    // A comma at the end of a row begins one more, empty field, which must not disturb the columns
    // before it.
    QTest::newRow("Thunderbird, English, a comma ending each row")
        << "thunderbird-english.csv" << InputEncoding::Utf8 << "Noah Berg"
        << "+46 8 555 01 01 (home), +46 70 555 01 02 (cell)"
        << "noah@example.org, noah@old.example"
        << "Storgatan 1, Stockholm, 111 22, Sverige";
    QTest::newRow("Thunderbird, German") << "thunderbird-german.csv" << InputEncoding::Utf8 << "Anna Novak"
                                         << "030 555 01 01 (work), 0151 555 01 02 (cell)"
                                         << "anna@example.de"
                                         << "Unter den Linden 1, Berlin, 10117, Deutschland";
    // Title is a job in this export and must stay out of the name, while the Outlook row of
    // readsAddressBookRows_data has a Title that belongs in it.
    QTest::newRow("Yahoo: First and Last before Company, its Title a job")
        << "yahoo.csv" << InputEncoding::Utf8 << "Ann Stone"
        << "044 555 01 01 (home), 044 555 01 02 (work), 079 555 01 03 (cell)"
        << "ann@yahoo.example, ann.stone@alt.example (other)"
        << "Hauptstr. 3, Bern, BE, 3000, Schweiz";
    QTest::newRow("Apple Contacts, Phone : mobile") << "apple-contacts.csv" << InputEncoding::Utf8 << "Sabine Weber"
                                                    << "+43 660 555 01 01 (cell), +43 1 555 01 02 (home)"
                                                    << "sabine@home.example (home), sabine@work.example (work)"
                                                    << "Ringstraße 1, Wien, 1010, Österreich";
    // A number is kept even where no kind is given for it, as the last phone shows.
    QTest::newRow("a web mail export: Email Home, Home Mobile, Phone Video, Car Phone, Home Address")
        << "webmail.csv" << InputEncoding::Utf8 << "Bob Rossi"
        << "06 555 01 01 (home), 333 555 01 02 (cell), 06 555 01 03 (video), 333 555 01 04"
        << "bob@home.example (home), bob@work.example (work), bob@third.example"
        << "Via Roma 1, Roma, 00184, Italia";
}

void CsvCodecTest::readsTheExportsOfOtherPrograms()
{
    QFETCH(QString, file);
    QFETCH(InputEncoding, encoding);
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, location);
    // QUORVANE_CSV_DATA has to be a string literal, because it is joined to the "/" beside it at
    // compile time.
    const QList<Contact> contacts = read(QStringLiteral(QUORVANE_CSV_DATA "/") + file, encoding);
    // Checked before first(), which must not be called on an empty list.
    QCOMPARE(contacts.size(), 1);
    const Contact &contact = contacts.first();
    QCOMPARE(contact.name, name);
    QCOMPARE(contact.details[kPhoneDetail], phone);
    QCOMPARE(contact.details[kEmailDetail], email);
    QCOMPARE(contact.details[kLocationDetail], location);
    // What is left out is no phone, e-mail or address column, but for a name shown beside an address
    // and the kind of an address ("SMTP").
    for (const QString &column : contact.leftOut.keys()) {
        // Without these exceptions a column such as "E-mail Display Name" would fail the check
        // below, since it contains "mail". The words cover the languages of the exports, so an
        // export in a further language may need its own.
        const bool passable =
            column.contains(QStringLiteral("Display Name")) || column.contains(QStringLiteral("Angezeigter")) ||
            column.contains(QStringLiteral("Nom complet")) || column.contains(QStringLiteral("para mostrar")) ||
            column.contains(QStringLiteral("visualizzato")) || column.contains(QStringLiteral("Weergavenaam")) ||
            column.contains(QStringLiteral("de exibição")) || column.endsWith(QStringLiteral("Type")) ||
            column.endsWith(QStringLiteral("Typ")) || column.endsWith(QStringLiteral("mailtype")) ||
            column.startsWith(QStringLiteral("Tipo "));
        // A column left out that carries one of these words means a number or address was lost:
        // "Home Phone" would fail by "Phone". Capitals are ignored, so "Mail" also catches
        // "E-mail".
        for (const char *kept : {"Phone", "Mobile", "Mail", "Address", "Street", "Telefon", "Adresse"})
            QVERIFY2(passable || !column.contains(QLatin1String(kept), Qt::CaseInsensitive), qPrintable(column));
    }
}

// What address books write, each read and written again as the companion's export writes it, its
// contacts in slots from 1, as a new list takes them; with what no part of a contact holds.
void CsvCodecTest::readsAddressBookRows_data()
{
    QTest::addColumn<QByteArray>("input");
    // The expected output without its header row, which the test puts in front itself.
    QTest::addColumn<QString>("rows");
    // Each contact's columns left out, after the line it begins on.
    QTest::addColumn<QString>("leftOut");

    // " ::: " parts two values in one cell, and both take the kind of that cell, Mobile, written
    // (cell). "* Home" loses its star. The formatted address is used rather than street and city,
    // and those two are not reported as left out, nor are the parts of the name.
    QTest::newRow("Google CSV")
        << QByteArray("Name,Given Name,Additional Name,Family Name,Nickname,Birthday,Notes,Group Membership,"
                      "E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,Phone 1 - Type,"
                      "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Address 1 - Type,Address 1 - Formatted,"
                      "Address 1 - Street,Address 1 - City\r\n"
                      "Ann Smith,Ann,,Smith,Annie,1980-04-01,\"Met at the fair, 2019\",* myContacts,* Home,"
                      "ann@example.org,Work,ann@work.example,Mobile,+1 555 0100 ::: +1 555 0101,Work,+1 555 0199,"
                      "Home,\"1 Main St\nSpringfield\",1 Main St,Springfield\r\n")
        << "1,Ann Smith,Annie,,,\"+1 555 0100 (cell), +1 555 0101 (cell), +1 555 0199 (work)\",\"ann@example.org "
           "(home), ann@work.example (work)\",\"Met at the fair, 2019\",\"1 Main St\nSpringfield\"\r\n"
        << "in.csv:2: contact \"Ann Smith\": Birthday, Group Membership\n";
    // The business address fills the location, so the home address is reported as left out. Empty
    // columns such as Business Fax and Notes are not reported. The columns left out are listed by
    // the alphabet: Home City comes before Home Street, though the file has them the other way
    // round.
    QTest::newRow("Outlook CSV")
        << QByteArray("First Name,Middle Name,Last Name,Title,Suffix,Nickname,E-mail Address,E-mail 2 Address,"
                      "Home Phone,Business Phone,Mobile Phone,Business Fax,Company,Job Title,Business Street,"
                      "Business City,Business Postal Code,Business Country/Region,Home Street,Home City,Notes\r\n"
                      "Bob,,Stone,Mr.,,Bobby,bob@example.com,bob@stone.example,555 0111,555 0122,555 0133,,"
                      "Stone & Co,Owner,1 Works Rd,Leeds,LS1 1AA,United Kingdom,2 Home Ln,York,\r\n")
        << "1,Mr. Bob Stone,Bobby,,,\"555 0111 (home), 555 0122 (work), 555 0133 (cell)\",\"bob@example.com, "
           "bob@stone.example\",,\"1 Works Rd, Leeds, LS1 1AA, United Kingdom\"\r\n"
        << "in.csv:2: contact \"Mr. Bob Stone\": Company, Home City, Home Street, Job Title\n";
    // The display name repeats the first and last name and must not be added to them. The empty
    // phone and e-mail columns leave no stray ", " in the joined texts.
    QTest::newRow("Thunderbird CSV")
        << QByteArray("First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Work Phone,"
                      "Home Phone,Mobile Number,Home Address,Home City,Home ZipCode,Home Country,Web Page 1,Notes\r\n"
                      "Cleo,Park,Cleo Park,,cleo@example.net,,,,+44 7700 900123,3 High St,Bath,BA1 1AA,UK,"
                      "https://cleo.example,\r\n")
        << "1,Cleo Park,,,,+44 7700 900123 (cell),cleo@example.net,,\"3 High St, Bath, BA1 1AA, UK\"\r\n"
        << "in.csv:2: contact \"Cleo Park\": Web Page 1\n";
    // readCsv is not told the separator. The output has commas all the same, since writeCsv does
    // not follow the input.
    QTest::newRow("semicolons, found from the header")
        << QByteArray("Name;Phone;Email\r\nDan;555 1;dan@example.org\r\n") << "1,Dan,,,,555 1,dan@example.org,,\r\n"
        << "";
}

void CsvCodecTest::readsAddressBookRows()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, rows);
    QFETCH(QString, leftOut);
    ImportInput file = ImportInput::fromBytes(input, QStringLiteral("in.csv"));
    QList<Contact> contacts;
    QString left;
    readCsv(file, std::nullopt, [&](Contact &&contact) {
        // The size is read before the append, so the first contact gets slot 1 and the second
        // would get 2.
        contact.slot = int(contacts.size()) + 1;
        // The columns left out must be read here, before the contact is moved into the list.
        if (!contact.leftOut.isEmpty())
            left += QStringLiteral("in.csv:%1: contact \"%2\": %3\n")
                        .arg(contact.line)
                        .arg(contact.name, QStringList(contact.leftOut.keys()).join(QStringLiteral(", ")));
        contacts.append(std::move(contact));
    });
    QCOMPARE(left, leftOut);
    // The header has no Alias columns, because no contact in these rows has an alias;
    // writesWhatItReadsBack shows the header with them.
    QCOMPARE(QString::fromUtf8(writeCsv(contacts)),
             QStringLiteral("Slot,Name,Nickname,Height,Weight,Phone,Email,Description,Location\r\n") + rows);
}

void CsvCodecTest::refusesADamagedFile_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("message");

    QTest::newRow("a slot that is no number") << QByteArray("Slot,Name\r\n1,Ann\r\n1.5,Bob\r\n")
                                              << "in.csv:3: contact 2, Slot: \"1.5\" is not a slot number from 1 to 50";
    QTest::newRow("a row with a field too many") << QByteArray("Name,Phone\r\nAnn,1\r\n\"Bob\nthe second\",2,3\r\n")
                                                 << "in.csv:3: 3 fields where the header has 2";
    QTest::newRow("no column for the name")
        << QByteArray("Phone,Birthday\r\n1,1 May\r\n")
        << "in.csv:1: the header has no column for the name: Name, Display Name, First Name, Last Name or Company "
           "was expected";
    // The open quote swallows the rest of the input, Bob's row included, so the end of the file is
    // where it shows. The line reported is still that of Ann's row.
    QTest::newRow("a quote left open") << QByteArray("Name,Description\r\nAnn,\"open\r\nBob,x\r\n")
                                       << "in.csv:2: a quoted field has no closing quote";
    QTest::newRow("an empty name") << QByteArray("Name,Alias 1\r\n,lost\r\n")
                                   << "in.csv:2: contact 1, Name: the name is empty, and an empty name would be a "
                                      "free slot";
    // Such a quote is refused, not taken as part of the text; a quote in a field has to be doubled
    // and the field quoted, as writeCsv does it.
    QTest::newRow("a quote inside a field") << QByteArray("Name,Phone\r\nAnn \"Nan\" Smith,1\r\n")
                                            << "in.csv:2: a double quote inside a field that does not begin with one";
    QTest::newRow("text after a closing quote")
        << QByteArray("Name,Phone\r\n\"Ann\" Smith,1\r\n") << "in.csv:2: a closing quote must end its field";
    // Column names are compared without regard to capitals, and the message quotes the second one
    // as it is written.
    QTest::newRow("a column twice") << QByteArray("Name,Phone,phone\r\nAnn,1,2\r\n")
                                    << "in.csv:1: column \"phone\" stands twice";
    // Blank lines are not taken for a header, so a file of nothing else counts as empty.
    QTest::newRow("no header") << QByteArray("\r\n\r\n")
                               << "in.csv:1: the file is empty: a header row naming the columns was expected";
}

void CsvCodecTest::refusesADamagedFile()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, message);
    ImportInput input = ImportInput::fromBytes(csv, QStringLiteral("in.csv"));
    // Counts the contacts handed over before the error is thrown; it lives outside the try block
    // so that it can be checked afterwards.
    int taken = 0;
    try {
        readCsv(input, std::nullopt, [&taken](Contact &&) { ++taken; });
        // Reached only if readCsv returns, so damage read without a complaint fails the test.
        QFAIL("the damaged file was read");
    } catch (const InputError &error) {
        QCOMPARE(error.message(), message);
        QCOMPARE(error.kind(), InputError::Kind::Malformed);
    }
    // The rows before the damage are given as they are read.
    QCOMPARE(taken, message.startsWith(QStringLiteral("in.csv:3")) ? 1 : 0);
}

void CsvCodecTest::writesWhatItReadsBack()
{
    Contact ann;
    // Ann's texts hold what a CSV writer has to quote: double quotes in the name, a comma in the
    // phone and a line break in the location.
    ann.name = QStringLiteral("Ann \"Nan\" Smith");
    ann.slot = 3;
    ann.details[kPhoneDetail] = QStringLiteral("044 555 01 01, 079 555 01 02 (cell)");
    ann.details[kLocationDetail] = QStringLiteral("Hauptstr. 3\n3000 Bern");
    ann.aliases = {QStringLiteral("Nan"), QStringLiteral("Annie")};
    // Slots 1 and 4 leave a gap, so the columns Alias 2 and Alias 3 have to be written, empty, for
    // Annie to stand under Alias 4.
    ann.aliasSlots = {1, 4};
    Contact bob;
    bob.name = QStringLiteral("Bob");
    bob.slot = 7;
    bob.details[kEmailDetail] = QStringLiteral("bob@example.org");
    const QByteArray csv = writeCsv({ann, bob});
    // Rows end in CR LF, while the line break inside the location stays a bare LF. Bob has no
    // alias, yet his row has the same 13 fields as the header; a shorter row would not match it.
    QCOMPARE(csv, QByteArray("Slot,Name,Nickname,Height,Weight,Phone,Email,Description,Location,Alias 1,Alias "
                             "2,Alias 3,Alias 4\r\n"
                             "3,\"Ann \"\"Nan\"\" Smith\",,,,\"044 555 01 01, 079 555 01 02 (cell)\",,,\"Hauptstr. "
                             "3\n3000 Bern\",Nan,,,Annie\r\n"
                             "7,Bob,,,,,bob@example.org,,,,,,\r\n"));
    // Written to disk first, so that the way back goes through ImportInput::open, as with a file
    // from elsewhere, and not through fromBytes.
    QVERIFY(folder().write(QStringLiteral("out.csv"), csv));
    const QList<Contact> back = read(folder().path(QStringLiteral("out.csv")));
    // The loop below takes index 0 for Ann and anything else for Bob, which holds only while there
    // are exactly two.
    QCOMPARE(back.size(), 2);
    for (qsizetype i = 0; i < back.size(); ++i) {
        const Contact &original = i == 0 ? ann : bob;
        QCOMPARE(back[i].name, original.name);
        QCOMPARE(back[i].slot, original.slot);
        QCOMPARE(back[i].details, original.details);
        QCOMPARE(back[i].aliases, original.aliases);
        // The file records alias slots by nothing but the column number, so 1 and 4 return only if
        // the empty cells between them are counted.
        QCOMPARE(back[i].aliasSlots, original.aliasSlots);
    }
}

QTEST_GUILESS_MAIN(CsvCodecTest)
#include "tst_csvcodec.moc"
