/*
 * Builds the parts of a trash entry: the percent-encoded original path, the Trash Info text, and
 * the entry name shortened to fit the name limit.
 */
#include "platform/posix/trash_info.h"

namespace hm {

std::string TrashPathEncoded(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // Letters, digits, -._~ and / pass through; any other byte becomes % and two uppercase hex
        // digits, so a space gives %20.
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~' || byte == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string TrashInfoText(std::string_view encodedPath, std::time_t when)
{
    std::tm local {};
    char date[32] = "";
    if (::localtime_r(&when, &local))
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    std::string text = "[Trash Info]\nPath=";
    text += encodedPath;
    text += "\nDeletionDate=";
    text += date;
    text += '\n';
    return text;
}

std::string TrashEntryName(std::string_view name, std::uint64_t number)
{
    std::string suffix;
    if (number > 1) {
        suffix = std::to_string(number);
        suffix.insert(suffix.begin(), '.');
    }
    // Leaves room so that name, suffix and info suffix together fit kTrashNameMax; number 3 adds
    // .3, and 0 or 1 add nothing.
    const std::size_t room = kTrashNameMax - kTrashInfoSuffix.size() - suffix.size();
    if (name.size() > room) {
        std::size_t cut = room;
        // Don't split a UTF-8 character: step back over continuation bytes.
        for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80; ++back)
            --cut;
        name = name.substr(0, cut);
    }
    std::string out(name);
    out += suffix;
    return out;
}

} // namespace hm
