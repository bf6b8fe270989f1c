/*
 * Reads a whole regular file into memory within a byte limit, and reports each refusal as an
 * outcome with a text. The path is checked with stat before opening and again with fstat on the
 * open descriptor, so a file swapped for a device or FIFO in between is still refused. The content
 * is then read in 64 KiB chunks.
 */
#include "platform/regular_file.h"

#include "platform/posix/owned_fd.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hm {
RegularFileRead ReadRegularFile(const std::string& path, std::uint64_t maxBytes)
{
    using Outcome = RegularFileRead::Outcome;
    // Looked at before it is opened: opening some devices does something.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return RefusedRead(Outcome::CannotOpen, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return RefusedRead(Outcome::NotRegular, NotRegularFileText(path));

    // O_NONBLOCK: if a FIFO was swapped in since, opening it must not wait.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return RefusedRead(Outcome::CannotOpen, std::strerror(errno));
    // Closes fd on every return below.
    const OwnedFd closer(fd);
    if (::fstat(fd, &info) != 0)
        return RefusedRead(Outcome::ReadFailed, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return RefusedRead(Outcome::NotRegular, NotRegularFileText(path));
    const std::string tooLarge = TooLargeFileText(path, maxBytes);
    // st_size is checked first so that an oversized file is never read; the same text also serves
    // the check made during reading.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return RefusedRead(Outcome::TooLarge, tooLarge);

    RegularFileRead read;
    // Reserved from st_size, which the check above has already limited to maxBytes.
    read.content.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            // A read cut short by a signal is retried.
            if (errno == EINTR)
                continue;
            return RefusedRead(Outcome::ReadFailed, std::strerror(errno));
        }
        if (n == 0)
            break;
        // The file may grow while it is read.
        if (read.content.size() + static_cast<std::size_t>(n) > maxBytes)
            return RefusedRead(Outcome::TooLarge, tooLarge);
        read.content.append(chunk, static_cast<std::size_t>(n));
    }
    read.outcome = Outcome::Read;
    return read;
}

bool IsExistingFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace hm
