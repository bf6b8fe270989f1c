#include "platform/regular_file.h"

namespace hm {

RegularFileRead RefusedRead(RegularFileRead::Outcome outcome, std::string error)
{
    RegularFileRead read;
    read.outcome = outcome;
    read.error = std::move(error);
    return read;
}

std::string NotRegularFileText(const std::string& path)
{
    return "'" + path + "' is not a regular file";
}

std::string TooLargeFileText(const std::string& path, std::uint64_t maxBytes)
{
    return "'" + path + "' is larger than " + std::to_string(maxBytes >> 20) + " MiB; it is not read";
}

} // namespace hm
