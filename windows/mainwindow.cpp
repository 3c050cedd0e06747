/*
 * Builds the main window from constant tables and runs its list commands. A command copies the
 * controls into a MainWindowState, lets an operation change that copy on the worker thread and
 * writes the copy back, so the operation needs no widget. The controls have to exist before the
 * first writeState, which fills them and sets the colours. The colours are stored in the widgets
 * themselves, and signals in both directions keep an open palette in step with them.
 */
#include "windows/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

#include <iterator>
#include <optional>
#include <string_view>
#include <utility>

#include "assets/pictures.h"
#include "organizer/listoperations.h"
#include "storage/filehistory.h"
#include "storage/listfile.h"
#include "storage/storageerror.h"
#include "windows/backcolor.h"
#include "windows/boxbinding.h"
#include "windows/captionfont.h"
#include "windows/editablecombobox.h"
#include "windows/errorreport.h"
#include "windows/filelistbox.h"
#include "windows/focusframe.h"
#include "windows/label.h"
#include "windows/longwork.h"
#include "windows/picturebox.h"
#include "windows/pushbutton.h"
#include "windows/screenplace.h"
#include "windows/singlewindow.h"
#include "windows/textbox.h"
#include "windows/twips.h"

namespace {

// Positions and sizes are in twips, which geometryOf hands to twipRect. The alignment is the
// horizontal part only; createControls adds the vertical centring for labels, and buttons leave it
// unread.
struct Place
{
    const char *name;
    const char *caption;
    int left;
    int top;
    int width;
    int height;
    Qt::Alignment alignment = Qt::AlignLeft;
};

// In the order in which their colour is set.
constexpr Place kLabels[] = {
    {"lblAlias", "Alias'", 3720, 840, 2295, 255},
    {"lblDescription", "Description", 120, 2040, 855, 255},
    {"lblEmail", "Email", 120, 1680, 855, 255},
    {"lblHeight", "Height", 120, 960, 615, 255},
    {"lblList", "List", 120, 3000, 735, 255},
    {"lblName", "Name", 120, 120, 855, 255},
    {"lblNickname", "Nickname", 120, 600, 855, 255},
    {"lblPhone", "Phone #", 120, 1320, 855, 255},
    {"lblWeight", "Weight", 3000, 960, 615, 255, Qt::AlignRight},
    {"lblLocation", "Location", 120, 2400, 855, 255},
};
// The control that each label names, told to assistive tools.
constexpr std::pair<const char *, const char *> kLabelledControls[] = {
    {"lblName", "cmbName"},
    {"lblNickname", "txtNickname"},
    {"lblHeight", "txtHeight"},
    {"lblWeight", "txtWeight"},
    {"lblPhone", "txtPhone"},
    {"lblEmail", "txtEmail"},
    {"lblDescription", "txtDescription"},
    {"lblLocation", "txtLocation"},
    {"lblAlias", "cmbAlias"},
    {"lblList", "txtList"},
};
// lblName's back colour answers for all ten.
constexpr std::size_t kNameLabel = 5;
// If kLabels is reordered without changing kNameLabel, m_lblName would point at another label;
// this stops the build instead.
static_assert(std::string_view(kLabels[kNameLabel].name) == "lblName");

// Where the detail boxes stand, in the order of MainWindowState::kDetailBoxes; their names and the
// captions that name them for assistive tools come from the table of details.
struct BoxPlace
{
    int left;
    int top;
    int width;
    int height;
};
constexpr BoxPlace kDetailBoxPlaces[] = {
    {1080, 600, 2535, 285},  {840, 960, 855, 285},    {2040, 960, 855, 285},   {1080, 1320, 1335, 285},
    {1080, 1680, 2535, 285}, {1080, 2040, 2535, 285}, {1080, 2400, 2535, 285},
};
// createControls uses one index for this table, kDetailBoxNames, kDetailCaptions and
// m_detailBoxes, so there has to be one row per detail.
static_assert(std::size(kDetailBoxPlaces) == kDetailCount);

// Places in the tab order of the controls that take the focus; the detail boxes follow cmbName
// in their own order.
constexpr std::size_t kNameBoxTab = 0;
// The seven detail boxes take the places 1 to 7, which is why the alias box stands at 8. One more
// detail box would need every later number and kTabStops raised by one.
constexpr std::size_t kFirstDetailTab = 1;
constexpr std::size_t kAliasBoxTab = 8;
constexpr std::size_t kListTextTab = 9;
constexpr std::size_t kFileListTab = 10;
constexpr std::size_t kPictureTab = 17;
// The places 0 to 17 must each be filled exactly once: createControls links neighbours in the
// array, and a gap would hand a null pointer to setTabOrder.
constexpr std::size_t kTabStops = 18;

// A button of the window and the operation a click on it runs.
struct OperationButton
{
    Place place;
    // The same type as Main::Operation, which is private to the class and so cannot be named here.
    void (*operation)(MainWindowState &, const QDir &);
    std::size_t tab;
};

// The tab numbers need not follow the order of the rows: Tab goes from Del Name at 12 to Delete
// Alias at 13, and only then to Add Alias at 14.
constexpr OperationButton kButtons[] = {
    {{"cmdAddName", "Add Name", 3720, 120, 1095, 255}, &AddName, 11},
    {{"cmdDeleteName", "Del Name", 4920, 120, 1095, 255}, &DeleteName, 12},
    {{"cmdAddAlias", "Add Alias", 3720, 480, 1095, 255}, &AddAlias, 14},
    {{"cmdDeleteAlias", "Delete Alias", 4920, 480, 1095, 255}, &DeleteAlias, 13},
    {{"cmdAddList", "Add List", 120, 3360, 1695, 255}, &AddList, 15},
    {{"cmdLoadList", "Load List", 1920, 3360, 1695, 255}, &LoadList, 16},
};

QRect geometryOf(const Place &place)
{
    return twipRect(place.left, place.top, place.width, place.height);
}

// Control must be constructible from its parent alone. The parent owns the result, so callers keep
// plain pointers and delete nothing.
template <typename Control>
Control *addControl(QWidget *parent, const char *name, QRect geometry, const QString &accessibleName)
{
    auto *control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    control->setAccessibleName(accessibleName);
    return control;
}

// Closing comes first, so that the open windows get their close events before the event loop is
// told to end.
void quitProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace

// The order of the steps counts: writeState needs the controls, and the menu bar's height is asked
// for once its menus and the program font are in place.
Main::Main(const QDir &workingDir, QWidget *parent) : QMainWindow(parent), m_workingDir(workingDir)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setWindowIcon(programIcon());
    // Closing deletes the window and its children, so a Main has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);

