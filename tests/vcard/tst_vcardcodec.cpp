#include <QtTest>

#include "vcard/cardpatch.h"
#include "vcard/vcard.h"

// The vCard reader at its own API: cards byte for byte as phones and address books write them
// (tests/vcard/golden/NAME.vcf), each beside the texts its contacts must give the list
// (NAME.txt: a line that says what the file is, then for each contact its name, its seven details
// and its aliases, "\r", "\n" and "\\" standing for a carriage return, a line feed and a backslash).
// A file of one card is also read as the sync reads a card of a vdir, on the same lines.
class VCardCodecTest : public QObject
{
    Q_OBJECT

private slots:
    void readsTheCardsOfOtherPrograms_data();
    void readsTheCardsOfOtherPrograms();
};

namespace {

const QString kGolden = QStringLiteral(QUORVANE_VCARD_DATA);

// The details in the order of NameRecord::kDetails, as the golden texts name them.
const std::array<QString, kDetailCount> kDetailNames = {
    QStringLiteral("nickname"), QStringLiteral("height"),      QStringLiteral("weight"),  QStringLiteral("phone"),
    QStringLiteral("email"),    QStringLiteral("description"), QStringLiteral("location")};

QString escaped(QString text)
{
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\r', QStringLiteral("\\r"))
        .replace(u'\n', QStringLiteral("\\n"));
}

// The contacts as a golden text writes them, without its first line.
QStringList goldenLines(const QList<Contact> &contacts)
{
    QStringList lines;
    for (const Contact &contact : contacts) {
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(QStringLiteral("name: ") + escaped(contact.name));
        for (int i = 0; i < kDetailCount; ++i) {
            const QString &detail = contact.details[std::size_t(i)];
            lines.append(kDetailNames[std::size_t(i)] + u':' + (detail.isEmpty() ? QString() : u' ' + escaped(detail)));
        }
        for (const QString &alias : contact.aliases)
            lines.append(QStringLiteral("alias: ") + escaped(alias));
    }
    return lines;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

} // namespace

void VCardCodecTest::readsTheCardsOfOtherPrograms_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("texts");
    const QStringList cards = QDir(kGolden).entryList({QStringLiteral("*.vcf")}, QDir::Files, QDir::Name);
    QVERIFY2(!cards.isEmpty(), qPrintable(kGolden));
    for (const QString &card : cards) {
        const QString golden = kGolden + u'/' + QFileInfo(card).completeBaseName() + QStringLiteral(".txt");
        QStringList texts = QString::fromUtf8(fileBytes(golden)).split(u'\n');
        if (texts.last().isEmpty())
            texts.removeLast();
        const QString title = texts.takeFirst();
        QVERIFY2(title.startsWith(QStringLiteral("# ")), qPrintable(golden));
        QTest::newRow(qPrintable(card + QStringLiteral(": ") + title.sliced(2))) << card << texts;
    }
}

void VCardCodecTest::readsTheCardsOfOtherPrograms()
{
    QFETCH(QString, card);
    QFETCH(QStringList, texts);

    const QByteArray bytes = fileBytes(kGolden + u'/' + card);
    const QList<Contact> contacts = readVCards(bytes, card);
    QCOMPARE(goldenLines(contacts), texts);
    if (contacts.size() == 1)
        QCOMPARE(goldenLines({mappedContact(readCardLines(bytes, card), card)}), texts);
}

QTEST_GUILESS_MAIN(VCardCodecTest)
#include "tst_vcardcodec.moc"
