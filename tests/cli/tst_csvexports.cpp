/*
 * Imports one sample file a row into a new list with the built program, then asks show for the
 * contact and compares its phone, email and location lines. The round trip tests the reading of
 * the columns, the kinds given to the values and the way they are kept in the list. A new layout
 * needs a file in the data folder and a row here, with the values in the order and form in which
 * show prints them.
 */
#include <QtTest>

#include "tests/common/clirun.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// import of the contacts CSV that other programs write, as they write them (tests/csv/data/), in
// their encodings: every phone, e-mail and address column lands in the list's details.
class CsvExportsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void importsEveryColumnOfTheirs_data();
    void importsEveryColumnOfTheirs();

private:
};

void CsvExportsTest::importsEveryColumnOfTheirs_data()
{
    // A file of tests/csv/data, and whether it is in Windows-1252.
    QTest::addColumn<QString>("file");
    // True adds the encoding to the import's arguments; the other files are imported without one.
    QTest::addColumn<bool>("windows1252");
    QTest::addColumn<QString>("name");
    // The phone, email and location lines of show.
    QTest::addColumn<QString>("details");

    // A kind stands in parentheses after its value, and a value without a known kind stands alone:
    // here the second phone has one and the first does not.
    QTest::newRow("Google, its oldest layout (Section 1 - ...)")
        << "google-section.csv" << false << "Ann Stone"
        << "phone\t044 555 01 01, 079 555 01 02 (cell)\nemail\tann@gmail.example, ann@home.example\n"
           "location\tHauptstr. 3, 3000 Bern";
    // The double backslash is meant: show prints the line break inside the address as a backslash
    // and an n, so the location stays one line and the test's split by lines does not cut it.
    QTest::newRow("Google, numbered values")
        << "google-numbered.csv" << false << "José Núñez"
        << "phone\t+41 79 555 01 02 (cell), +41 79 555 01 09 (cell), +41 44 555 01 03 (work)\n"
           "email\tjose@example.org (home), jn@work.example (work)\nlocation\tBahnhofstrasse 1\\n8001 Zürich";
    QTest::newRow("Google, the new layout (First Name, Label)")
        << "google-labels.csv" << false << "Chloé Legère"
        << "phone\t01 55 55 01 01 (fax)\nemail\tchloe@example.net (other)\nlocation\t12 rue de la Paix, Paris";
    // Four phones, of which 079 555 01 07 is kept without a kind. The ë and è of the expected text
    // test the decoding as well as the columns.
    QTest::newRow("Outlook, English, Windows-1252")
        << "outlook-english.csv" << true << "Dr. Zoë Dubois"
        << "phone\t022 555 01 09 (fax), 022 555 01 01 (work), 079 555 01 07, 079 555 01 02 (cell)\n"
           "email\tzoe@acme.example, zoe@home.example\nlocation\t1 Quai, Genève, 1201, Suisse";
    QTest::newRow("Outlook, German, Windows-1252")
        << "outlook-german.csv" << true << "Jürgen Weiß"
        << "phone\t+49 89 555 02 (fax), +49 89 555 01 (work), 0171 555 03, 0172 555 04 (cell)\n"
           "email\tjuergen@firma.example, jw@privat.example\n"
           "location\tIndustriestraße 5, München, Bayern, 80331, Deutschland";
    // This address has four parts where the German one above has five, and no empty place is left
    // between the commas.
    QTest::newRow("Outlook, French, Windows-1252")
        << "outlook-french.csv" << true << "Émile Lefèvre"
        << "phone\t04 55 55 01 01 (work), 04 55 55 01 02 (home), 06 55 55 01 03 (cell)\n"
           "email\temile@exemple.fr\nlocation\t3 rue Haute, Lyon, 69001, France";
    QTest::newRow("Outlook, Spanish, Windows-1252")
        << "outlook-spanish.csv" << true << "Marta Rossi García"
        << "phone\t91 555 01 01 (work), 600 555 01 02 (cell)\nemail\tmarta@ejemplo.es\n"
           "location\tCalle Mayor 1, Madrid, 28013, España";
    // A comma that ends the row opens one more, empty field, which must neither shift the columns
    // nor add a value.
    QTest::newRow("Thunderbird, English, a comma ending each row")
        << "thunderbird-english.csv" << false << "Noah Berg"
        << "phone\t+46 8 555 01 01 (home), +46 70 555 01 02 (cell)\nemail\tnoah@example.org, noah@old.example\n"
           "location\tStorgatan 1, Stockholm, 111 22, Sverige";
    QTest::newRow("Thunderbird, German")
        << "thunderbird-german.csv" << false << "Anna Novak"
        << "phone\t030 555 01 01 (work), 0151 555 01 02 (cell)\nemail\tanna@example.de\n"
           "location\tUnter den Linden 1, Berlin, 10117, Deutschland";
    // Here the second address alone has a kind, (other), while each of the three phones has one.
    QTest::newRow("Yahoo: First and Last before Company, its Title a job")
        << "yahoo.csv" << false << "Ann Stone"
        << "phone\t044 555 01 01 (home), 044 555 01 02 (work), 079 555 01 03 (cell)\n"
           "email\tann@yahoo.example, ann.stone@alt.example (other)\nlocation\tHauptstr. 3, Bern, BE, 3000, Schweiz";
    QTest::newRow("Apple Contacts, Phone : mobile")
        << "apple-contacts.csv" << false << "Sabine Weber"
        << "phone\t+43 660 555 01 01 (cell), +43 1 555 01 02 (home)\n"
           "email\tsabine@home.example (home), sabine@work.example (work)\nlocation\tRingstraße 1, Wien, 1010, "
           "Österreich";
    // The kinds are home, cell and video; the fourth phone and the third address are expected
    // without one, and still have to be kept.
    QTest::newRow("a web mail export: Email Home, Home Mobile, Phone Video, Car Phone, Home Address")
        << "webmail.csv" << false << "Bob Rossi"
        << "phone\t06 555 01 01 (home), 333 555 01 02 (cell), 06 555 01 03 (video), 333 555 01 04\n"
           "email\tbob@home.example (home), bob@work.example (work), bob@third.example\n"
           "location\tVia Roma 1, Roma, 00184, Italia";
}

