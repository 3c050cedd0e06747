// Runs one list command on a folder and ends: exit code 0 when it succeeded, 1 with the error's
// message on stderr when it failed, 2 for a wrong command line. The tests run it as another user
// and under injected faults, where only a process of its own shows what really happens.
//
//   listcommand FOLDER COMMAND LIST [NAME [TEXT]]
//
// LIST is the text of txtList, NAME that of cmbName; TEXT goes into every detail box for SaveList
// and into cmbAlias for the alias commands. RegisterList, the second step of AddList, registers
// LIST by itself.

#include "organizer/listoperations.h"
#include "storage/listregister.h"
#include "storage/storageerror.h"
#include "storage/windows1252.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <map>

namespace {

using Command = void (*)(MainWindowState &, const QDir &);

const std::map<QString, Command> kCommands = {
    {QStringLiteral("LoadList"), &LoadList},
    {QStringLiteral("SelectName"), &SelectName},
    {QStringLiteral("AddName"), &AddName},
    {QStringLiteral("DeleteName"), &DeleteName},
    {QStringLiteral("SaveList"), &SaveList},
    {QStringLiteral("AddAlias"), &AddAlias},
    {QStringLiteral("DeleteAlias"), &DeleteAlias},
    {QStringLiteral("AddList"), &AddList},
    {QStringLiteral("RegisterList"),
     [](MainWindowState &state, const QDir &folder) { RegisterList(folder, EncodeText(state.txtList)); }},
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4 || argc > 6)
        return 2;
    const auto command = kCommands.find(QString::fromLocal8Bit(argv[2]));
    if (command == kCommands.end())
        return 2;
    MainWindowState state;
    state.txtList = QString::fromLocal8Bit(argv[3]);
    if (argc > 4)
        state.cmbName.text = QString::fromLocal8Bit(argv[4]);
    if (argc > 5) {
        const QString text = QString::fromLocal8Bit(argv[5]);
        state.cmbAlias.text = text;
        for (QString MainWindowState::*box : MainWindowState::DetailBoxes)
            state.*box = text;
    }
    try {
        command->second(state, QDir(QString::fromLocal8Bit(argv[1])));
    } catch (const StorageError &error) {
        std::fprintf(stderr, "%s\n", error.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
