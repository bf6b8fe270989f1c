#pragma once

#include <optional>

#include <QCursor>
#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace hm {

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
