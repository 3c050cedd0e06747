#pragma once

// What assistive tools are told of the program's controls where Qt tells too little or amiss: the
// drawn lines of a TextSurface as text, an EditableComboBox named by its label whatever it shows,
// a ShowingButton or SwatchButton checked while what it stands for is shown, a label as text, a
// line as a separator, a tool window as a dialog, an AccessibleNotice as a notification. Installed
// once, by the first such control made; the properties below mark what Qt's own classes stand for.
void provideAccessibleInterfaces();

// A control whose label is not its buddy names it in this property, a QObject pointer.
inline constexpr char kLabelledByProperty[] = "labelledBy";
// A top-level window of the program besides the main window, told as a dialog.
inline constexpr char kToolWindowProperty[] = "toolWindow";
