/*
 * Classifies one listed entry by tests in a fixed order: folders first, then placeholder names
 * (before the type test, so an entry of any type with such a name holds its folder), non-regular
 * types, junk names, then sizes.
 */
#include "scan/entry_verdict.h"

#include "scan/folder_rules.h"
#include "scan/protected_places.h"

namespace hm {

EntryVerdict::Kind EntryVerdict::Of(std::string_view name, EntryType type, bool sizeKnown, std::uint64_t size) const
{
    if (type == EntryType::Folder)
        return Kind::Folder;
    if (IsPlaceholderFile(name, rules_.style))
        return Kind::Placeholder;
    if (type != EntryType::RegularFile)
        return Kind::NotRegular;
    if (rules_.junk && rules_.junk->Matches(name))
        return Kind::Junk;
    if (!rules_.zeroByteFilesCount)
        return Kind::Data;
    if (!sizeKnown)
        return Kind::SizeUnknown;
    return size == 0 ? Kind::ZeroByte : Kind::Data;
}

} // namespace hm