    createControls();
    createMenus();
    showFocusRing(this);
    useProgramFont(this);
    // A default state gives the boxes and colours their first values. No palette is connected yet,
    // so the colour signals sent on the way reach nobody.
    writeState(MainWindowState{});

    // The client area below the menu bar is what stands at its place on the screen.
    const int menuHeight = menuBar()->sizeHint().height();
    const QRect client = twipRect(3090, 3210, 6105, 4785);
    // The geometry of a QMainWindow includes its menu bar, so only the top edge moves: with a menu
    // bar 22 pixels high the top rises by 22, the height grows by 22 and the bottom stays.
    placeOnScreen(this, client.adjusted(0, -menuHeight, 0, 0));
    m_cmbName->setFocus();
    // A save that cannot keep the version it replaces goes on; the user is told once, after it.
    setHistoryNotice([window = QPointer<Main>(this)](const QString &notice) {
        // SaveList runs on the worker thread, where no message window may be opened, so the notice
        // is queued to the application's thread. The context is qApp rather than the window, so
        // the call also runs after the window is gone; the QPointer is null by then.
        QMetaObject::invokeMethod(
            qApp, [window, notice] { reportError(window, notice); }, Qt::QueuedConnection);
    });
}

void Main::createControls()
{
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);

    std::array<QWidget *, kTabStops> tabOrder{};

    // The same index runs through m_labels and kLabels, so a label added to the table needs a
    // larger array as well.
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        const Place &place = kLabels[i];
        m_labels[i] = addLabel(m_client, QString::fromLatin1(place.caption), geometryOf(place), kButtonFaceColor,
                               place.alignment | Qt::AlignVCenter);
        m_labels[i]->setObjectName(QString::fromLatin1(place.name));
    }
    m_lblName = m_labels[kNameLabel];

    m_cmbName =
        addControl<EditableComboBox>(m_client, "cmbName", twipRect(1080, 120, 2535, 315), QStringLiteral("Name"));
    // activated is sent for a pick by the user, not for changes made from code, so writing the
    // state back into the box does not start SelectName again.
    connect(m_cmbName, &QComboBox::activated, this, [this] { runCommand(&SelectName); });
    tabOrder[kNameBoxTab] = m_cmbName;
    m_cmbAlias =
        addControl<EditableComboBox>(m_client, "cmbAlias", twipRect(3720, 1080, 2295, 315), QStringLiteral("Alias'"));
    tabOrder[kAliasBoxTab] = m_cmbAlias;

    for (std::size_t i = 0; i < m_detailBoxes.size(); ++i) {
        const BoxPlace &place = kDetailBoxPlaces[i];
        m_detailBoxes[i] = addTextBox(m_client, QString::fromLatin1(MainWindowState::kDetailBoxNames[i]),
                                      QString::fromLatin1(kDetailCaptions[i]),
                                      twipRect(place.left, place.top, place.width, place.height));
        tabOrder[kFirstDetailTab + i] = m_detailBoxes[i];
    }
    m_txtList = addTextBox(m_client, QStringLiteral("txtList"), QStringLiteral("List"), twipRect(960, 3000, 2655, 285));
    tabOrder[kListTextTab] = m_txtList;

    for (const OperationButton &row : kButtons) {
        QPushButton *button = addPushButton(m_client, QString::fromLatin1(row.place.name),
                                            QString::fromLatin1(row.place.caption), geometryOf(row.place));
        connect(button, &QPushButton::clicked, this, [this, operation = row.operation] { runCommand(operation); });
        tabOrder[row.tab] = button;
    }

    auto *line =
        addControl<QFrame>(m_client, "Line1", QRect(0, twipsToPixels(2760), twipsToPixels(6120), 1), QString());
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);

    m_File1 = new FileListBox(m_workingDir, kListFileExtension, m_client);
    m_File1->setObjectName(QStringLiteral("File1"));
    m_File1->setGeometry(twipRect(3720, 3000, 2295, 1650));
    m_File1->setAccessibleName(QStringLiteral("Lists"));
    // PickListFile takes no folder, so a lambda gives it the signature of an Operation. It must
    // stay without captures, as only then does it convert to a function pointer.
    connect(m_File1, &FileListBox::picked, this,
            [this] { runCommand([](MainWindowState &state, const QDir &) { PickListFile(state); }); });
    tabOrder[kFileListTab] = m_File1;

    auto *picture =
        addControl<PictureBox>(m_client, "Picture1", twipRect(840, 3720, 1935, 975), QStringLiteral("Logo"));
    picture->setPicture(logoPicture(picture->devicePixelRatioF()));
    picture->setAccessibleDescription(QStringLiteral("The Quorvane logo, a picture; it does nothing"));
    tabOrder[kPictureTab] = picture;

    // Each call places the second control directly after the first, so the chain is built from the
    // front: 0 to 1, then 1 to 2, up to 16 to 17.
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // No caption has an access key, so a buddy only relates the two.
    for (const auto &[label, control] : kLabelledControls)
        m_client->findChild<QLabel *>(QString::fromLatin1(label))
            ->setBuddy(m_client->findChild<QWidget *>(QString::fromLatin1(control)));
}

