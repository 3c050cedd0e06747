/*
 * Runs the command-line program as separate processes over a small folder of lists made anew for
 * each data row. The output of the commands on Qt is the measure, so no expected text stands here.
 * A row brings a function that damages the folder, the arguments, and whether the program should
 * manage alone. The folder is built, then damaged, then read by three runs in turn: the program,
 * the commands, and a copy of the program on its own. A failed check inside a damaging function
 * ends just that function, so the test asks for failures itself before it starts a run.
 */
#include <QtTest>

#include <functional>

#include "storage/listfile.h"
#include "storage/listregister.h"
#include "tests/common/clirun.h"
#include "tests/common/listbuilder.h"

// quorvane-cli answers the plain searches and queries itself, without Qt, and hands everything else
// to the commands on Qt (QUORVANE_CLI_COMMANDS). Every run here goes through both, on whole and on
// damaged folders, and must give the same output, messages and exit status byte for byte; a copy of
// quorvane-cli alone, with no commands beside it, shows which runs it answered itself.
class QuickAnswersTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each row, after the table of rows is built. Damage done for one row
    // so does not reach the next, and the table can hold functions on the folder but not touch it.
    void init();
    void sameAsTheCommands_data();
    void sameAsTheCommands();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

using Damage = std::function<void(const QDir &)>;

QString programAlone()
{
    // Static, so the folder and the copy in it last until the process ends and the rows share
    // them. Made per call, the folder would be removed before the caller could run the path it was
    // given.
    static QTemporaryDir alone;
    QString copy = alone.filePath(QStringLiteral("quorvane-cli"));
    if (!QFile::exists(copy))
        QFile::copy(QStringLiteral(QUORVANE_CLI), copy);
    return copy;
}

// Runs program in folder; an argument "\\377" is given as that byte alone, which no UTF-8 holds.
CliBytes runIn(const QString &program, const QString &folder, const QStringList &arguments)
{
    // In the script $0 is "sh" and $1 the program. The loop takes its words once, at the start;
    // each pass shifts one argument off the front and appends it, as it was or turned into the
    // byte, so after the last pass they stand in their first order. For example, a b goes to b a
    // and back to a b. The detour is needed because QProcess encodes a QString and cannot pass on
    // a lone byte 0xFF. With exec the exit status is the program's own.
    QStringList shell{QStringLiteral("-c"),
                      QStringLiteral("p=$1; shift; for a; do shift; if [ \"$a\" = '\\377' ]; "
                                     "then set -- \"$@\" \"$(printf '\\377')\"; else set -- "
                                     "\"$@\" \"$a\"; fi; done; exec \"$p\" \"$@\""),
                      QStringLiteral("sh"), program};
    return runCliBytes(QStringLiteral("/bin/sh"), folder, shell + arguments);
}

void replaceIn(const QString &path, const QByteArray &from, const QByteArray &to)
{
    // Just the first occurrence is changed. A text that is not there fails the test, as the row
    // would otherwise run on a whole folder and still pass for a damaged one.
    QByteArray bytes = fileBytes(path);
    const qsizetype at = bytes.indexOf(from);
    QVERIFY2(at >= 0, qPrintable(path));
    bytes.replace(at, from.size(), to);
    QVERIFY(writeBytes(path, bytes));
}

} // namespace

// Friends: names with accents, a backslash, a tab, a character the terminal would take as a
// control (U+0081, stored as byte 0x81) and aliases; Café, a list whose name is no ASCII (its file
// name UTF-8, its register entry a Windows-1252 byte); Work, a second Ann.
void QuickAnswersTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QDir dir(m_dir->path());
    // Details go by position: the fourth is the phone, the fifth the e-mail. Both e-mail texts
    // hold two addresses, one with a kind in brackets.
    const QStringList joseDetails{
        {}, {}, {}, QStringLiteral("+41 79 555 01 02"), QStringLiteral("jose@example.org, jn@work.example (work)")};
    ListBuilder()
        .name(1, QStringLiteral("José Núñez"))
        .details(1, joseDetails)
        .name(2, QStringLiteral("Ann"))
        .alias(2, 1, QStringLiteral("Red"))
        .alias(2, 50, QStringLiteral("Nannie"))
        .name(3, QStringLiteral("C:\\Ann"))
        .alias(3, 2, QStringLiteral("Red"))
        .name(4, QStringLiteral("Tab\tAnn\u0081"))
        .details(4, {{}, {}, {}, {}, QStringLiteral("tab@example.org"), {}, {}})
        .name(50, QStringLiteral("Ann"))
        .writeTo(dir, QStringLiteral("Friends.lst"));
    ListBuilder()
        .name(7, QStringLiteral("Zoë € Weber"))
        .name(8, QStringLiteral("Hans Straße"))
        .details(8, {{}, {}, {}, {}, QStringLiteral("hans@example.org, , x@example.org"), {}, {}})
        .details(7, {{}, {}, {}, {}, QStringLiteral("zoe@example.org (home), ZW@work.example"), {}, {}})
        .alias(7, 3, QStringLiteral("Red"))
        .writeTo(dir, QStringLiteral("Café.lst"));
    ListBuilder()
        .name(10, QStringLiteral("Ann"))
        .details(10, {{}, {}, {}, {}, QStringLiteral("ann@work.example"), {}, {}})
        .writeTo(dir, QStringLiteral("Work.lst"));
    for (const char *list : {"Friends", "Café", "Work"})
        RegisterList(dir, encodeText(QString::fromUtf8(list)));
}

