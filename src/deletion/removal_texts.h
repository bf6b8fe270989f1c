#pragma once

#include <string>
#include <string_view>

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

enum class DeleteMode { ToTrash, Directly };

// Combo1: 1 is "Delete directly", anything else the trash.

} // namespace hm
