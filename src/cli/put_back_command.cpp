/*
 * Reads --json output back and puts the trashed folders it names back where they were.
 * ParseJsonLine uses Reader, a forward-only cursor over one line, to turn a flat object into a map
 * of text fields, decoding NAME_base64 fields. TrashedFolders keeps the "trashed" lines and pairs
 * each path with the trash entry of its trashed_as. RunPutBack reads FILE or standard input, names
 * skipped lines on io.err, then hands the folders to PutBackNewestFirst and prints what went back
 * and what stayed.
 */
#include "cli/put_back_command.h"

#include "base/base64.h"
#include "base/paths.h"
#include "cli/arguments.h"
#include "base/quoted.h"
#include "base/utf8_bytes.h"
#include "deletion/put_back.h"
#include "platform/trash.h"

#include <algorithm>
#include <cstdint>

namespace hm::cli {

namespace {

// Flushes after each write, so each message reaches its stream at once.
void Write(std::FILE* stream, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// A cursor over one line: at_ only moves forward, and spaces, tabs and CRs are skipped before each
// token is taken.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    void Blanks()
    {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    bool Take(char c)
    {
        Blanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool AtEnd()
    {
        Blanks();
        return at_ == text_.size();
    }
    // Takes exactly four hex digits of either case into value, so "00e9" gives 0xE9. Returns false
    // when fewer than four characters are left or when one of them isn't hex.
    bool Hex4(std::uint32_t& value)
    {
        if (text_.size() - at_ < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Reads a quoted string at the cursor and undoes JSON escapes. Returns false for a missing
    // opening quote, a string that never closes, a raw byte below 0x20 or an unknown escape.
    bool String(std::string& out)
    {
        if (!Take('"'))
            return false;
        out.clear();
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ == text_.size())
                return false;
            const char e = text_[at_++];
            switch (e) {
            case '"': case '\\': case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t code = 0;
                if (!Hex4(code))
                    return false;
                if (code >= 0xD800 && code < 0xDC00) {
                    std::uint32_t low = 0;
                    if (text_.substr(at_, 2) != "\\u")
                        return false;
                    at_ += 2;
                    if (!Hex4(low) || low < 0xDC00 || low >= 0xE000)
                        return false;
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code < 0xE000) {
                    return false;
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    // A number, true, false or null: taken and dropped.
    bool Other()
    {
        Blanks();
        // The three words are tried first. The number scan then takes any run of the characters
        // +-0123456789.eE without checking its form, since the value is dropped anyway.
        for (std::string_view word : {"true", "false", "null"}) {
            if (text_.substr(at_, word.size()) == word) {
                at_ += word.size();
                return true;
            }
        }
        const std::size_t begin = at_;
        while (at_ < text_.size() && std::string_view("+-0123456789.eE").find(text_[at_]) != std::string_view::npos)
            ++at_;
        return at_ > begin;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

// Accepts {} or a comma-separated list of name:value pairs, with nothing but blanks after the
// closing brace. String values are kept; other values are read and dropped, so "count":3 leaves no
// entry in the map.
std::optional<std::map<std::string, std::string>> ParseJsonLine(std::string_view line)
{
    Reader reader(line);
    std::map<std::string, std::string> fields;
    if (!reader.Take('{'))
        return std::nullopt;
    if (!reader.Take('}')) {
        do {
            std::string name;
            std::string value;
            if (!reader.String(name) || !reader.Take(':'))
                return std::nullopt;
            if (reader.String(value)) {
                constexpr std::string_view kBase64 = "_base64";
                // Only a name longer than the suffix is decoded, so a field named just "_base64"
                // stays as it is. "path_base64" becomes the entry "path" holding the decoded
                // bytes. A value that isn't base64 makes the whole line unreadable.
                if (name.size() > kBase64.size() && name.ends_with(kBase64)) {
                    std::optional<std::string> bytes = Base64Decoded(value);
                    if (!bytes)
                        return std::nullopt;
                    name.resize(name.size() - kBase64.size());
                    value = std::move(*bytes);
                }
                // A name given twice is a line not written here.
                if (!fields.emplace(std::move(name), std::move(value)).second)
                    return std::nullopt;
            } else if (!reader.Other()) {
                return std::nullopt;
            }
        } while (reader.Take(','));
        if (!reader.Take('}'))
            return std::nullopt;
    }
    if (!reader.AtEnd())
        return std::nullopt;
    return fields;
}

std::vector<TrashedFolder> TrashedFolders(std::string_view text, PathStyle style, TrashService& trash,
                                          std::vector<std::string>& skipped)
{
    std::vector<TrashedFolder> folders;
    // A path lies inside a folder kept earlier when it is longer than that folder's path, starts
    // with it and has a separator right after it. So /a/bc is not inside /a/b.
    const auto insideOneAbove = [&](const std::string& path) {
        return std::any_of(folders.begin(), folders.end(), [&](const TrashedFolder& above) {
            return path.size() > above.path.size() && path.starts_with(above.path) &&
                   IsSeparator(path[above.path.size()], style);
        });
    };
    std::size_t number = 0;
    // Splits on LF alone: a CR before the LF is skipped as a blank by Reader. A last line with no
    // LF after it is still read.
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        ++number;
        // Blank lines are passed over silently but still counted, so N in "line N" matches the
        // line in the file.
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        const std::string where = "line " + std::to_string(number);
        const auto fields = ParseJsonLine(line);
        if (!fields) {
            skipped.push_back(where + " is skipped: it can't be read as a line of --json");
            continue;
        }
        const auto event = fields->find("event");
        if (event == fields->end() || event->second != "trashed")
            continue; // found, kept, summary, ...: nothing went to the trash
        const auto path = fields->find("path");
        const auto trashedAs = fields->find("trashed_as");
        // An empty trashed_as counts the same as a missing one.
        const bool told = trashedAs != fields->end() && !trashedAs->second.empty();
        // Only a line without trashed_as can be passed over this way. It is checked only against
        // folders kept from earlier lines, so a parent folder listed later doesn't count.
        if (path != fields->end() && !told && insideOneAbove(path->second))
            continue; // it went inside a folder above it, and comes back with it
        if (path == fields->end() || !told) {
            skipped.push_back(where + " is skipped: it doesn't say where in the trash the folder went");
            continue;
        }
        // Only lines that have both a path and a non-empty trashed_as get this far.
        folders.push_back(TrashedFolder{path->second, trash.EntryAt(trashedAs->second)});
    }
    return folders;
}

int RunPutBack(const std::vector<std::string>& args, TrashService& trash, FileSystem& fs, const ScannerIo& io,
               std::FILE* in)
{
    // Exactly two arguments are accepted: "--put-back" followed by the FILE.
    if (args.size() != 2 || args[0] != "--put-back") {
        Write(io.err, Prefixed("--put-back takes one FILE (or - for standard input) and nothing else") +
                          "\nTry '" + std::string(kProgramName) + " --help'.\n");
        return kExitUsage;
    }
    const std::string& file = args[1];
    std::string text;
    if (file == "-") {
        // Standard input is read to its end in 64 KiB pieces. A read error at any point fails the
        // whole command, even after some text was read.
        char buffer[65536];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            text.append(buffer, n);
        if (std::ferror(in)) {
            Write(io.err, Prefixed("cannot read standard input\n"));
            return kExitUsage;
        }
    } else {
        std::string error;
        std::optional<std::string> whole = ReadWholeFile(file, error);
        if (!whole) {
            Write(io.err, Prefixed("cannot read the file " + Quoted(file) + ": " + error + "\n"));
            return kExitUsage;
        }
        text = std::move(*whole);
    }

    std::vector<std::string> skipped;
    // Every skipped line is named before any folder is put back.
    const std::vector<TrashedFolder> folders = TrashedFolders(text, fs.Style(), trash, skipped);
    for (const std::string& line : skipped)
        Write(io.err, Prefixed(line) + "\n");
    const PutBackReport report = PutBackNewestFirst(folders, trash, fs);
    // report.back holds indexes into folders, so each path printed is the one spelled in its line.
    for (const std::size_t k : report.back)
        Write(io.out, folders[k].path + "\n");
    for (const std::string& stayed : report.stayed)
        Write(io.err, Prefixed(stayed) + "\n");
    // Exit status example: one skipped line with every folder put back still gives
    // kExitSomeFailed.
    return !skipped.empty() || !report.stayed.empty() ? kExitSomeFailed : kExitOk;
}

} // namespace hm::cli
