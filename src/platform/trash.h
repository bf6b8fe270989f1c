#pragma once

#include <string>

namespace hm {

// The user's trash. Moving a folder there must be undoable by the user.
class TrashService {
public:
    struct Result {
        bool moved = false;
        std::string reason; // the trash's own words when it refused
    };

    virtual ~TrashService() = default;
    // Moves exactly the named file or folder (an absolute path) to the trash.
    virtual Result MoveToTrash(const std::string& path) = 0;
};

// The freedesktop.org trash through GIO's g_file_trash. It follows
// $XDG_DATA_HOME, so tests can point it at a temporary folder.
class GioTrashService final : public TrashService {
public:
    Result MoveToTrash(const std::string& path) override;
};

} // namespace hm
