#pragma once

#include <QString>

namespace hm {

class SettingsStore;

// Shows the first picture of programFolder + "/Splash/" for 0.4 seconds,
// unless ShowAgain turns the splash off or there is no picture. Returns when
// the splash window has been hidden again.
void SplashShow(SettingsStore& settings, const QString& programFolder);

// Returns after the given number of seconds (steady clock), handing pending
// window events to their handlers meanwhile.
void WaitWithEvents(double seconds);

} // namespace hm