void CsvExportsTest::importsEveryColumnOfTheirs()
{
    QFETCH(QString, file);
    QFETCH(bool, windows1252);
    QFETCH(QString, name);
    QFETCH(QString, details);
    // Each sample is imported under the same name, so the result cannot depend on what the file is
    // called.
    QVERIFY(QFile::copy(QStringLiteral(QUORVANE_CSV_DATA "/") + file, folder().path(QStringLiteral("contacts.csv"))));
    // The test writes no Friends list beforehand, so import needs --create to make it.
    QStringList import{QStringLiteral("import"), QStringLiteral("Friends"), QStringLiteral("contacts.csv"),
                       QStringLiteral("--create")};
    if (windows1252)
        import << QStringLiteral("--encoding") << QStringLiteral("windows-1252");
    const CliRun imported = runCliIn(QStringLiteral(QUORVANE_CLI), folder().dir().path(), import);
    // Each sample is expected to give exactly one contact; a heading row taken for a contact would
    // change the count.
    QCOMPARE(imported.out, QStringLiteral("Friends.lst: 1 contact imported, into slot 1\n"));
    QCOMPARE(imported.status, 0);
    // What is left out names no phone, e-mail or address column.
    for (const char *column : {"Phone", "Mobile", "Mail", "Address", "Street", "Telefon", "Adresse"})
        QVERIFY2(!imported.err.contains(QLatin1String(column), Qt::CaseInsensitive) ||
                     imported.err.contains(QStringLiteral("Display Name")) ||
                     imported.err.contains(QStringLiteral("Angezeigter")) ||
                     imported.err.contains(QStringLiteral("Nom complet")) ||
                     imported.err.contains(QStringLiteral("para mostrar")),
                 qPrintable(imported.err));
    // The contact is asked for by the row's name, so a name put together wrongly from its columns
    // fails here, before any detail is compared.
    const CliRun shown = runCliIn(QStringLiteral(QUORVANE_CLI), folder().dir().path(),
                                  {QStringLiteral("show"), QStringLiteral("Friends"), name});
    QCOMPARE(shown.status, 0);
    // The other lines of show are left out, so a job or a note in a sample does not matter to this
    // test. The order is that of show, and the lines are joined without a last line end, as in the
    // rows.
    QStringList kept;
    for (const QString &line : shown.out.split(u'\n')) {
        if (line.startsWith(QStringLiteral("phone\t")) || line.startsWith(QStringLiteral("email\t")) ||
            line.startsWith(QStringLiteral("location\t")))
            kept.append(line);
    }
    QCOMPARE(kept.join(u'\n'), details);
}

QTEST_GUILESS_MAIN(CsvExportsTest)
#include "tst_csvexports.moc"
