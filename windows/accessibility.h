#pragma once

// What assistive tools are told of the program's own controls, beyond what Qt tells of its own:
// the drawn lines of a TextSurface as text, an EditableComboBox named by its label whatever it
// shows, a SwatchButton saying whether its colour is the one shown. Installed once, by the first
// such control made.
void provideAccessibleInterfaces();
