#pragma once

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <optional>

#include "organizer/mainwindowstate.h"
#include "windows/filelistbox.h"
#include "windows/frmabout.h"
#include "windows/frmeditcolors.h"
#include "windows/frmhelp.h"
#include "windows/frmnotes.h"
#include "windows/frmsearch.h"

// The window that works on lists. Its controls are the whole state: every command reads them
// into a MainWindowState, runs one list operation on it and shows the result. Closing the window
// discards it.
class Main : public QMainWindow
{
    Q_OBJECT

public:
    explicit Main(const QDir &workingDir = QDir::current(), QWidget *parent = nullptr);

    // Takes the colours that palette reports as picked, and tells it which colours are shown.
    void listenTo(frmEditColors *palette);

    // The palette's two operations; each sets one of the window's colours and nothing else.
    void PickWindowColor(ColorValue color);
    void PickLabelColor(ColorValue color);

signals:
    void windowColorShown(ColorValue color);
    void labelColorShown(ColorValue color);

private:
    using Operation = void (*)(MainWindowState &, const QDir &);

    void createControls();
    void createMenus();

    void runCommand(Operation operation);
    MainWindowState readState() const;
    void writeState(const MainWindowState &state);

    QDir m_workingDir;
    // What the detail boxes were filled from, kept for the next command as its state holds it.
    std::optional<ShownDetails> m_shownDetails;
    QWidget *m_client = nullptr;
    QComboBox *m_cmbName = nullptr;
    QComboBox *m_cmbAlias = nullptr;
    QLineEdit *m_txtList = nullptr;
    FileListBox *m_File1 = nullptr;
    QLabel *m_lblName = nullptr;
    // The detail boxes in the order of MainWindowState::kDetailBoxes.
    std::array<QLineEdit *, kDetailCount> m_detailBoxes{};
    // The ten labels in the order in which their colour is set.
    std::array<QLabel *, 10> m_labels{};

    QPointer<frmEditColors> m_frmEditColors;
    QPointer<frmSearch> m_frmSearch;
    QPointer<frmHelp> m_frmHelp;
    QPointer<frmNotes> m_frmNotes;
    QPointer<frmAbout> m_frmAbout;
};
