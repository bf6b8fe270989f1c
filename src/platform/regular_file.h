#pragma once

#include <cstdint>
#include <string>

namespace hm {

// The most a list file or a names file may hold: anything bigger is not a
// list a person wrote, and reading it would only eat memory.
inline constexpr std::uint64_t kMaxListFileBytes = std::uint64_t{256} << 20;

// Reads the whole of a regular file. Anything else (a FIFO, a device, a
// folder, a socket) is refused before it is read, and nothing here ever waits
// for a writer, so a FIFO or /dev/zero given as a file fails at once.
struct RegularFileRead {
    enum class Outcome : std::uint8_t { Read, CannotOpen, NotRegular, TooLarge, ReadFailed };
    Outcome outcome = Outcome::CannotOpen;
    std::string content;
    std::string error; // the reason, for every outcome but Read
    bool Ok() const { return outcome == Outcome::Read; }
};
RegularFileRead ReadRegularFile(const std::string& path, std::uint64_t maxBytes = kMaxListFileBytes);

// What each system's reader answers when it refuses, in the same words.
RegularFileRead RefusedRead(RegularFileRead::Outcome outcome, std::string error);
std::string NotRegularFileText(const std::string& path);
std::string TooLargeFileText(const std::string& path, std::uint64_t maxBytes);

// What the bytes of a list file (folder names, names to ignore) turned out
// to be.
enum class ListText : std::uint8_t {
    Bytes,     // taken as they are: the system's 8-bit text
    FromUtf16, // UTF-16 with its byte-order mark, now UTF-8
    NotText,   // refused; the reason is in error
};
// Turns the bytes of a list file into the text the core works with. A file
// that begins with a UTF-16 byte-order mark, little- or big-endian (what
// Windows editors save as "Unicode"), is converted exactly and the mark
// dropped: to UTF-8, an unpaired surrogate as WTF-8, as Windows names are
// kept. Anything else stays the bytes it is. Refused: UTF-16 cut short in
// the middle of a unit, and any text holding a NUL (UTF-16 without its mark,
// UTF-32, a binary file), which no name can hold and which would cut a path
// short wherever the system takes it.
ListText DecodeListText(std::string& content, const std::string& path, std::string& error);

// Whether path names an existing folder (a link to one included), asked with
// the path's exact bytes.
bool IsExistingFolder(const std::string& path);

} // namespace hm
