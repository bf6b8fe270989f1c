#pragma once

#include <QColor>
#include <QPalette>

namespace hm::fakes {

// What a dark desktop theme hands a Qt program: light text on dark faces.
inline QPalette DarkDesktopPalette()
{
    const QColor face(0x35, 0x35, 0x35);
    const QColor text(0xdd, 0xdd, 0xdd);
    QPalette dark(face);
    dark.setColor(QPalette::Window, face);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, face);
    dark.setColor(QPalette::ButtonText, text);
    return dark;
}

} // namespace hm::fakes
