#pragma once

#include <QString>

namespace hm {

// Where the two sample folders live, made there when missing: "Samples"
// beside the program while the user can write it and the system-folder rule
// doesn't hide it (a build, a copy in the user's own folders); otherwise the
// user's data folder (UserSamplesFolder), as for a package below /usr or a
// program in Program Files. Returns the folder.
QString PrepareSampleFolders(const QString& programFolder);
// $XDG_DATA_HOME/hollowmere/Samples (~/.local/share/...); on Windows
// %LOCALAPPDATA%\Quillfern\Hollowmere\Samples.
QString UserSamplesFolder();

} // namespace hm