void QuickAnswersTest::sameAsTheCommands_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QStringList>("arguments");
    // Whether quorvane-cli answers without the commands.
    QTest::addColumn<bool>("alone");

    const Damage whole = [](const QDir &) {};
    const Damage cutInHalf = [](const QDir &dir) {
        const QString path = dir.filePath(QStringLiteral("Friends.lst"));
        const QByteArray bytes = fileBytes(path);
        QVERIFY(writeBytes(path, bytes.first(bytes.size() / 2)));
    };
    // Turns the first "","" of Work.lst into ""x"", so a letter stands where the comma between two
    // empty items was. The other two lists stay whole.
    const Damage letterForComma = [](const QDir &dir) {
        replaceIn(dir.filePath(QStringLiteral("Work.lst")), "\"\",\"\"", "\"\"x\"\"");
    };
    // Writes Re"d with its quote doubled, inside the quotes of the item. The lone quote of the
    // next function ends the item early instead.
    const Damage doubledQuote = [](const QDir &dir) {
        replaceIn(dir.filePath(QStringLiteral("Friends.lst")), "\"Red\"", "\"Re\"\"d\"");
    };
    const Damage quoteInTheMiddle = [](const QDir &dir) {
        replaceIn(dir.filePath(QStringLiteral("Café.lst")), "\"Red\"", "\"Re\"d\"");
    };
    const Damage missingList = [](const QDir &dir) {
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Café.lst"))));
    };
    const Damage missingRegister = [](const QDir &dir) { QVERIFY(QFile::remove(dir.filePath(kRegisterFileName))); };
    const Damage registerCut = [](const QDir &dir) {
        const QString path = dir.filePath(kRegisterFileName);
        QVERIFY(writeBytes(path, fileBytes(path).first(20)));
    };
    const Damage wayUp = [](const QDir &dir) { RegisterList(dir, "../Work"); };
    const Damage notUtf8Entry = [](const QDir &dir) {
        // A register entry of bytes that are no UTF-8 (Windows-1252 for "ÿ\xfe"), naming a list there.
        RegisterList(dir, "\xff\xfe");
        ListBuilder().name(1, QStringLiteral("Ann")).writeTo(dir, QStringLiteral("ÿþ.lst"));
    };
    const Damage listIsAFolder = [](const QDir &dir) {
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("Work.lst"))));
        QVERIFY(dir.mkdir(QStringLiteral("Work.lst")));
    };

    const QString ann = QStringLiteral("Ann");
    const QString red = QStringLiteral("Red");
    const QString search = QStringLiteral("search");
    const QString query = QStringLiteral("query");
    // Rows state no expected output. A new one needs a name, the damage, the arguments and the
    // last flag, which is false when the run has to be handed on.
    const auto row = [](const char *name, const Damage &damage, const QStringList &arguments, bool alone) {
        QTest::newRow(name) << damage << arguments << alone;
    };
    row("name", whole, {search, ann}, true);
    row("name and alias", whole, {search, ann, red}, true);
    row("alias alone", whole, {search, QString(), red}, true);
    row("accents and a Windows-1252 list name", whole, {search, QStringLiteral("Zoë € Weber")}, true);
    row("backslash", whole, {search, QStringLiteral("C:\\Ann")}, true);
    row("tab and control", whole, {search, QStringLiteral("Tab\tAnn\u0081")}, true);
    row("nothing found", whole, {search, QStringLiteral("Nobody")}, true);
    row("no Windows-1252", whole, {search, QStringLiteral("Ωmega")}, true);
    row("--dir", whole, {QStringLiteral("--dir"), QStringLiteral("."), search, ann}, true);
    row("--dir=", whole, {QStringLiteral("--dir=."), search, ann}, true);
    // The four characters \377 here become one byte on the way, in runIn.
    row("no UTF-8", whole, {search, QStringLiteral("\\377")}, false);
    row("--json", whole, {search, QStringLiteral("--json"), ann}, false);
    row("-i", whole, {search, QStringLiteral("-i"), QStringLiteral("ann")}, false);
    row("option last", whole, {search, ann, QStringLiteral("--part")}, false);
    row("no name", whole, {search}, false);
    row("three texts", whole, {search, ann, red, red}, false);
    row("--version", whole, {QStringLiteral("--version")}, false);
    row("--help", whole, {QStringLiteral("--help")}, false);
    row("unknown command", whole, {QStringLiteral("find"), ann}, false);
    row("folder not there", whole, {QStringLiteral("--dir"), QStringLiteral("nowhere"), search, ann}, false);
    row("empty folder name", whole, {QStringLiteral("--dir="), search, ann}, false);
    row("cut in half", cutInHalf, {search, ann}, false);
    row("a letter for a comma", letterForComma, {search, ann}, false);
    // A doubled quote in a list makes the exact search hand the run on, whatever text it looks
    // for; the query for "ann" further down still answers alone on the same folder.
    row("a doubled quote", doubledQuote, {search, QString(), QStringLiteral("Re\"d")}, false);
    row("a doubled quote, other text", doubledQuote, {search, ann}, false);
    row("a quote in a text", quoteInTheMiddle, {search, ann}, false);
    row("a missing list", missingList, {search, ann}, false);
    row("a missing Lists.dat", missingRegister, {search, ann}, false);
    row("Lists.dat cut", registerCut, {search, ann}, false);
    row("an entry out of the folder", wayUp, {search, ann}, false);
    row("an entry of bytes no UTF-8 holds", notUtf8Entry, {search, ann}, true);
    row("a list that is a folder", listIsAFolder, {search, ann}, false);
    row("query a name", whole, {query, QStringLiteral("ann")}, true);
    row("query accents", whole, {query, QStringLiteral("JOSE")}, true);
    row("query an address alone", whole, {query, QStringLiteral("WORK.example")}, true);
    row("query an alias", whole, {query, QStringLiteral("nanni")}, true);
    row("query a tab and a control", whole, {query, QStringLiteral("tab@")}, true);
    row("query a sharp s", whole, {query, QStringLiteral("Strasse")}, true);
    row("query nothing found", whole, {query, QStringLiteral("nobody")}, true);
    row("query an empty text", whole, {query, QString()}, true);
    row("query a number", whole, {query, QStringLiteral("555")}, true);
    // This option is taken before or after the text, but given twice it sends the run to the
    // commands.
    row("query --no-first-line", whole, {query, QStringLiteral("--no-first-line"), ann}, true);
    row("query --no-first-line last", whole, {query, ann, QStringLiteral("--no-first-line")}, true);
    row("query --no-first-line twice", whole,
        {query, QStringLiteral("--no-first-line"), ann, QStringLiteral("--no-first-line")}, false);
    row("query --json", whole, {query, QStringLiteral("--json"), ann}, false);
    row("query no Windows-1252", whole, {query, QStringLiteral("Ωmega")}, false);
    row("query a quote", whole, {query, QStringLiteral("a\"b")}, false);
    row("query no UTF-8", whole, {query, QStringLiteral("\\377")}, false);
    row("query two texts", whole, {query, ann, red}, false);
    row("query cut in half", cutInHalf, {query, ann}, false);
    row("query a damaged list that holds the text", letterForComma, {query, ann}, false);
    // The same damage in Work.lst as in the row above, but that list does not hold "zoe", so the
    // damage does not stop the quick answer.
    row("query a damaged list that does not", letterForComma, {query, QStringLiteral("zoe")}, true);
    row("query a doubled quote", doubledQuote, {query, ann}, true);
    row("query a quote in a text", quoteInTheMiddle, {query, QStringLiteral("zoe")}, false);
    row("query a missing list", missingList, {query, ann}, false);
    row("query a missing Lists.dat", missingRegister, {query, ann}, false);
    row("query an entry out of the folder", wayUp, {query, ann}, false);
}

