#pragma once

#include "mainwindow/handed_folders.h"

namespace hm {

class Form1;

// The folders this start was given on its command line, as the toolkit left
// it (argv after QApplication took its own options; on Windows the wide
// command line Qt keeps), relative ones taken from the working folder.
HandedFolders HandedFoldersOfThisStart(int argc, char* argv[]);

// Adds each folder to the folders-to-scan list as "Add One Folder" would, in
// order; names what is not a folder in one message; then starts the scan when
// asked to and none (nor a removal) runs. Brings the window to the front.
void HandFolders(Form1& window, const HandedFolders& handed);

// The one message naming what was given but is not a folder.
std::string NotFoldersMessage(const std::vector<std::string>& paths);

} // namespace hm
