/*
 * Answers the show command from a single read of a list file. runShow turns the first argument
 * into a checked list name and a file name, then takes one of two paths. Without a NAME, showNames
 * walks the slots and prints the number and name of the used ones. With a NAME, runShow walks the
 * slots itself, turns each match into a Contact and hands it to showSlot. Both printers have a
 * JSON form and a tab-separated form, and nothing here writes to the list.
 */
#include <QJsonArray>

#include "cli/command.h"
#include "contacts/nameslot.h"
#include "organizer/soughttext.h"
#include "storage/listfile.h"
#include "storage/windows1252.h"

namespace {

// Slots count from 1 while list.Names counts from 0, hence the - 1 below. Free slots are skipped
// without renumbering: with slots 1 and 3 used, the lines begin with 1 and 3. A list with no names
// prints nothing and still counts as shown.
void showNames(const Invocation &invocation, const ListFile &list, bool json)
{
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const StoredText name = list.Names[slot - 1].Name;
        if (name.isEmpty())
            continue;
        if (json)
            invocation.printJson({{QStringLiteral("slot"), slot}, {QStringLiteral("name"), decodeText(name)}});
        else
            invocation.print(QString::number(slot) + u'\t' + oneLine(decodeText(name)));
    }
}

void showSlot(const Invocation &invocation, const Contact &contact, bool json)
{
    if (json) {
        QJsonObject object{{QStringLiteral("slot"), contact.slot}, {QStringLiteral("name"), contact.name}};
        // The JSON keys are the same lower-cased labels the text form uses, so changing a label
        // changes both outputs for scripts that read them.
        for (int i = 0; i < kDetailCount; ++i)
            object.insert(kDetailLabels[i].toLower(), contact.details[i]);
        // The array is there even when the contact has no aliases; the text form then simply has
        // no alias line.
        object.insert(QStringLiteral("aliases"), QJsonArray::fromStringList(contact.aliases));
        invocation.printJson(object);
        return;
    }
    // Texts pass through oneLine here because a line break or tab inside a value would break the
    // one-line key, tab, value layout.
    const auto field = [&](const QString &key, const QString &value) {
        invocation.print(key + u'\t' + oneLine(value));
    };
    field(QStringLiteral("slot"), QString::number(contact.slot));
    field(QStringLiteral("name"), contact.name);
    // Empty details are printed too, so every slot shown has the same number of detail lines.
    for (int i = 0; i < kDetailCount; ++i)
        field(kDetailLabels[i].toLower(), contact.details[i]);
    for (const QString &alias : contact.aliases)
        field(QStringLiteral("alias"), alias);
}

int runShow(const Invocation &invocation)
{
    const QStringList &positional = invocation.arguments.positional;
    const bool json = invocation.arguments.has(QStringLiteral("--json"));
    // The name is checked before it becomes a file name in the working directory.
    const ListFileName fileName = listFileName(checkedListName(positional.first()));
    const ListFile list = ReadListFile(invocation.workingDir, fileName);
    if (positional.size() == 1) {
        showNames(invocation, list, json);
        return kExitDone;
    }
    const SoughtText name = sought(positional[1]);
    int shown = 0;
    // The loop does not stop at the first match, since several slots may bear the same name.
    for (int slot = 1; slot <= kNameSlots; ++slot) {
        const NameRecord &record = list.Names[slot - 1];
        // The test for a free slot comes first, so an empty NAME cannot show unused slots.
        if (record.Name.isEmpty() || !matches(record.Name, name))
            continue;
        // The increment must stay the left operand: with !json first, it would be skipped in JSON
        // mode, shown would stay 0, and the command would end by warning that no name was found.
        if (shown++ > 0 && !json)
            invocation.print(QString());
        showSlot(invocation, contactOf(record, slot), json);
    }
    if (shown == 0) {
        // Both texts go in through one arg call, so a "%2" typed in NAME is printed as it is
        // instead of being replaced by the file name.
        invocation.warn(QStringLiteral("No name \"%1\" in %2").arg(positional[1], fileName.text()));
        return kExitNothing;
    }
    return kExitDone;
}

} // namespace

const Command &showCommand()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid.
    static const Command command{
        QStringLiteral("show"),
        QStringLiteral("[--json] LIST [NAME]"),
        QStringLiteral("shows a list's names, or one name's details and aliases"),
        QStringLiteral("Reads the list file LIST.lst. Without NAME: one line a used name slot, in slot order,\n"
                       "its number and its name separated by a tab. With NAME: for every slot named NAME\n"
                       "(whole text, case counting), its number, the name, the seven details and then one\n"
                       "line \"alias\" for each alias, in alias order, each as a key, a tab and the text;\n"
                       "a blank line between slots. Line breaks, tabs and backslashes in texts are written\n"
                       "as \\n, \\t and \\\\.\n"
                       "\n"
                       "  --json   one JSON object a slot\n"
                       "\n"
                       "Exit status: 0 when shown, 1 when no slot is named NAME, 2 when the list cannot be read."),
        {{QStringLiteral("--json"), false}},
        1,
        2,
        &runShow,
    };
    return command;
}
