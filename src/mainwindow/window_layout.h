#pragma once

#include "mainwindow/main_window.h"

namespace hm {

// Positions and sizes of the controls in twips: left, top, width, height.
struct Placement {
    const char* name;
    int left, top, width, height;
    const char* caption;
    // For a screen reader, where the caption alone is shared by two buttons.
    const char* description = nullptr;
};

// In tab order.
constexpr Placement kLayout[] = {
    {"ListView1", 120, 120, 7800, 1440, nullptr},
    {"PushButton6", 120, 1650, 3840, 405, "Add One Folder"},
    {"PushButton1", 4080, 1650, 3840, 405, "Load List Of Folders From File"},
    {"PushButton7", 120, 2160, 3840, 405, "Clear List", "Empties the list of folders to scan"},
    {"ListView2", 120, 3645, 7800, 2640, nullptr},
    {"PushButton4", 120, 3150, 7800, 405, kScanCaption},
    {"PushButton2", 120, 6375, 3840, 405, "Check All"},
    {"PushButton3", 4080, 6375, 3840, 405, "Uncheck All"},
    {"PushButton5", 4080, 6885, 3840, 405, "Send Checked To Recycle Bin"},
    {"PushButton8", 120, 2655, 7800, 405, "Settings"},
    {"PushButton9", 120, 6885, 3840, 405, "Clear List", "Empties the list of empty folders found"},
    {"PushButton10", 4080, 2160, 3840, 405, "Load Sample/Example Folders"},
    {"PushButton11", 120, 7395, 3840, 405, "Save As Text File"},
    {"PushButton12", 4080, 7395, 3840, 405, "Copy To Clipboard"},
};

constexpr int kClientWidthTwips = 8040;
constexpr int kClientHeightTwips = 7920;

} // namespace hm
