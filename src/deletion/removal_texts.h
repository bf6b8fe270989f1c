#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace hm {

// Why a folder stayed.
std::string NotFullyQualifiedText(std::string_view path);
std::string NotPlainText(std::string_view path);
std::string NotAFolderText(std::string_view path);
std::string BehindLinkText(std::string_view path);
std::string MountPointText(std::string_view path);
std::string HoldsMountText(std::string_view path, std::string_view mount);
std::string HoldsKeptText(std::string_view path, std::string_view kept);
std::string NoLongerEmptyText(std::string_view path);
std::string HeldOpenText(std::string_view path, std::string_view file);
std::string OpenedText(std::string_view path, std::string_view file);
std::string UnprovenText(std::string_view path, std::string_view file, std::string_view reason);
std::string TrashRefusedText(std::string_view path, std::string_view reason);
std::string PutBackText(std::string_view path);
std::string LeftInTrashText(std::string_view path, std::string_view where, std::string_view reason);
std::string ReplacedPutBackText(std::string_view path);
std::string ReplacedLeftInTrashText(std::string_view path, std::string_view where, std::string_view reason);
std::string NotRemovedText(std::string_view path, std::string_view reason);
std::string MovedText(std::string_view path);

// The reasons one per line, lines joined by a lone CR.
std::string StayedMessage(const std::vector<std::string>& reasons);

// The question asked before deleting for good; count is the number of ticked folders.
std::string DeleteDirectlyQuestion(std::size_t count);
// A count as the removal shows it: digits in groups of three, "11,744".
std::string GroupedCount(std::size_t count);

} // namespace hm
