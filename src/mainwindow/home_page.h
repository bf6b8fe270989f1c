#pragma once

#include <QString>
#include <QUrl>

namespace hm {

// The maker's home page is the program's own page, installed with it: its path
// from the program folder, installed and in a build tree. HomePageAddress
// makes a file:// address of it.
inline constexpr char kHomePage[] = HOLLOWMERE_HOME_PAGE;
inline constexpr char kBuildTreeHomePage[] = HOLLOWMERE_BUILD_TREE_HOME_PAGE;
// The installed page beside a program in programFolder, or the build tree's
// page where only that one exists; the installed one when neither does.
QUrl HomePageAddress(const QString& programFolder);

} // namespace hm
