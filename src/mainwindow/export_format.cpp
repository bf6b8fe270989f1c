#include "mainwindow/export_format.h"

#include "presentation/list_model.h"
#include "base/utf8_bytes.h"

#include <algorithm>

namespace hm {

namespace {

void Yield(const ExportYield& yield)
{
    if (yield)
        yield();
}

// The widest cell over all rows, ticked or not, starting from start.
std::size_t ColumnWidth(const ListModel& list, std::size_t start, const ExportYield& yield)
{
    std::size_t width = start;
    const std::size_t rows = list.Count();
    for (std::size_t row = 1; row <= rows; ++row) {
        Yield(yield);
        width = std::max(width, CharacterCount(list.Text(row)));
    }
    return width;
}

void AppendPadded(std::string& text, std::string_view cell, std::size_t width)
{
    text.append(cell);
    const std::size_t length = CharacterCount(cell);
    if (length < width)
        text.append(width - length, ' ');
    text.push_back('\t');
}

enum class LineEnd : bool { Padded, Trimmed };

// One line per ticked row, its cell padded to width; a trimmed line loses the
// tab after the cell and the spaces before it.
void AppendTickedRows(std::string& text, const ListModel& list, std::size_t width, LineEnd end,
                      const ExportYield& yield)
{
    const std::size_t rows = list.Count();
    for (std::size_t row = 1; row <= rows; ++row) {
        Yield(yield);
        if (!list.Checked(row))
            continue;
        Yield(yield);
        AppendPadded(text, list.Text(row), width);
        if (end == LineEnd::Trimmed) {
            text.pop_back();
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
        }
        text.append("\r\n");
    }
}

} // namespace

std::size_t CharacterCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < utf8.size(); ++count) {
        const std::size_t length = Utf8SequenceLength(utf8, i);
        i += length == 0 ? 1 : length; // a byte that is no text: one replacement mark in a viewer
    }
    return count;
}

std::string ExportFileText(const ListModel& list, std::string_view header, const ExportYield& yield)
{
    const std::size_t width = ColumnWidth(list, CharacterCount(header), yield);

    std::string text;
    Yield(yield);
    AppendPadded(text, header, width);
    text.append("\r\n");
    AppendTickedRows(text, list, width, LineEnd::Padded, yield);
    text.append("\r\n");
    return text;
}

std::optional<std::string> ClipboardText(const ListModel& list, const ExportYield& yield)
{
    if (list.Count() == 0)
        return std::nullopt;
    const std::size_t width = ColumnWidth(list, 0, yield);

    std::string text;
    AppendTickedRows(text, list, width, LineEnd::Trimmed, yield);
    return text;
}

} // namespace hm