void Main::createMenus()
{
    const auto addMenu = [this](const char *name, const QString &caption) {
        QMenu *menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // run may be a lambda or a plain function such as quitProgram. With this as the context, the
    // connection ends when the window is destroyed.
    const auto addEntry = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut,
                                 auto run) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, run);
    };

    QMenu *file = addMenu("A1", QStringLiteral("File"));
    addEntry(file, "A2", QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { runCommand(&SaveList); });
    addEntry(file, "A3", QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &quitProgram);

    QMenu *edit = addMenu("B1", QStringLiteral("Edit"));
    addEntry(edit, "B2", QStringLiteral("Colors"), QKeySequence(), [this] {
        // A second listenTo on the same palette would connect every signal twice and handle each
        // pick twice, so it depends on what showSingleWindow returns.
        if (showSingleWindow(m_frmEditColors))
            listenTo(m_frmEditColors);
    });

    QMenu *tools = addMenu("D1", QStringLiteral("Tools"));
    addEntry(tools, "D2", QStringLiteral("Search"), QKeySequence(),
             [this] { showSingleWindow(m_frmSearch, m_workingDir); });

    QMenu *help = addMenu("C1", QStringLiteral("Help"));
    addEntry(help, "C2", QStringLiteral("Help"), QKeySequence(Qt::Key_F1), [this] { showSingleWindow(m_frmHelp); });
    addEntry(help, "C4", QStringLiteral("Notes"), QKeySequence(), [this] { showSingleWindow(m_frmNotes); });
    addEntry(help, "C3", QStringLiteral("About"), QKeySequence(), [this] { showSingleWindow(m_frmAbout); });
}

