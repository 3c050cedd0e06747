/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions, and storesText,
 * which compares the two without encoding. Tables give bytes with the text they stand for, and
 * text that has no byte. The ways of encoding are held against each other: encodeText throws where
 * tryEncodeText returns nothing, and storesText must agree with both.
 */
#include <QtTest>

#include "storage/windows1252.h"
#include "tests/common/errorof.h"

class Windows1252Test : public QObject
{
    Q_OBJECT

private slots:
    void decodes_data();
    void decodes();
    void everyByteRoundTrips();
    void refusesWhatItCannotHold_data();
    void refusesWhatItCannotHold();
    void comparesWithStoredBytes_data();
    void comparesWithStoredBytes();
};

void Windows1252Test::decodes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("Ann") << QStringLiteral("Ann");
    QTest::newRow("euro") << QByteArray("\x80") << QString(QChar(0x20AC));
    QTest::newRow("curly quotes") << QByteArray("\x93x\x94") << QString(QChar(0x201C)) + u'x' + QChar(0x201D);
    // These five bytes have no character in Windows-1252. Each decodes to the control of the same
    // number, 0x81 to U+0081, so that it can be written back unchanged.
    QTest::newRow("unassigned byte") << QByteArray("\x81\x8D\x8F\x90\x9D")
                                     << QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D");
    // A hex escape takes in every hex digit after it. The l after \xFC ends it here; a letter from
    // a to f would become part of the number.
    QTest::newRow("latin-1 half") << QByteArray("Jos\xE9 M\xFCller") << QString::fromUtf8("José Müller");
    QTest::newRow("y diaeresis capital") << QByteArray("\x9F") << QString(QChar(0x0178));
}

void Windows1252Test::decodes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(decodeText(bytes), text);
    QCOMPARE(encodeText(text), bytes);
    QVERIFY(storesText(bytes, text));
}

void Windows1252Test::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Passing for all 256 values also means that no two bytes decode to the same text.
    QCOMPARE(encodeText(decodeText(all)), all);
}

void Windows1252Test::refusesWhatItCannotHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");
    QTest::newRow("greek") << QString::fromUtf8("Ωmega") << QStringLiteral("\"Ω\" (U+03A9)");
    // U+1F600 is two QChars, D83D and DE00. The message has to join them into one character and
    // one code point.
    QTest::newRow("emoji, a surrogate pair") << QString::fromUtf8("hi 😀") << QStringLiteral("\"😀\" (U+1F600)");
    // Byte 0x80 means the euro sign, U+20AC, so U+0080 has no byte left. Only the code point is
    // looked for in the message.
    QTest::newRow("C1 control that 0x80 does not mean") << QString(QChar(0x80)) << QStringLiteral("(U+0080)");
}

void Windows1252Test::refusesWhatItCannotHold()
{
    QFETCH(QString, text);
    QFETCH(QString, named);
    QVERIFY(!tryEncodeText(text));
    // encodeText is expected to throw here; errorOf hands back the message.
    const QString failure = errorOf([&] { encodeText(text); });
    QVERIFY2(failure.contains(named), qPrintable(failure));
}

// storesText says what comparing with encodeText's bytes would, without making them.
void Windows1252Test::comparesWithStoredBytes_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stores");
    QTest::newRow("equal") << QByteArray("Ann") << QStringLiteral("Ann") << true;
    QTest::newRow("both empty") << QByteArray() << QString() << true;
    QTest::newRow("longer text") << QByteArray("Ann") << QStringLiteral("Anne") << false;
    QTest::newRow("shorter text") << QByteArray("Anne") << QStringLiteral("Ann") << false;
    QTest::newRow("case differs") << QByteArray("Ann") << QStringLiteral("ann") << false;
    QTest::newRow("euro sign") << QByteArray("\x80") << QString(QChar(0x20AC)) << true;
    // A comparison of plain numbers would call these equal, yet 0x80 stands for U+20AC.
    QTest::newRow("C1 control against its own byte") << QByteArray("\x80") << QString(QChar(0x80)) << false;
    QTest::newRow("Latin-1 letter") << QByteArray("Jos\xE9") << QString::fromUtf8("José") << true;
    // An encoder that put ? for what it cannot hold would produce exactly these bytes, so a match
    // here would be false.
    QTest::newRow("character no file holds") << QByteArray("?mega") << QString::fromUtf8("Ωmega") << false;
}

void Windows1252Test::comparesWithStoredBytes()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, text);
    QFETCH(bool, stores);
    QCOMPARE(storesText(stored, text), stores);
    const std::optional<QByteArray> encoded = tryEncodeText(text);
    // Text that cannot be encoded gives no value; && stops before reading it, and the row must
    // then expect false.
    QCOMPARE(encoded && *encoded == stored, stores);
}

QTEST_GUILESS_MAIN(Windows1252Test)
#include "tst_windows1252.moc"