void QuickAnswersTest::sameAsTheCommands()
{
    QFETCH(Damage, damage);
    QFETCH(QStringList, arguments);
    QFETCH(bool, alone);
    damage(QDir(m_dir->path()));
    // A failed QVERIFY in the damaging function returns from that function alone. Without this
    // check the runs would go on over a folder that is not in the state the row names.
    if (QTest::currentTestFailed())
        return;
    const CliBytes quick = runIn(QStringLiteral(QUORVANE_CLI), m_dir->path(), arguments);
    const CliBytes commands = runIn(QStringLiteral(QUORVANE_CLI_COMMANDS), m_dir->path(), arguments);
    // Two runs that ended with the same negative status and no output would compare as equal, so
    // the reference run has to have a real exit status first.
    QVERIFY(commands.status >= 0);
    QCOMPARE(quick.out, commands.out);
    QCOMPARE(quick.err, commands.err);
    QCOMPARE(quick.status, commands.status);
    const CliBytes byItself = runIn(programAlone(), m_dir->path(), arguments);
    if (alone) {
        QCOMPARE(byItself.out, commands.out);
        QCOMPARE(byItself.err, commands.err);
        QCOMPARE(byItself.status, commands.status);
    } else {
        // Status 2 alone could be any error. The start of the message shows that the copy tried to
        // hand the run on and found nothing to start, so it did not answer by itself.
        QCOMPARE(byItself.status, 2);
        QVERIFY2(byItself.err.startsWith("quorvane-cli: cannot start "), byItself.err.constData());
    }
}

// A QCoreApplication is enough here, so the test needs no display. The moc file is included below
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(QuickAnswersTest)
#include "tst_quickanswers.moc"
