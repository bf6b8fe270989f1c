#pragma once

class QPalette;
class QWidget;

namespace hm {

// The windows are designed light (the main window is white): under a dark
// desktop theme the application takes a light palette instead, so no window
// mixes light and dark and no text is light grey on white. A light palette is
// left as it is. Returns whether it changed the palette.
bool KeepPaletteLight();
bool IsDarkPalette(const QPalette& palette);

// Gives the window, and its check boxes, radio buttons, frames and labels,
// the system's button-face colour.
void UseButtonFaceColors(QWidget* window);

} // namespace hm
