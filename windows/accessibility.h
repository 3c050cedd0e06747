#pragma once

// What assistive tools are told of the program's own controls, beyond what Qt tells of its own:
// the drawn lines of a TextSurface as text, an EditableComboBox named by its label whatever it
// shows, a SwatchButton saying whether its colour is the one shown. Installed once, by the first
// such control made. The properties below mark what Qt's own classes stand for.
void provideAccessibleInterfaces();

// A control whose label is not its buddy names it in this property, a QObject pointer.
inline constexpr char kLabelledByProperty[] = "labelledBy";
// A top-level window of the program besides the main window, told as a dialog.
inline constexpr char kToolWindowProperty[] = "toolWindow";