void Main::runCommand(Operation operation)
{
    MainWindowState state = readState();
    std::optional<QString> failure;
    try {
        // The captures by reference hold because this call returns, or throws, only after the
        // operation has ended; from then on state belongs to this thread alone.
        runOnWorkerThread(this, [&] { operation(state, m_workingDir); });
    } catch (const StorageError &error) {
        // The message is kept until writeState has run, so the report appears over controls that
        // are up to date. An exception of another type passes on before writeState, and the
        // controls keep what they showed.
        failure = error.message();
    }
    // A failed command shows what it did up to the failing step.
    writeState(state);
    if (failure)
        reportError(this, *failure);
}

// The name picked in File1 travels one way: writeState does not put it back, so an operation can
// read it but a change to it is dropped.
MainWindowState Main::readState() const
{
    MainWindowState state;
    state.txtList = m_txtList->text();
    state.File1 = m_File1->pickedName();
    state.cmbName = readBox(m_cmbName);
    state.cmbAlias = readBox(m_cmbAlias);
    // kDetailBoxes holds pointers to members, so index i selects the same detail in the state and
    // in the array of boxes.
    for (std::size_t i = 0; i < m_detailBoxes.size(); ++i)
        state.*MainWindowState::kDetailBoxes[i] = m_detailBoxes[i]->text();
    // Reading the colours from the widgets makes a pick in the palette part of the next command's
    // state.
    state.WindowColor = backColor(m_client);
    state.LabelColor = backColor(m_lblName);
    state.shownDetails = m_shownDetails;
    return state;
}

// The colours go through the two Pick methods rather than straight to setBackColor, so a connected
// palette also hears of colours that a command changed.
void Main::writeState(const MainWindowState &state)
{
    writeText(m_txtList, state.txtList);
    writeBox(m_cmbName, state.cmbName);
    writeBox(m_cmbAlias, state.cmbAlias);
    for (std::size_t i = 0; i < m_detailBoxes.size(); ++i)
        writeText(m_detailBoxes[i], state.*MainWindowState::kDetailBoxes[i]);
    PickWindowColor(state.WindowColor);
    PickLabelColor(state.LabelColor);
    m_shownDetails = state.shownDetails;
}

void Main::listenTo(frmEditColors *palette)
{
    connect(palette, &frmEditColors::windowColorPicked, this, &Main::PickWindowColor);
    connect(palette, &frmEditColors::labelColorPicked, this, &Main::PickLabelColor);
    connect(this, &Main::windowColorShown, palette, &frmEditColors::showWindowColor);
    connect(this, &Main::labelColorShown, palette, &frmEditColors::showLabelColor);
    // The signals tell only of colours set from now on, so the palette has to be given the present
    // ones once.
    palette->showWindowColor(backColor(m_client));
    palette->showLabelColor(backColor(m_lblName));
}

void Main::PickWindowColor(ColorValue color)
{
    setBackColor(m_client, color);
    emit windowColorShown(color);
}

// All the labels get the same colour, which lets readState ask lblName alone.
void Main::PickLabelColor(ColorValue color)
{
    for (QLabel *label : m_labels)
        setBackColor(label, color);
    emit labelColorShown(color);
}
