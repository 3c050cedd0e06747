#include <QtTest>

#include "tests/common/listbuilder.h"
#include "tests/sync/carddavbook.h"

// A list and the phone's address book on a real CardDAV server, kept in step by vdirsyncer and
// quorvane-cli sync, as a user sets them up.
class CardDavSyncTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void phoneCardComesDown_data();
    void phoneCardComesDown();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<CardDavBook> m_book;
    QString m_vdir;
};

void CardDavSyncTest::init()
{
    QVERIFY2(!CardDavBook::principalUrl().isEmpty(), "run through tests/sync/with-carddav.sh");
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_vdir = m_root->filePath(QStringLiteral("phone"));
    // A book of its own for each test and row.
    const QString name = QString::fromLatin1(QTest::currentTestFunction()) + u'-' +
                         QString::number(qHash(QString::fromUtf8(QTest::currentDataTag())));
    m_book = std::make_unique<CardDavBook>(name, QDir(m_root->path()), m_vdir);
    QString error;
    QVERIFY2(m_book->create(&error), qPrintable(error));
}

void CardDavSyncTest::cleanup()
{
    m_book.reset();
    m_root.reset();
}

void CardDavSyncTest::phoneCardComesDown_data()
{
    QTest::addColumn<QByteArray>("card");
    QTest::newRow("a phone's card with a foreign UID")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Phone//Contacts 1.0//EN\r\nUID:4F3A-99B1\r\n"
                      "N:Doe;Jane;;;\r\nFN:Jane Doe\r\nORG:Acme Inc.;\r\nTEL;TYPE=CELL:+41 79 123 45 67\r\n"
                      "TEL;TYPE=WORK,VOICE:+41 44 987 65 43\r\nEND:VCARD\r\n");
}

void CardDavSyncTest::phoneCardComesDown()
{
    QFETCH(QByteArray, card);
    QCOMPARE(m_book->put(QStringLiteral("4F3A-99B1.vcf"), card), QStringLiteral("201"));
    QString error;
    QVERIFY2(m_book->sync(&error), qPrintable(error));
    const QStringList files = QDir(m_vdir).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The server keeps the card in its own words (its order, its values), and vdirsyncer stores them
    // with the line ends of the system.
    QCOMPARE(fileBytes(QDir(m_vdir).filePath(files.first())),
             m_book->get(QStringLiteral("4F3A-99B1.vcf")).replace("\r\n", "\n"));
    QCOMPARE(m_book->resources(), QStringList{QStringLiteral("4F3A-99B1.vcf")});
}

QTEST_GUILESS_MAIN(CardDavSyncTest)
#include "tst_carddavsync.moc"
