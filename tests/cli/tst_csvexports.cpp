#include <QtTest>

#include "tests/common/clirun.h"
#include "tests/common/listbuilder.h"

// import of the contacts CSV that other programs write, each header as that program writes it, in
// its encoding: every phone, e-mail and address column lands in the list's details.
class CsvExportsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void importsEveryColumnOfTheirs_data();
    void importsEveryColumnOfTheirs();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

enum class Encoding
{
    Utf8,
    Utf8WithMark,
    Windows1252,
};

QByteArray encoded(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return text.toUtf8();
    case Encoding::Utf8WithMark:
        return "\xEF\xBB\xBF" + text.toUtf8();
    case Encoding::Windows1252:
        return encodeText(text);
    }
    return {};
}

} // namespace

void CsvExportsTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void CsvExportsTest::cleanup()
{
    m_dir.reset();
}

void CsvExportsTest::importsEveryColumnOfTheirs_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<Encoding>("encoding");
    QTest::addColumn<QString>("name");
    // The phone, email and location lines of show.
    QTest::addColumn<QString>("details");

    QTest::newRow("Google, its oldest layout (Section 1 - ...)")
        << "Name,E-mail,Notes,Section 1 - Description,Section 1 - Email,Section 1 - IM,Section 1 - Phone,"
           "Section 1 - Mobile,Section 1 - Pager,Section 1 - Fax,Section 1 - Company,Section 1 - Title,"
           "Section 1 - Other,Section 1 - Address\r\n"
           "Ann Stone,ann@gmail.example,,Personal,ann@home.example,,044 555 01 01,079 555 01 02,,,,,,"
           "\"Hauptstr. 3, 3000 Bern\"\r\n"
        << Encoding::Utf8 << "Ann Stone"
        << "phone\t044 555 01 01, 079 555 01 02 (cell)\nemail\tann@gmail.example, ann@home.example\n"
           "location\tHauptstr. 3, 3000 Bern";
    QTest::newRow("Google, numbered values")
        << "Name,Given Name,Additional Name,Family Name,Yomi Name,Given Name Yomi,Nickname,Notes,Group Membership,"
           "E-mail 1 - Type,E-mail 1 - Value,E-mail 2 - Type,E-mail 2 - Value,Phone 1 - Type,Phone 1 - Value,"
           "Phone 2 - Type,Phone 2 - Value,Address 1 - Type,Address 1 - Formatted,Address 1 - Street,"
           "Address 1 - City,Address 1 - Postal Code,Address 1 - Country\r\n"
           "José Núñez,José,,Núñez,,,,,* myContacts,* Home,jose@example.org,Work,jn@work.example,Mobile,"
           "+41 79 555 01 02 ::: +41 79 555 01 09,Work,+41 44 555 01 03,Home,\"Bahnhofstrasse 1\n8001 Zürich\","
           "Bahnhofstrasse 1,Zürich,8001,CH\r\n"
        << Encoding::Utf8 << "José Núñez"
        << "phone\t+41 79 555 01 02 (cell), +41 79 555 01 09 (cell), +41 44 555 01 03 (work)\n"
           "email\tjose@example.org (home), jn@work.example (work)\nlocation\tBahnhofstrasse 1\\n8001 Zürich";
    QTest::newRow("Google, the new layout (First Name, Label)")
        << "First Name,Middle Name,Last Name,Phonetic First Name,Nickname,Organization Name,Labels,"
           "E-mail 1 - Label,E-mail 1 - Value,Phone 1 - Label,Phone 1 - Value,Address 1 - Label,"
           "Address 1 - Formatted,Address 1 - Street,Address 1 - City\r\n"
           "Chloé,,Legère,,,Acme,* myContacts,* Other,chloe@example.net,Home Fax,01 55 55 01 01,Work,,"
           "12 rue de la Paix,Paris\r\n"
        << Encoding::Utf8WithMark << "Chloé Legère"
        << "phone\t01 55 55 01 01 (fax)\nemail\tchloe@example.net (other)\nlocation\t12 rue de la Paix, Paris";
    QTest::newRow("Outlook, English, Windows-1252")
        << "\"Title\",\"First Name\",\"Middle Name\",\"Last Name\",\"Suffix\",\"Company\",\"Department\","
           "\"Job Title\",\"Business Street\",\"Business City\",\"Business Postal Code\",\"Business Country/Region\","
           "\"Home Street\",\"Home City\",\"Assistant's Phone\",\"Business Fax\",\"Business Phone\",\"Car Phone\","
           "\"Home Phone\",\"Mobile Phone\",\"Radio Phone\",\"E-mail Address\",\"E-mail Type\","
           "\"E-mail Display Name\",\"E-mail 2 Address\",\"Government ID Number\",\"Notes\"\r\n"
           "\"Dr.\",\"Zoë\",\"\",\"Dubois\",\"\",\"Acme\",\"\",\"\",\"1 "
           "Quai\",\"Genève\",\"1201\",\"Suisse\",\"\",\"\","
           "\"\",\"022 555 01 09\",\"022 555 01 01\",\"079 555 01 07\",\"\",\"079 555 01 02\",\"\","
           "\"zoe@acme.example\",\"SMTP\",\"Zoë Dubois (zoe@acme.example)\",\"zoe@home.example\",\"756.1234\","
           "\"\"\r\n"
        << Encoding::Windows1252 << "Dr. Zoë Dubois"
        << "phone\t022 555 01 09 (fax), 022 555 01 01 (work), 079 555 01 07, 079 555 01 02 (cell)\n"
           "email\tzoe@acme.example, zoe@home.example\nlocation\t1 Quai, Genève, 1201, Suisse";
    QTest::newRow("Outlook, German, Windows-1252")
        << "\"Vorname\",\"Weitere Vornamen\",\"Nachname\",\"Firma\",\"Straße geschäftlich\",\"Ort geschäftlich\","
           "\"Region geschäftlich\",\"Postleitzahl geschäftlich\",\"Land/Region geschäftlich\",\"Fax geschäftlich\","
           "\"Telefon geschäftlich\",\"Autotelefon\",\"Telefon privat\",\"Mobiltelefon\",\"E-Mail-Adresse\","
           "\"E-Mail-Typ\",\"E-Mail: Angezeigter Name\",\"E-Mail 2: Adresse\"\r\n"
           "\"Jürgen\",\"\",\"Weiß\",\"Müller GmbH\",\"Industriestraße 5\",\"München\",\"Bayern\",\"80331\","
           "\"Deutschland\",\"+49 89 555 02\",\"+49 89 555 01\",\"0171 555 03\",\"\",\"0172 555 04\","
           "\"juergen@firma.example\",\"SMTP\",\"Jürgen Weiß (juergen@firma.example)\",\"jw@privat.example\"\r\n"
        << Encoding::Windows1252 << "Jürgen Weiß"
        << "phone\t+49 89 555 02 (fax), +49 89 555 01 (work), 0171 555 03, 0172 555 04 (cell)\n"
           "email\tjuergen@firma.example, jw@privat.example\n"
           "location\tIndustriestraße 5, München, Bayern, 80331, Deutschland";
    QTest::newRow("Outlook, French, Windows-1252")
        << "\"Prénom\",\"Deuxième prénom\",\"Nom\",\"Société\",\"Rue (domicile)\",\"Ville (domicile)\","
           "\"Code postal (domicile)\",\"Pays/Région (domicile)\",\"Téléphone (bureau)\",\"Télécopie (bureau)\","
           "\"Téléphone (domicile)\",\"Tél. mobile\",\"Adresse de messagerie\","
           "\"Nom complet de l'adresse de messagerie\",\"Adresse de messagerie 2\"\r\n"
           "\"Émile\",\"\",\"Lefèvre\",\"\",\"3 rue Haute\",\"Lyon\",\"69001\",\"France\",\"04 55 55 01 01\","
           "\"\",\"04 55 55 01 02\",\"06 55 55 01 03\",\"emile@exemple.fr\",\"Émile Lefèvre\",\"\"\r\n"
        << Encoding::Windows1252 << "Émile Lefèvre"
        << "phone\t04 55 55 01 01 (work), 04 55 55 01 02 (home), 06 55 55 01 03 (cell)\n"
           "email\temile@exemple.fr\nlocation\t3 rue Haute, Lyon, 69001, France";
    QTest::newRow("Outlook, Spanish, Windows-1252")
        << "\"Nombre\",\"Segundo nombre\",\"Apellidos\",\"Organización\",\"Calle del domicilio\","
           "\"Ciudad de residencia\",\"Código postal de residencia\",\"País o región de residencia\","
           "\"Teléfono del trabajo\",\"Teléfono particular\",\"Teléfono móvil\","
           "\"Dirección de correo electrónico\",\"Nombre para mostrar del correo electrónico\"\r\n"
           "\"Marta\",\"\",\"Rossi García\",\"\",\"Calle Mayor 1\",\"Madrid\",\"28013\",\"España\","
           "\"91 555 01 01\",\"\",\"600 555 01 02\",\"marta@ejemplo.es\",\"Marta Rossi\"\r\n"
        << Encoding::Windows1252 << "Marta Rossi García"
        << "phone\t91 555 01 01 (work), 600 555 01 02 (cell)\nemail\tmarta@ejemplo.es\n"
           "location\tCalle Mayor 1, Madrid, 28013, España";
    QTest::newRow("Thunderbird, English, a comma ending each row")
        << "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Screen Name,Work Phone,"
           "Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,Home City,Home State,"
           "Home ZipCode,Home Country,Work Address,Work City,Job Title,Organization,Notes,\r\n"
           "Noah,Berg,Noah Berg,,noah@example.org,noah@old.example,,,+46 8 555 01 01,,,+46 70 555 01 02,"
           "Storgatan 1,,Stockholm,,111 22,Sverige,,,,,,\r\n"
        << Encoding::Utf8 << "Noah Berg"
        << "phone\t+46 8 555 01 01 (home), +46 70 555 01 02 (cell)\nemail\tnoah@example.org, noah@old.example\n"
           "location\tStorgatan 1, Stockholm, 111 22, Sverige";
    QTest::newRow("Thunderbird, German")
        << "Vorname,Nachname,Anzeigename,Spitzname,Primäre E-Mail-Adresse,Sekundäre E-Mail-Adresse,"
           "Tel. dienstlich,Tel. privat,Fax-Nummer,Pager-Nummer,Mobil-Tel.-Nr.,Privat: Adresse,Privat: Adresse 2,"
           "Privat: Ort,Privat: Bundesland,Privat: PLZ,Privat: Land\r\n"
           "Anna,Novak,,,anna@example.de,,030 555 01 01,,,,0151 555 01 02,Unter den Linden 1,,Berlin,,10117,"
           "Deutschland\r\n"
        << Encoding::Utf8 << "Anna Novak"
        << "phone\t030 555 01 01 (work), 0151 555 01 02 (cell)\nemail\tanna@example.de\n"
           "location\tUnter den Linden 1, Berlin, 10117, Deutschland";
    QTest::newRow("Yahoo: First and Last before Company, its Title a job")
        << "First,Middle,Last,Nickname,Email,Category,Distribution Lists,Messenger ID,Home,Work,Pager,Fax,Mobile,"
           "Other,Yahoo Phone,Primary,Alternate Email 1,Alternate Email 2,Personal Website,Business Website,Title,"
           "Company,Work Address,Work City,Work State,Work ZIP,Work Country,Home Address,Home City,Home State,"
           "Home ZIP,Home Country,Birthday,Anniversary,Custom 1,Custom 2,Custom 3,Custom 4,Comments\r\n"
           "Ann,,Stone,,ann@yahoo.example,,,ann77,044 555 01 01,044 555 01 02,,,079 555 01 03,,,,"
           "ann.stone@alt.example,,,,Engineer,Acme AG,Hauptstr. 3,Bern,BE,3000,Schweiz,,,,,,,,,,,,\r\n"
        << Encoding::Utf8 << "Ann Stone"
        << "phone\t044 555 01 01 (home), 044 555 01 02 (work), 079 555 01 03 (cell)\n"
           "email\tann@yahoo.example, ann.stone@alt.example (other)\nlocation\tHauptstr. 3, Bern, BE, 3000, Schweiz";
    QTest::newRow("Apple Contacts, Phone : mobile")
        << "First name,Last name,Organization,Phone : mobile,Phone : home,Email : home,Email : work,"
           "Address : home : street,Address : home : city,Address : home : ZIP,Address : home : country\r\n"
           "Sabine,Weber,,+43 660 555 01 01,+43 1 555 01 02,sabine@home.example,sabine@work.example,"
           "Ringstraße 1,Wien,1010,Österreich\r\n"
        << Encoding::Utf8 << "Sabine Weber"
        << "phone\t+43 660 555 01 01 (cell), +43 1 555 01 02 (home)\n"
           "email\tsabine@home.example (home), sabine@work.example (work)\nlocation\tRingstraße 1, Wien, 1010, "
           "Österreich";
    QTest::newRow("a web mail export: Email Home, Home Mobile, Phone Video, Car Phone, Home Address")
        << "First Name,Last Name,Display Name,Email Home,Email Work,E-mail 2,Phone Home,Home Mobile,Phone Video,"
           "Car Phone,Home Address,Home City,Home Postal Code,Home Country\r\n"
           "Bob,Rossi,Bob Rossi,bob@home.example,bob@work.example,bob@third.example,06 555 01 01,333 555 01 02,"
           "06 555 01 03,333 555 01 04,Via Roma 1,Roma,00184,Italia\r\n"
        << Encoding::Utf8 << "Bob Rossi"
        << "phone\t06 555 01 01 (home), 333 555 01 02 (cell), 06 555 01 03 (video), 333 555 01 04\n"
           "email\tbob@home.example (home), bob@work.example (work), bob@third.example\n"
           "location\tVia Roma 1, Roma, 00184, Italia";
}

void CsvExportsTest::importsEveryColumnOfTheirs()
{
    QFETCH(QString, csv);
    QFETCH(Encoding, encoding);
    QFETCH(QString, name);
    QFETCH(QString, details);
    QVERIFY(writeBytes(m_dir->filePath(QStringLiteral("contacts.csv")), encoded(csv, encoding)));
    QStringList import{QStringLiteral("import"), QStringLiteral("Friends"), QStringLiteral("contacts.csv"),
                       QStringLiteral("--create")};
    if (encoding == Encoding::Windows1252)
        import << QStringLiteral("--encoding") << QStringLiteral("windows-1252");
    const CliRun imported = runCliIn(QStringLiteral(QUORVANE_CLI), m_dir->path(), import);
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
    const CliRun shown = runCliIn(QStringLiteral(QUORVANE_CLI), m_dir->path(),
                                  {QStringLiteral("show"), QStringLiteral("Friends"), name});
    QCOMPARE(shown.status, 0);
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
