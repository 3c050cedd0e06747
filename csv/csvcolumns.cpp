#include "csv/csvcolumns.h"

#include <QRegularExpression>

#include "contacts/contact.h"
#include "search/foldedtext.h"

namespace {

using Role = CsvColumn::Role;

constexpr int kPhone = kPhoneDetail;
constexpr int kEmail = kEmailDetail;
constexpr int kDescription = kDescriptionDetail;

struct KnownTitle
{
    const char *title;
    CsvColumn column;
};

// The titles of the three address books' exports, each once; the name parts in the order
// prefix, given, middle, family, suffix; the address parts from 1, as 0 is a formatted address.
const KnownTitle kKnownTitles[] = {
    {"Display Name", {Role::Name}},
    {"Name Prefix", {Role::NamePart, 0}},
    {"Title", {Role::NamePart, 0}},
    {"First Name", {Role::NamePart, 1}},
    {"Given Name", {Role::NamePart, 1}},
    {"Middle Name", {Role::NamePart, 2}},
    {"Additional Name", {Role::NamePart, 2}},
    {"Last Name", {Role::NamePart, 3}},
    {"Family Name", {Role::NamePart, 3}},
    {"Name Suffix", {Role::NamePart, 4}},
    {"Suffix", {Role::NamePart, 4}},
    {"Company", {Role::Organization}},
    {"Organization", {Role::Organization}},
    {"Organization Name", {Role::Organization}},
    {"Organization 1 - Name", {Role::Organization}},
    {"Notes", {Role::Detail, kDescription}},
    {"E-mail Address", {Role::Detail, kEmail}},
    {"E-mail 2 Address", {Role::Detail, kEmail}},
    {"E-mail 3 Address", {Role::Detail, kEmail}},
    {"Primary Email", {Role::Detail, kEmail}},
    {"Secondary Email", {Role::Detail, kEmail}},
    {"Mobile Phone", {Role::Detail, kPhone, {}, QStringLiteral("cell")}},
    {"Mobile Number", {Role::Detail, kPhone, {}, QStringLiteral("cell")}},
    {"Home Phone", {Role::Detail, kPhone, {}, QStringLiteral("home")}},
    {"Home Phone 2", {Role::Detail, kPhone, {}, QStringLiteral("home")}},
    {"Business Phone", {Role::Detail, kPhone, {}, QStringLiteral("work")}},
    {"Business Phone 2", {Role::Detail, kPhone, {}, QStringLiteral("work")}},
    {"Work Phone", {Role::Detail, kPhone, {}, QStringLiteral("work")}},
    {"Company Main Phone", {Role::Detail, kPhone, {}, QStringLiteral("main")}},
    {"Primary Phone", {Role::Detail, kPhone}},
    {"Other Phone", {Role::Detail, kPhone, {}, QStringLiteral("other")}},
    {"Pager", {Role::Detail, kPhone, {}, QStringLiteral("pager")}},
    {"Pager Number", {Role::Detail, kPhone, {}, QStringLiteral("pager")}},
    {"Business Fax", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"Home Fax", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"Other Fax", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"Fax Number", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"TTY/TDD Phone", {Role::Detail, kPhone, {}, QStringLiteral("textphone")}},
    // Yahoo names its phones by their kind alone.
    {"Home", {Role::Detail, kPhone, {}, QStringLiteral("home")}},
    {"Work", {Role::Detail, kPhone, {}, QStringLiteral("work")}},
    {"Mobile", {Role::Detail, kPhone, {}, QStringLiteral("cell")}},
    {"Other", {Role::Detail, kPhone, {}, QStringLiteral("other")}},
    {"Primary", {Role::Detail, kPhone}},
    {"Fax", {Role::Detail, kPhone, {}, QStringLiteral("fax")}},
    {"Home Street", {Role::AddressPart, 1, QStringLiteral("Home")}},
    {"Home Street 2", {Role::AddressPart, 2, QStringLiteral("Home")}},
    {"Home Address", {Role::AddressPart, 1, QStringLiteral("Home")}},
    {"Home Address 2", {Role::AddressPart, 2, QStringLiteral("Home")}},
    {"Home City", {Role::AddressPart, 3, QStringLiteral("Home")}},
    {"Home State", {Role::AddressPart, 4, QStringLiteral("Home")}},
    {"Home Postal Code", {Role::AddressPart, 5, QStringLiteral("Home")}},
    {"Home ZipCode", {Role::AddressPart, 5, QStringLiteral("Home")}},
    {"Home Country/Region", {Role::AddressPart, 6, QStringLiteral("Home")}},
    {"Home Country", {Role::AddressPart, 6, QStringLiteral("Home")}},
    {"Business Street", {Role::AddressPart, 1, QStringLiteral("Business")}},
    {"Business Street 2", {Role::AddressPart, 2, QStringLiteral("Business")}},
    {"Work Address", {Role::AddressPart, 1, QStringLiteral("Business")}},
    {"Work Address 2", {Role::AddressPart, 2, QStringLiteral("Business")}},
    {"Business City", {Role::AddressPart, 3, QStringLiteral("Business")}},
    {"Work City", {Role::AddressPart, 3, QStringLiteral("Business")}},
    {"Business State", {Role::AddressPart, 4, QStringLiteral("Business")}},
    {"Work State", {Role::AddressPart, 4, QStringLiteral("Business")}},
    {"Business Postal Code", {Role::AddressPart, 5, QStringLiteral("Business")}},
    {"Work ZipCode", {Role::AddressPart, 5, QStringLiteral("Business")}},
    {"Business Country/Region", {Role::AddressPart, 6, QStringLiteral("Business")}},
    {"Work Country", {Role::AddressPart, 6, QStringLiteral("Business")}},
};

// Google numbers its phones, e-mails and addresses: "Phone 1 - Type", "Phone 1 - Value",
// "Address 1 - Formatted" ("Label" for "Type" in newer exports).
std::optional<CsvColumn> numberedColumn(const QString &title)
{
    static const QRegularExpression kNumbered(QStringLiteral("^(E-mail|Phone|Address) (\\d+) - (.+)$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = kNumbered.match(title);
    if (!match.hasMatch())
        return std::nullopt;
    const QString what = match.captured(1).toLower();
    const QString group = what + match.captured(2);
    const QString field = match.captured(3).toLower();
    if (field == u"type" || field == u"label")
        return CsvColumn{Role::ValueKind, 0, group};
    if (what == u"address") {
        // The formatted address holds the others: it comes first, and the parts only where it
        // is empty.
        static const QStringList kParts = {QStringLiteral("formatted"),   QStringLiteral("street"),
                                           QStringLiteral("po box"),      QStringLiteral("extended address"),
                                           QStringLiteral("city"),        QStringLiteral("region"),
                                           QStringLiteral("postal code"), QStringLiteral("country")};
        const qsizetype part = kParts.indexOf(field);
        if (part < 0)
            return std::nullopt;
        return CsvColumn{Role::AddressPart, int(part), group};
    }
    if (field != u"value")
        return std::nullopt;
    return CsvColumn{Role::Detail, what == u"phone" ? kPhone : kEmail, group};
}

// A column title as its words, accents and case folded: "Téléphone (bureau)" as "telephone bureau".
struct TitleWords
{
    QStringList words;
    // The words run together: "E-Mail-Adresse" as "emailadresse".
    QString joined;

    explicit TitleWords(const QString &title)
    {
        const QString folded = foldedText(QStringView(title));
        QString word;
        for (QChar c : folded + u' ') {
            if (c.isLetterOrNumber()) {
                word += c;
            } else if (!word.isEmpty()) {
                words.append(word);
                word.clear();
            }
        }
        joined = words.join(QString());
    }

    // Whether a word is one of whole, or the title holds one of within words.
    bool has(std::initializer_list<const char *> whole, std::initializer_list<const char *> within = {}) const
    {
        for (const char *one : whole) {
            if (words.contains(QLatin1String(one)))
                return true;
        }
        for (const char *one : within) {
            if (joined.contains(QLatin1String(one)))
                return true;
        }
        return false;
    }
};

// The kind a title gives its values, in the languages of the common exports.
QString kindOfTitle(const TitleWords &title)
{
    if (title.has({"mobile", "mobil", "cell", "cellular", "movil", "celular", "cellulare", "portable", "handy"},
                  {"mobiltelefon", "mobiel"}))
        return QStringLiteral("cell");
    if (title.has({"fax", "telecopie"}, {"fax"}))
        return QStringLiteral("fax");
    if (title.has({"pager", "funkruf", "beeper", "cercapersone", "pieper"}))
        return QStringLiteral("pager");
    if (title.has({"video"}))
        return QStringLiteral("video");
    if (title.has({"tty", "tdd"}))
        return QStringLiteral("textphone");
    // Italian Outlook abbreviates "(ab.)" and "(uff.)"; Dutch joins the kind to "adres".
    if (title.has({"home", "private", "privat", "prive", "domicile", "particular", "domicilio", "residencia", "casa",
                   "abitazione", "ab", "thuis", "personal", "residencial"},
                  {"huisadres"}))
        return QStringLiteral("home");
    if (title.has({"work", "business", "office", "company", "dienstlich", "geschaftlich", "firma", "bureau", "trabajo",
                   "lavoro", "ufficio", "uff", "werk", "zakelijk", "comercial"},
                  {"werkadres"}))
        return QStringLiteral("work");
    if (title.has({"other", "weitere", "weiteres", "weiterer", "autre", "otro", "otra", "altro", "altra", "overig",
                   "ander", "andere", "outro", "outra", "alternate", "secondary"}))
        return QStringLiteral("other");
    if (title.has({"main", "haupttelefon"}, {"haupttelefon", "hoofdtelefoon"}))
        return QStringLiteral("main");
    return {};
}

// Where a part of a postal address stands in the text made of them (street 1, po box 2, city 3,
// region 4, postal code 5, country 6), or 0 when the title names none. Checked in this order, as
// "Land/Region" is a country and "Home Address PO Box" a po box.
int addressPartOfTitle(const TitleWords &title)
{
    if (title.has({"pobox"}, {"pobox", "postfach", "postbus", "boitepostale", "apartado"}))
        return 2;
    if (title.has({"zip", "plz", "cap", "cep", "postcode", "zipcode"},
                  {"postalcode", "postleitzahl", "codepostal", "codigopostal", "postcode", "codiceavviamento"}))
        return 5;
    if (title.has({"country", "land", "pays", "pais", "paese"}, {"country"}))
        return 6;
    if (title.has({"city", "ort", "ville", "ciudad", "citta", "cidade", "plaats", "town", "localidad", "localita"}))
        return 3;
    if (title.has({"state", "region", "province", "provincia", "provincie", "estado", "bundesland", "kanton", "dep"}))
        return 4;
    if (title.has({"street", "strasse", "rue", "calle", "via", "rua", "straat", "address", "adresse", "adres",
                   "direccion", "indirizzo", "endereco"},
                  {"street", "strasse", "address"}))
        return 1;
    return 0;
}

// The columns that the exports name in words of their own, by the words in their titles: Outlook's
// in its languages ("Telefon geschäftlich", "Adresse de messagerie", "Teléfono móvil"), Yahoo's
// ("First", "Alternate Email 1"), Apple's ("Phone : mobile"), a web mail program's ("Email Home",
// "Phone Video", "Home Mobile"). Titles about a value rather than of one ("E-mail Type",
// "E-mail Display Name") are no columns of the list's.
CsvColumn wordedColumn(const QString &text)
{
    const TitleWords title(text);
    if (title.words.isEmpty())
        return {};
    const bool aboutValue = title.has({"type", "typ", "tipo", "label", "display", "angezeigter", "anzeigename",
                                       "affiche", "complet", "mostrar", "visualizzato", "weergavenaam", "exibicao"},
                                      {"displayname", "anzeigename", "mailtype"});
    const bool email =
        title.has({"mail", "email", "messagerie", "correo", "posta"}, {"email", "mailadres", "messagerie", "correo"});
    if (email)
        return aboutValue ? CsvColumn{} : CsvColumn{Role::Detail, kEmail, {}, kindOfTitle(title)};
    if (aboutValue)
        return {};
    const QString kind = kindOfTitle(title);
    const bool phone = title.has({"phone", "tel", "telefon", "telephone", "telefono", "telefoon", "number", "nummer",
                                  "numero", "mobile", "fax", "pager"},
                                 {"phone", "telefon", "telephone", "telefono", "telefoon"});
    // "Government ID Number" is a number of another kind.
    if (title.has({"id"}))
        return {};
    if (phone || (kind == u"cell" || kind == u"fax" || kind == u"pager" || kind == u"video"))
        return {Role::Detail, kPhone, {}, kind};
    if (const int part = addressPartOfTitle(title)) {
        // The groups of the titles above, so that "Home Street" and "Home City 2" make one address.
        const QString group = kind == u"work"    ? QStringLiteral("Business")
                              : kind == u"home"  ? QStringLiteral("Home")
                              : kind == u"other" ? QStringLiteral("Other")
                                                 : QString();
        return {Role::AddressPart, part, group};
    }
    if (title.has({"displayname", "fullname", "anzeigename"},
                  {"displayname", "fullname", "nomcomplet", "nombrecompleto"}))
        return {Role::Name};
    if (title.has({"middle", "middlename", "middelste", "tussenvoegsel"},
                  {"middlename", "weiterevorname", "deuxiemeprenom", "segundonombre", "secondonome", "segundonome"}))
        return {Role::NamePart, 2};
    if (title.has({"first", "firstname", "givenname", "vorname", "prenom", "nombre", "nome", "voornaam"},
                  {"firstname", "givenname", "vorname"}))
        return {Role::NamePart, 1};
    if (title.has({"last", "lastname", "surname", "familyname", "nachname", "nom", "apellido", "apellidos", "cognome",
                   "sobrenome", "achternaam"},
                  {"lastname", "surname", "familyname", "nachname"}))
        return {Role::NamePart, 3};
    if (title.has(
            {"company", "firma", "societe", "societa", "empresa", "compania", "organizacion", "azienda", "bedrijf"}))
        return {Role::Organization};
    return {};
}

} // namespace

CsvColumn csvColumn(const QString &title)
{
    if (title.compare(QStringLiteral("Slot"), Qt::CaseInsensitive) == 0)
        return {Role::Slot};
    if (title.compare(QStringLiteral("Name"), Qt::CaseInsensitive) == 0)
        return {Role::Name};
    for (int i = 0; i < kDetailCount; ++i) {
        if (title.compare(kDetailLabels[i], Qt::CaseInsensitive) == 0)
            return {Role::Detail, i};
    }
    if (title.startsWith(QStringLiteral("Alias "), Qt::CaseInsensitive)) {
        bool number = false;
        const int k = title.sliced(6).toInt(&number);
        if (number && k >= 1)
            return {Role::Alias, k};
    }
    for (const KnownTitle &known : kKnownTitles) {
        if (title.compare(QLatin1String(known.title), Qt::CaseInsensitive) == 0)
            return known.column;
    }
    if (std::optional<CsvColumn> numbered = numberedColumn(title))
        return *numbered;
    return wordedColumn(title);
}
