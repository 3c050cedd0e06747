/*
 * Builds the list and register bytes that the reliability tests start from, and drives one
 * numbered round of a saving scenario. The contents follow from fixed names and the round number
 * alone, so a test process and a helper process get the same bytes without passing them on.
 * runRound starts from saveRoundState and then overrides what its scenario needs before it calls
 * the command.
 */
#include "tests/reliability/fixture.h"

#include <stdexcept>

#include "organizer/listoperations.h"
#include "storage/listfile.h"
#include "storage/listregister.h"
#include "storage/windows1252.h"

QByteArray fullListBytes()
{
    ListFile list = NewListFile();
    list.WindowColor = 0x00C0FFEE;
    list.LabelColor = 0x0080FF80;
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        // Slots are counted from 1 and the arrays from 0: slot 25 is Names[24].
        NameRecord &record = list.Names[slot - 1];
        const QString number = QString::number(slot).rightJustified(2, u'0');
        record.Name = list.holdBytes(encodeText(QStringLiteral("Name %1").arg(number)));
        for (int detail = 0; detail < kDetailCount; ++detail)
            record.*NameRecord::kDetails[detail] =
                list.holdBytes(encodeText(QStringLiteral("Detail %1 of %2, kept").arg(detail + 1).arg(number)));
        for (int alias = 1; alias <= kAliasSlots; ++alias)
            record.Aliases[alias - 1] =
                list.holdBytes(encodeText(QStringLiteral("Alias %1-%2").arg(number).arg(alias)));
    }
    // Emptied after the loop has filled it, so that AddAlias finds exactly one free slot for
    // kWorkedName, alias slot 50, at index 49.
    list.Names[kWorkedSlot - 1].Aliases[kAliasSlots - 1] = StoredText();
    return listFileBytes(list);
}

QByteArray registerBytesWith(int usedEntries)
{
    ListRegister listRegister;
    for (int entry = 0; entry < usedEntries; ++entry)
        listRegister.Entries[entry] = listRegister.holdBytes(encodeText(QStringLiteral("Kept %1").arg(entry + 1)));
    return registerBytes(listRegister);
}

MainWindowState saveRoundState(int round)
{
    MainWindowState state;
    const bool even = round % 2 == 0;
    state.txtList = kFullListFile;
    state.cmbName.text = kWorkedName;
    for (QString MainWindowState::*box : MainWindowState::kDetailBoxes)
        state.*box = even ? QStringLiteral("Saved in an even round") : QStringLiteral("Odd round");
    state.WindowColor = even ? 0x00102030 : 0x00405060;
    state.LabelColor = even ? kButtonFaceColor : 0x00708090;
    return state;
}

QString newListName(int round)
{
    return QStringLiteral("New %1").arg(round);
}

void runRound(const QString &scenario, int round, const QDir &folder)
{
    MainWindowState state = saveRoundState(round);
    if (scenario == QLatin1String("SaveList")) {
        SaveList(state, folder);
        return;
    }
    if (scenario == QLatin1String("AddList")) {
        state.txtList = newListName(round);
        AddList(state, folder);
        return;
    }
    if (scenario != QLatin1String("AliasToggle") && scenario != QLatin1String("AliasOnFullName"))
        throw std::invalid_argument("unknown scenario " + scenario.toStdString());
    state.cmbName.text = scenario == QLatin1String("AliasToggle") ? kWorkedName : kFullName;
    state.cmbAlias.text = kToggledAlias;
    // Odd rounds add the alias and even rounds delete it, so in AliasToggle round 1 finds it
    // absent, round 2 removes what round 1 stored, and the slots do not fill up.
    if (round % 2 == 1)
        AddAlias(state, folder);
    else
        DeleteAlias(state, folder);
}
