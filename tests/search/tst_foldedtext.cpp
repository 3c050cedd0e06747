/*
 * Runs tables of stored and sought texts through the folded finder and the phone matcher, and
 * compares two ways of folding a character. Qt Test calls each function ending in _data first,
 * then the slot of the same name once for each row, which fetches its columns by name and type.
 * The stored texts are encoded to bytes before they are searched, while phone numbers are reduced
 * by phoneDigits on both sides. The last test has no table and walks through all 256 byte values
 * itself.
 */
#include <QtTest>

#include "search/foldedtext.h"
#include "storage/windows1252.h"

// How the search compares when it ignores accents and case, and how it reads phone numbers.
class FoldedTextTest : public QObject
{
    Q_OBJECT

private slots:
    void findsFoldedText_data();
    void findsFoldedText();
    void matchesNumbers_data();
    void matchesNumbers();
    void byteFoldsAreFoldedText();
};

void FoldedTextTest::findsFoldedText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<bool>("isIn");
    QTest::addColumn<bool>("isWhole");

    QTest::newRow("an accent left out") << "José"
                                        << "jose" << true << true;
    QTest::newRow("an accent typed where none is stored") << "Jose"
                                                          << "JOSÉ" << true << true;
    QTest::newRow("typed decomposed, e and a combining acute") << "Zoë"
                                                               << "Zoe\u0308" << true << true;
    QTest::newRow("a part inside a word") << "Núñez"
                                          << "UNE" << true << false;
    QTest::newRow("sharp s against ss") << "Straße"
                                        << "strasse" << true << true;
    // The fold is "strasse", so "as" takes the a and only the first s that the ß gives: a match
    // may end halfway through one stored byte's fold.
    QTest::newRow("ss found inside the sharp s's fold") << "Straße"
                                                        << "as" << true << false;
    // "Maß" folds to "mass". A finder that stopped at the end of "mas" without seeing the second s
    // would wrongly call this whole.
    QTest::newRow("a sought text that ends inside the sharp s") << "Maß"
                                                                << "mas" << true << false;
    QTest::newRow("the whole text is more than a part of it") << "Ann"
                                                              << "an" << true << false;
    QTest::newRow("ligature and slashed letters keep their letters") << "Œuvre Øre"
                                                                     << "œuvre øre" << true << true;
    QTest::newRow("a different letter") << "Jasé"
                                        << "jose" << false << false;
    QTest::newRow("longer than the stored text") << "Jo"
                                                 << "jose" << false << false;
    // QString::contains is true for an empty text, which is why the cross-check in the test body
    // also asks that the sought text is not empty.
    QTest::newRow("an empty sought text finds nothing") << "Ann"
                                                        << "" << false << false;
}

void FoldedTextTest::findsFoldedText()
{
    QFETCH(QString, stored);
    QFETCH(QString, sought);
    QFETCH(bool, isIn);
    QFETCH(bool, isWhole);
    const QByteArray bytes = encodeText(stored);
    // One finder answers both questions, so a search for a part must leave nothing behind that
    // changes the whole match.
    const FoldedFinder finder(sought);
    QCOMPARE(finder.isIn(bytes), isIn);
    QCOMPARE(finder.isWhole(bytes), isWhole);
    // The byte by byte comparison agrees with folding both texts whole.
    QCOMPARE(foldedText(StoredText(bytes)).contains(foldedText(QStringView(sought))) && !sought.isEmpty(), isIn);
}

void FoldedTextTest::matchesNumbers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<bool>("holds");

    QTest::newRow("the same, spaced otherwise") << "+41 79 555 01 02"
                                                << "+41795550102" << true;
    QTest::newRow("00 for the plus") << "+41 79 555 01 02"
                                     << "0041 79 555 01 02" << true;
    QTest::newRow("national, against international") << "+41 79 555 01 02"
                                                     << "079/555.01.02" << true;
    QTest::newRow("international, against national") << "(079) 555-01-02"
                                                     << "+41 79 555 01 02" << true;
    QTest::newRow("a part of the number") << "+41 79 555 01 02"
                                          << "555 01" << true;
    // The stored number names no country, so +49 can't be ruled out: 79 555 01 02 agrees and that
    // is enough.
    QTest::newRow("another country's code") << "(079) 555-01-02"
                                            << "+49 79 555 01 02" << true;
    QTest::newRow("another number") << "+41 79 555 01 02"
                                    << "+41 79 555 01 03" << false;
    QTest::newRow("a national number is matched whole only") << "079 555 01 02"
                                                             << "+41 79 555 01" << false;
    // 41445550117 does end in 117, so comparing the endings alone would take this for a match.
    QTest::newRow("a short national number matches no long one") << "117"
                                                                 << "+41 44 555 01 17" << false;
    QTest::newRow("text is no number") << "+41 79 555 01 02"
                                       << "call 555" << false;
    // 79 does stand in the stored number, so the refusal comes from the sought text being too
    // short.
    QTest::newRow("two digits are no number") << "+41 79 555 01 02"
                                              << "79" << false;
}

void FoldedTextTest::matchesNumbers()
{
    QFETCH(QString, stored);
    QFETCH(QString, sought);
    QFETCH(bool, holds);
    QCOMPARE(phoneHolds(phoneDigits(stored), phoneDigits(sought)), holds);
}

// The folds written out for the companion's query without Qt are Qt's folds of each character.
void FoldedTextTest::byteFoldsAreFoldedText()
{
    // The counter is an int because a char can't reach 256, and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        const char one = char(byte);
        const QString character = decodeText(StoredText(&one, 1));
        // Whole texts are compared, so a byte whose fold has two letters, as ß has, must give
        // both. The first byte that differs ends the test.
        QCOMPARE(QStringView(byteFold(one)), QStringView(foldedText(QStringView(character))));
    }
}

QTEST_GUILESS_MAIN(FoldedTextTest)
#include "tst_foldedtext.moc"
