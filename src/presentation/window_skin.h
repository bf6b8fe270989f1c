#pragma once

class QString;
class QWidget;

namespace hm {

// Skins the main window from programFolder + "/x/o.cjs" when that file exists.
void ApplySkin(QWidget* mainWindow, const QString& programFolder);

} // namespace hm
