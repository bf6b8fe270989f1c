#pragma once

#include <QString>

namespace hm {

// The folder that holds the program's executable, without a trailing separator.
QString ProgramFolder();

// True when the file's modification time can be read.
bool FileExists(const QString& path);

// True for an existing regular file that is not hidden (its name does not
// begin with '.'); folders don't count. Files beside the program are only
// used when this holds.
bool IsVisibleRegularFile(const QString& path);

} // namespace hm
