#pragma once

// With --hold FILE a picture program keeps its window on the screen after
// drawing it and writes the window's frame, "x y width height" in screen
// pixels, to FILE: a script then photographs the real screen, title bar and
// all (the Windows pictures, under Wine). The script ends the program.

#include <QApplication>
#include <QFile>
#include <QRect>
#include <QWidget>

namespace hm::render {

inline int HoldOnScreen(QWidget& window, const QString& file)
{
    window.raise();
    window.activateWindow();
    QApplication::processEvents();
    const QRect frame = window.frameGeometry();
    QFile out(file + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(QStringLiteral("%1 %2 %3 %4\n").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                      .toLatin1()) < 0)
        return 1;
    out.close();
    // Renamed into place, so the script never reads half a line.
    QFile::remove(file);
    if (!out.rename(file))
        return 1;
    return QApplication::exec();
}

} // namespace hm::render
