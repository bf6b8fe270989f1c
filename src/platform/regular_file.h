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

// Whether path names an existing folder (a link to one included), asked with
// the path's exact bytes.
bool IsExistingFolder(const std::string& path);

} // namespace hm
