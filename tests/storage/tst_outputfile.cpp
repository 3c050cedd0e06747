/*
 * Checks that writeOutputFile puts exactly the given bytes into a new file, an existing file or a
 * named pipe, and that its error names the output when it cannot write. The tests look at the
 * result from outside, through the file's bytes, the pipe's other end and stat.
 */
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/safesave.h"
#include "storage/storageerror.h"
#include "tests/common/listbuilder.h"
#include "tests/common/workingfoldertest.h"

// The output a person names for an export: a file is saved whole, a pipe or a device written to.
class OutputFileTest : public WorkingFolderTest
{
    Q_OBJECT

private slots:
    void savesAFile_data();
    void savesAFile();
    void writesToAPipe();
    void namesTheOutputItCannotWrite();
};

void OutputFileTest::savesAFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("a new file") << QByteArray();
    // The old text is 40 bytes and the new one 13, so writing over it without cutting it off would
    // leave 27 old bytes behind.
    QTest::newRow("a file that is there") << QByteArray("an older export, longer than the new one");
}

void OutputFileTest::savesAFile()
{
    QFETCH(QByteArray, before);
    const QString path = folder().path(QStringLiteral("out.vcf"));
    if (!before.isEmpty())
        QVERIFY(folder().write(QStringLiteral("out.vcf"), before));
    writeOutputFile(path, "BEGIN:VCARD\r\n");
    QCOMPARE(folder().bytes(QStringLiteral("out.vcf")), QByteArray("BEGIN:VCARD\r\n"));
}

void OutputFileTest::writesToAPipe()
{
    const QString path = folder().path(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    // Held open for reading, so that the write finds a reader and does not wait.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(reader >= 0);
    writeOutputFile(path, "BEGIN:VCARD\r\n");
    char read[64] = {};
    // The 13 bytes wait in the pipe's buffer, so writing and reading can take turns in one thread.
    // With O_NONBLOCK an empty pipe makes read fail at once instead of hanging.
    QCOMPARE(::read(reader, read, sizeof read), ssize_t(13));
    ::close(reader);
    // The buffer was zeroed, so the text ends at the first byte not read.
    QCOMPARE(QByteArray(read), QByteArray("BEGIN:VCARD\r\n"));
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &status), 0);
    // Saving by replacing the path with a new file would leave a regular file here.
    QVERIFY(S_ISFIFO(status.st_mode));
}

void OutputFileTest::namesTheOutputItCannotWrite()
{
    // The folder named missing is never made, so the output cannot be created.
    const QString output = folder().path(QStringLiteral("missing/out.vcf"));
    try {
        writeOutputFile(output, "BEGIN:VCARD\r\n");
        // QFAIL ends the test when nothing was thrown.
        QFAIL("written");
    } catch (const StorageError &error) {
        QVERIFY2(error.message().contains(output), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(OutputFileTest)
#include "tst_outputfile.moc"
