#pragma once

#include "platform/filesystem.h"

#include <cstdint>
#include <string_view>

namespace hm {

class JunkNames;

// What one listed entry counts as when its folder is judged: the one rule
// the scan's first read, its second read and removal all ask, so that what
// is listed as empty and what removal takes away can never differ.
class EntryVerdict {
public:
    enum class Kind : std::uint8_t {
        Folder,      // a real folder: judged by its own tree
        Placeholder, // a file whose job is to keep its folder (.gitkeep, ...): it holds it as data would
        Junk,        // a regular file of the junk names: it doesn't count
        ZeroByte,    // a regular file of 0 bytes, where such files leave a folder empty
        SizeUnknown, // a regular file whose size decides, not known yet: look it up and ask again
        NotRegular,  // a link, device, socket, ... or an entry whose type can't be told
        Data,        // a regular file with data, or any file where sizes don't matter
    };

    struct Rules {
        PathStyle style = PathStyle::Posix;
        const JunkNames* junk = nullptr; // none: no file is junk
        bool zeroByteFilesCount = true;  // false: every file counts as holding data
    };

    explicit EntryVerdict(const Rules& rules) : rules_(rules) {}

    // type Unknown counts as a file that is not regular, never as nothing.
    Kind Of(std::string_view name, EntryType type, bool sizeKnown, std::uint64_t size) const;

    PathStyle Style() const { return rules_.style; }
    bool SizesMatter() const { return rules_.zeroByteFilesCount; }

    // Whether an entry of this kind leaves its folder empty.
    static bool LeavesEmpty(Kind kind) { return kind == Kind::Junk || kind == Kind::ZeroByte; }

private:
    Rules rules_;
};

} // namespace hm
