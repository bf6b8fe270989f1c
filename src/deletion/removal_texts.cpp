/*
 * Builds the sentences the removal shows to the user. Each one quotes its path with Quoted and
 * adds the reason why the folder stayed. The file also joins many reasons into one message, and
 * formats the count used by the delete-for-good question.
 */
#include "deletion/removal_texts.h"

#include "base/quoted.h"

#include <string>
#include <vector>

namespace hm {

std::string NotFullyQualifiedText(std::string_view path)
{
    return Quoted(path) + " is not a fully qualified name on the local machine";
}

std::string NotPlainText(std::string_view path)
{
    return Quoted(path) + " holds '.', '..' or an empty name and is left alone";
}

std::string NotAFolderText(std::string_view path)
{
    return Quoted(path) + " is no longer a folder";
}

std::string BehindLinkText(std::string_view path)
{
    return Quoted(path) + " lies behind a link now and is left alone";
}

std::string MountPointText(std::string_view path)
{
    return Quoted(path) + " is a mount point and is left alone";
}

std::string HoldsMountText(std::string_view path, std::string_view mount)
{
    return Quoted(path) + " holds the mount point " + Quoted(mount) + " and is left alone";
}

std::string HoldsKeptText(std::string_view path, std::string_view kept)
{
    return Quoted(path) + " holds " + Quoted(kept) + ", which is kept";
}

std::string NoLongerEmptyText(std::string_view path)
{
    return Quoted(path) + " is no longer empty";
}

std::string HeldOpenText(std::string_view path, std::string_view file)
{
    // Used when a file was already held open. OpenedText is used when another program opened the
    // file during the removal.
    return Quoted(path) + " holds " + Quoted(file) + ", which another program has open";
}

std::string OpenedText(std::string_view path, std::string_view file)
{
    return Quoted(path) + " holds " + Quoted(file) + ": another program opened it";
}

std::string UnprovenText(std::string_view path, std::string_view file, std::string_view reason)
{
    return Quoted(path) + " holds " + Quoted(file) +
           ", and whether another program has it open can't be told: " + std::string(reason);
}

std::string PutBackText(std::string_view path)
{
    return Quoted(path) + " gained a file on its way to the trash and was put back";
}

std::string LeftInTrashText(std::string_view path, std::string_view where, std::string_view reason)
{
    // where is the folder's place in the trash; reason, in brackets, is why putting it back
    // failed.
    return Quoted(path) + " gained a file on its way to the trash and could not be put back (" +
           std::string(reason) + "); it lies in the trash as " + Quoted(where);
}

std::string ReplacedPutBackText(std::string_view path)
{
    return Quoted(path) + " was replaced by something else on its way to the trash, which was put back";
}

std::string ReplacedLeftInTrashText(std::string_view path, std::string_view where, std::string_view reason)
{
    return Quoted(path) + " was replaced by something else on its way to the trash, which could not be put back (" +
           std::string(reason) + "); it lies in the trash as " + Quoted(where);
}

std::string TrashRefusedText(std::string_view path, std::string_view reason)
{
    return Quoted(path) + " could not be moved to the trash: " + std::string(reason);
}

std::string NotRemovedText(std::string_view path, std::string_view reason)
{
    return Quoted(path) + " could not be removed: " + std::string(reason);
}

std::string MovedText(std::string_view path)
{
    // Reads as: "x" could not be removed: it was moved while it was being removed.
    return NotRemovedText(path, "it was moved while it was being removed");
}

std::string StayedMessage(const std::vector<std::string>& reasons)
{
    std::string text;
    // The CR goes only between reasons. No reasons give an empty text, and one reason gives itself
    // alone.
    for (const std::string& reason : reasons) {
        if (!text.empty())
            text += '\r';
        text += reason;
    }
    return text;
}

std::string DeleteDirectlyQuestion(std::size_t count)
{
    // Only a count of one reads singular; zero reads "the 0 checked folders".
    if (count == 1)
        return "Delete the checked folder permanently? It will not go to the trash.";
    // The count is grouped, so 1200 reads "1,200".
    return "Delete the " + GroupedCount(count) + " checked folders permanently? They will not go to the trash.";
}

std::string GroupedCount(std::size_t count)
{
    // to_string gives plain decimal digits with no sign, since count is unsigned.
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the digits from i onward are a multiple of three, and
        // never before the first digit. "11744" gets one before index 2, giving "11,744".
        // "1000000" gets commas before indexes 1 and 4, giving "1,000,000". "999" gets none.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace hm
