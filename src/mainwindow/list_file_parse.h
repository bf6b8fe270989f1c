#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hm {

// Walks the text of a folder list file one path at a time. A path ends at CR
// LF, at a lone CR or at a lone LF; nothing is trimmed. Empty paths (blank
// lines, the text after a final line end) are skipped: taken as they stand
// they would name the root of the whole disk.
class ListFileReader {
public:
    explicit ListFileReader(std::string_view text) : text_(text) {}

    // Puts the next non-empty path into path; false at the end of the text.
    bool Next(std::string& path);

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The entry a folder-list path becomes: the path with one separator appended
// unless it already ends in one. Nothing else changes.
std::string FolderEntry(std::string path, char separator = '/');

} // namespace hm
