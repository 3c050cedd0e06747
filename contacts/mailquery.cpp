#include "contacts/mailquery.h"

#include "contacts/contact.h"
#include "contacts/detailvalues.h"
#include "search/foldedtext.h"

namespace {

// A name or an alias that holds the text gives every address of its name; an address alone that
// holds it gives only the addresses that do.
QList<QueryAnswer> answersOf(const SearchHit &hit, const QString &folded, bool nameHit)
{
    QList<QueryAnswer> answers;
    for (const DetailValue &email : splitDetail(hit.details[kEmailDetail])) {
        if (nameHit || foldedText(email.value).contains(folded))
            answers.append({email.value, hit.name, hit.list, hit.slot});
    }
    return answers;
}

} // namespace

QueryAnswers queryAddresses(const QDir &workingDir, const QString &text)
{
    SearchMatcher matcher;
    matcher.fold = true;
    matcher.part = true;
    matcher.details = {kEmailDetail};
    const QString folded = foldedText(text);
    // The hits of one slot come one after another, its name and aliases before its e-mail detail:
    // the first says which of the slot's addresses it answers with, all of them or those that hold
    // the text.
    QList<QueryAnswer> answers;
    QString lastList;
    int lastSlot = 0;
    const QList<UnreadableList> passedOver = SearchLists(workingDir, text, text, matcher, [&](const SearchHit &hit) {
        if (hit.slot == lastSlot && hit.list == lastList)
            return;
        lastList = hit.list;
        lastSlot = hit.slot;
        answers.append(answersOf(hit, folded, hit.detail < 0));
    });
    return {answers, passedOver};
}
