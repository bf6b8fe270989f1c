#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hm {

class ListModel;

// Called once per measured row and once per built row and cell, so a long
// export can hand pending window events to their handlers. The list may
// change meanwhile: a row that is gone by the time it is reached makes the
// build throw std::out_of_range, and a row is exported in the check state it
// has when it is reached.
using ExportYield = std::function<void()>;

// Length in characters of UTF-8 text, which is what column widths count. A
// byte that is not part of well-formed UTF-8 (a name's bytes are kept as they
// are, and the file holds it raw) counts as one character, as a text viewer
// shows it as one replacement mark.
std::size_t CharacterCount(std::string_view utf8);

// The saved-result text, byte for byte: the header line, one line per ticked
// row, then one more line end. Each cell is filled with spaces to its
// column's width (headers count towards it) and followed by a tab; lines end
// in CR LF. Texts are the entries' bytes, written as they are.
std::string ExportFileText(const ListModel& list, std::string_view header, const ExportYield& yield = {});

// The clipboard text: one line per ticked row, without the tab and the
// trailing spaces, each ending in CR LF; empty when nothing is ticked. Nothing
// at all when the list has no rows, which leaves the clipboard alone.
std::optional<std::string> ClipboardText(const ListModel& list, const ExportYield& yield = {});

} // namespace hm
