#include "mainwindow/list_file_parse.h"

namespace hm {

bool ListFileReader::Next(std::string& path)
{
    while (at_ < text_.size()) {
        const std::size_t end = text_.find_first_of("\r\n", at_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        std::string_view piece = text_.substr(at_, stop - at_);
        at_ = stop;
        if (at_ < text_.size()) {
            // CR LF is one line end; a lone CR or a lone LF is one as well.
            if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n')
                at_ += 2;
            else
                at_ += 1;
        }
        if (!piece.empty()) {
            path.assign(piece);
            return true;
        }
    }
    return false;
}

std::string FolderEntry(std::string path, char separator)
{
    if (path.empty() || path.back() != separator)
        path.push_back(separator);
    return path;
}

} // namespace hm
