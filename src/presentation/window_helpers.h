#pragma once

#include <optional>

#include <QCursor>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>

class QFont;
class QPalette;
class QWidget;

namespace hm {

// Window lengths are given in twips; 15 twips make one logical pixel.
constexpr int Twips(int twips)
{
    return twips / 15;
}

// Arial, bold, at the given point size: the face of every list, label and
// button of the program's windows.
QFont BoldArial(double points);

// The folder that holds the program's executable, without a trailing separator.
QString ProgramFolder();

// True when the file's modification time can be read.
bool FileExists(const QString& path);

// True for an existing regular file that is not hidden (its name does not
// begin with '.'); folders don't count. Files beside the program are only
// used when this holds.
bool IsVisibleRegularFile(const QString& path);

// Centres the window on the primary screen by its outer size, frame included.
// Before a window is first shown its frame is not known yet: it is centred
// again once the window system has put the frame around it.
void CenterForm(QWidget* window);

// Where a window of the given outer size goes to sit in the middle of a screen
// of the given size (any unit; halves round down). Negative when the window is
// the larger.
QPoint CenteredPosition(QSize screen, QSize window);

// Enter and keypad Enter on a focused push button of the window click it,
// as Space does.
void ClickOnEnter(QWidget* window);

// The windows are designed light (the main window is white): under a dark
// desktop theme the application takes a light palette instead, so no window
// mixes light and dark and no text is light grey on white. A light palette is
// left as it is. Returns whether it changed the palette.
bool KeepPaletteLight();
bool IsDarkPalette(const QPalette& palette);

// Gives the window, and its check boxes, radio buttons, frames and labels,
// the system's button-face colour.
void UseButtonFaceColors(QWidget* window);

// Skins the main window from programFolder + "/x/o.cjs" when that file exists.
void ApplySkin(QWidget* mainWindow, const QString& programFolder);

// Makes programFolder + "/HAND-M.CUR" the window's custom pointer picture when
// the file exists and loads. Returns whether it did.
bool LoadHandCursor(QWidget* window, const QString& programFolder);

// The hotspot stored in a cursor file's header (bytes 10 to 13, two
// little-endian 16-bit values), or nothing when the header isn't a cursor's.
std::optional<QPoint> ReadCursorHotspot(const QString& path);

// The window's custom pointer picture, when LoadHandCursor found one.
std::optional<QCursor> CustomPointer(const QWidget* window);

// Each window has one pointer setting; any widget of it names the window.
enum class PointerState { Arrow, Hourglass, Custom };
void SetPointer(QWidget* widget, PointerState state);
PointerState Pointer(const QWidget* widget);

// Pointer feedback: mouse moves over the window's push buttons set the custom
// pointer; over the window itself and over arrowAreas they set the arrow. The
// hourglass is never replaced. Other controls leave the pointer as it is.
void InstallPointerFeedback(QWidget* window, const QList<QWidget*>& arrowAreas);

} // namespace hm
