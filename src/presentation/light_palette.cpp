#include "presentation/light_palette.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QRadioButton>
#include <QWidget>

namespace hm {
namespace {

bool TakesButtonFace(const QWidget* w)
{
    return qobject_cast<const QCheckBox*>(w) != nullptr || qobject_cast<const QRadioButton*>(w) != nullptr
        || qobject_cast<const QGroupBox*>(w) != nullptr || qobject_cast<const QLabel*>(w) != nullptr;
}

void PaintWithButtonFace(QWidget* w)
{
    // The role, not a copied colour: the face then follows the palette at
    // drawing time, as the system colour does.
    w->setBackgroundRole(QPalette::Button);
    w->setAutoFillBackground(true);
}

} // namespace

bool IsDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

bool KeepPaletteLight()
{
    if (!IsDarkPalette(QApplication::palette()))
        return false;
    QPalette light(QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::AlternateBase, QColor(0xf6, 0xf9, 0xfc));
    light.setColor(QPalette::Text, Qt::black);
    light.setColor(QPalette::Button, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::ButtonText, Qt::black);
    light.setColor(QPalette::ToolTipBase, Qt::white);
    light.setColor(QPalette::ToolTipText, Qt::black);
    light.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    light.setColor(QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
    light.setColor(QPalette::HighlightedText, Qt::white);
    light.setColor(QPalette::Link, QColor(0x00, 0x00, 0xff));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        light.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(light);
    return true;
}

void UseButtonFaceColors(QWidget* window)
{
    if (window == nullptr)
        return;
    PaintWithButtonFace(window);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (!TakesButtonFace(child))
            continue;
        if (qobject_cast<QGroupBox*>(child->parentWidget()) != nullptr) {
            // Inside a frame the face shows through from the frame, whose
            // style may tint its panel; a fill of our own would stand out
            // as a lighter box around the control.
            child->setBackgroundRole(QPalette::Button);
            child->setAutoFillBackground(false);
        } else {
            PaintWithButtonFace(child);
        }
    }
}


} // namespace hm
