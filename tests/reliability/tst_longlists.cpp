// A list holding one very long text, as a list file may (no text has a bound), read whole by the
// window's Load List, by the list command alone and by the companion's export, each as a process
// of its own under a bound on its address space: a few times the list's size, below what copies
// of the whole text between the file, the command and the boxes would take. The text must arrive
// whole, never cut.

#include <QTest>

#include "tests/common/clirun.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

namespace {

constexpr qint64 kMegabyte = qint64(1) << 20;
const QString kListFile = QStringLiteral("Long.lst");

using Run = CliBytes;

Run runBounded(const QString &folder, qint64 addressSpace, const QString &program, const QStringList &arguments)
{
    CliSettings settings;
    settings.timeoutMs = 180000;
    return runCliBytes(QStringLiteral("prlimit"), folder,
                       QStringList{QStringLiteral("--as=%1").arg(addressSpace), program} + arguments, settings);
}

// A vCard's lines with their folds undone.
QByteArray unfolded(QByteArray card)
{
    return card.replace("\r\n ", "");
}

} // namespace

class LongListsTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void readsLongTextWithinBound_data();
    void readsLongTextWithinBound();

private:
};

void LongListsTest::readsLongTextWithinBound_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("inName"); // else in the description
    QTest::addColumn<qint64>("textSize");
    QTest::addColumn<qint64>("addressSpace");
    // Measured: Load List alone took 367 MB for a 50 MB name (decoded twice, and encoded once
    // more to find its slots), 207 MB now; a 50 MB description takes 207 MB.
    QTest::newRow("a 50 MB name, Load List") << "LoadList" << true << 50 * kMegabyte << 288 * kMegabyte;
    QTest::newRow("a 50 MB description, Load List") << "LoadList" << false << 50 * kMegabyte << 288 * kMegabyte;
    // The window, not painted again: it took about 1,120 MB for a 100 MB name, 950 MB now; the
    // box's own copy and layout of the text are most of it. A painting shapes the whole text, which
    // Qt does in several times that, and under a bound it fails in ways of its own.
    QTest::newRow("a 100 MB name, the window's Load List") << "window" << true << 100 * kMegabyte << 1024 * kMegabyte;
    // The export took 750 MB while the read file's buffer stayed cached, 646 MB now; the vCard
    // writer's copies of the text are most of it.
    QTest::newRow("a 100 MB description, export -o") << "export" << false << 100 * kMegabyte << 704 * kMegabyte;
}

void LongListsTest::readsLongTextWithinBound()
{
    QFETCH(QString, command);
    QFETCH(bool, inName);
    QFETCH(qint64, textSize);
    QFETCH(qint64, addressSpace);
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the address sanitizer reserves more address space than the bound allows");
#endif
    const QString folder = this->folder().dir().path();
    {
        const QString text(textSize, u'n');
        ListBuilder list;
        list.name(1, inName ? text : QStringLiteral("Ann"));
        if (!inName)
            list.details(1, {QString(), QString(), QString(), QString(), QString(), text});
        list.writeTo(QDir(folder), kListFile);
    }
    Run run;
    if (command == u"LoadList")
        run = runBounded(folder, addressSpace, QStringLiteral(LISTCOMMAND), {folder, command, kListFile});
    else if (command == u"window")
        run = runBounded(folder, addressSpace, QStringLiteral(WINDOWCOMMAND), {folder, kListFile});
    else
        run = runBounded(
            folder, addressSpace, QStringLiteral(QUORVANE_CLI),
            {QStringLiteral("export"), QStringLiteral("Long"), QStringLiteral("-o"), QStringLiteral("Long.vcf")});
    QVERIFY2(run.status == 0, run.err.constData());
    if (command == u"window") {
        const QByteArray shown = QByteArray(inName ? "cmbName " : "txtDescription ") + QByteArray::number(textSize);
        QVERIFY2(run.out.split('\n').contains(shown), run.out.constData());
    }
    if (command == u"export") {
        const QByteArray card = unfolded(fileBytes(QDir(folder).filePath(QStringLiteral("Long.vcf"))));
        QVERIFY(card.contains("\r\nNOTE:" + QByteArray(textSize, 'n') + "\r\n"));
    }
}

QTEST_GUILESS_MAIN(LongListsTest)
#include "tst_longlists.moc"
