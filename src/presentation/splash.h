#pragma once

#include <QLine>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace hm {

class SettingsStore;

// Shows the first picture of programFolder + "/Splash/" for 0.4 seconds,
// unless ShowAgain turns the splash off or there is no picture. Returns when
// the splash window has been hidden again.
void SplashShow(SettingsStore& settings, const QString& programFolder);

// The same with another display time.
void SplashShow(SettingsStore& settings, const QString& programFolder, double seconds);

// Returns after the given number of seconds (steady clock), handing pending
// window events to their handlers meanwhile.
void WaitWithEvents(double seconds);

// The splash window's geometry for a picture of the given natural size.
// Lengths in twips, measured from the window's top-left corner.
struct SplashLayout {
    QSize picture;     // Image1's picture, W x P
    QSize image;       // Image1 itself: W x H, H = P + 300
    QSize window;      // W x H
    QRect check;       // Check1
    QLine lines[4];    // Line1 to Line4, from (X1, Y1) to (X2, Y2)

    // The same in logical pixels.
    QSize WindowPixels() const;
    QRect CheckPixels() const;
    QRect ImagePixels() const;
    // Each line as a one-pixel-wide rectangle.
    QRect LinePixels(int index) const;
};
SplashLayout ComputeSplashLayout(QSize picturePixels);

// The first regular, non-hidden file of programFolder + "/Splash/" in name
// order that is no "@2x" variant, or an empty text when there is none.
QString FirstSplashPicture(const QString& programFolder);
// The same picture drawn at twice the size for dense screens: "a/b@2x.png" of "a/b.png".
QString DenseVariantOf(const QString& path);

// The splash window of the last SplashShow that showed one; it stays hidden
// until the program ends. Null when none was shown.
QWidget* LastSplashWindow();

} // namespace hm
