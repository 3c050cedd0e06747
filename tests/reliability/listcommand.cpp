// Runs one list command on a folder and ends: exit code 0 when it succeeded, 1 with the error's
// message on stderr when it failed, 2 for a wrong command line. The tests run it as another user,
// under injected faults and several at once, where only a process of its own shows what really
// happens.
//
//   listcommand [--times N] FOLDER COMMAND LIST [NAME [TEXT]]
//
// LIST is the text of txtList, NAME that of cmbName; TEXT goes into every detail box for SaveList
// and into cmbAlias for the alias commands. RegisterList, the second step of AddList, registers
// LIST by itself, under the folder's lock as AddList holds it. Search looks for NAME and TEXT in
// every registered list (LIST is not used): one line on stdout per hit, one on stderr per list
// passed over.
//
// With --times N the command runs N times, "%1" in TEXT standing for the round (1 to N), and after
// every round LIST is read back whole. A save that cannot keep the version it replaces says so on
// stderr, after "Notice: ".

#include <QDir>
#include <QString>

#include <cstdio>
#include <map>

#include "organizer/listoperations.h"
#include "search/searchlists.h"
#include "storage/filehistory.h"
#include "storage/folderlock.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"
#include "tests/common/operation.h"

namespace {

void print(std::FILE *to, const QString &line)
{
    std::fprintf(to, "%s\n", line.toLocal8Bit().constData());
}

void search(MainWindowState &state, const QDir &folder)
{
    const QList<UnreadableList> passedOver =
        SearchLists(folder, state.cmbName.text, state.cmbAlias.text,
                    [](const SearchHit &hit) { print(stdout, hit.list + u'\t' + hit.name + u'\t' + hit.alias); });
    for (const UnreadableList &list : passedOver)
        print(stderr, QStringLiteral("Passed over %1: %2").arg(list.list, list.reason));
}

const std::map<QString, Operation> kCommands = {
    {QStringLiteral("LoadList"), &LoadList},
    {QStringLiteral("SelectName"), &SelectName},
    {QStringLiteral("AddName"), &AddName},
    {QStringLiteral("DeleteName"), &DeleteName},
    {QStringLiteral("SaveList"), &SaveList},
    {QStringLiteral("AddAlias"), &AddAlias},
    {QStringLiteral("DeleteAlias"), &DeleteAlias},
    {QStringLiteral("AddList"), &AddList},
    {QStringLiteral("RegisterList"),
     [](MainWindowState &state, const QDir &folder) {
         const FolderLock lock = FolderLock::exclusive(folder);
         RegisterList(folder, encodeText(state.txtList));
     }},
    {QStringLiteral("Search"), &search},
};

} // namespace

int main(int argc, char *argv[])
{
    int times = 1;
    if (argc > 2 && qstrcmp(argv[1], "--times") == 0) {
        times = QByteArray(argv[2]).toInt();
        argc -= 2;
        argv += 2;
    }
    if (argc < 4 || argc > 6 || times < 1)
        return 2;
    const auto command = kCommands.find(QString::fromLocal8Bit(argv[2]));
    if (command == kCommands.end())
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString text = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();
    setHistoryNotice([](const QString &notice) { print(stderr, QStringLiteral("Notice: ") + notice); });
    try {
        for (int round = 1; round <= times; ++round) {
            MainWindowState state;
            state.txtList = QString::fromLocal8Bit(argv[3]);
            if (argc > 4)
                state.cmbName.text = QString::fromLocal8Bit(argv[4]);
            const QString roundText = times > 1 ? text.arg(round) : text;
            state.cmbAlias.text = roundText;
            for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
                state.*box = roundText;
            command->second(state, folder);
            if (times > 1)
                ReadListFile(folder, ListFileName(state.txtList));
        }
    } catch (const StorageError &error) {
        print(stderr, error.message());
        return 1;
    }
    return 0;
}
