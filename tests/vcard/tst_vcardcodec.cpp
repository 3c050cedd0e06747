#include <QtTest>

#include "vcard/vcard.h"

// The vCard reader at its own API: cards byte for byte as phones and address books write them
// (tests/vcard/data/), with the texts each must give the list.
class VCardCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCardsOfOtherPrograms_data();
    void readsTheCardsOfOtherPrograms();
};

void VCardCodecTest::readsTheCardsOfOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("location");

    QTest::newRow("Android's export, vCard 2.1 in quoted-printable UTF-8")
        << "android.vcf" << QString::fromUtf8("Ayşe Özdemir") << QString()
        << "+90 532 123 45 67 (cell), +90 212 555 01 02 (home)"
        << "ayse@example.com.tr (home)" << QString::fromUtf8("Komşu, ikinci kat\r\nZil çalınmıyor")
        << QString::fromUtf8("Bağdat Cd. 12, İstanbul, 34728, Türkiye");
    QTest::newRow("an iPhone's shared contact, vCard 3.0 with groups and labels")
        << "iphone.vcf"
        << "Erik Lindqvist"
        << "Ekke"
        << "+46 70 123 45 67 (cell), +46 8 555 010 20 (work)"
        << "erik@example.se (home)"
        << "Plays the cello, on Sundays"
        << "Storgatan 1, Uppsala, 753 10, Sverige";
    QTest::newRow("Google Contacts' export, vCard 3.0")
        << "google.vcf"
        << "Priya Raman" << QString() << "+91 98765 43210 (cell)"
        << "priya@work.example (work), priya@mail.example" << QString() << "12 MG Road, Bengaluru, KA, 560001, India";
}

void VCardCodecTest::readsTheCardsOfOtherPrograms()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, nickname);
    QFETCH(QString, phone);
    QFETCH(QString, email);
    QFETCH(QString, description);
    QFETCH(QString, location);
    QFile card(QStringLiteral(QUORVANE_VCARD_DATA "/") + file);
    QVERIFY2(card.open(QIODevice::ReadOnly), qPrintable(card.fileName()));

    const QList<Contact> contacts = readVCards(card.readAll(), file);
    QCOMPARE(contacts.size(), 1);
    const Contact &contact = contacts.first();
    QCOMPARE(contact.name, name);
    QCOMPARE(contact.details[0], nickname);
    QCOMPARE(contact.details[3], phone);
    QCOMPARE(contact.details[4], email);
    QCOMPARE(contact.details[5], description);
    QCOMPARE(contact.details[6], location);
}

QTEST_GUILESS_MAIN(VCardCodecTest)
#include "tst_vcardcodec.moc"
