/*
 * Turns the scanner's command line into a ScannerCommand and, from that, into ScanOptions, and
 * supplies the checks and texts the tool prints around a scan. ParseScannerArguments only records
 * what was asked; the names lists reach ResolveOptions as ready lines, such as ReadWholeFile and
 * SplitNameLines give, and ResolveOptions lays the command's overrides over the stored or built-in
 * options. CheckRoot vets a root before it is scanned. Usage errors and root refusals share the
 * program-name prefix of Prefixed and the quoting of Quoted.
 */
#include "cli/arguments.h"

#include "platform/filesystem.h"
#include "base/quoted.h"
#include "platform/regular_file.h"
#include "platform/settings_store.h"
#include "scan/folder_rules.h"
#include "scan/scan_engine.h"
#include "settings/stored_scan_options.h"

#include <cerrno>
#include <cstring>
#include <memory>

#ifndef HOLLOWMERE_VERSION
// Builds that don't define the version still compile; --version then prints "hollowmere-scan
// unknown".
#define HOLLOWMERE_VERSION "unknown"
#endif

namespace hm::cli {
namespace {

// Accepts exactly "on" or "off"; anything else, including "On" or an empty value, leaves target
// untouched and returns false so the caller reports usage.
bool ParseSwitch(std::string_view value, std::optional<bool>& target)
{
    if (value == "on") {
        target = true;
        return true;
    }
    if (value == "off") {
        target = false;
        return true;
    }
    return false;
}

// A fresh command holding only the action and the message: whatever was parsed before the error is
// dropped.
ScannerCommand Bad(std::string message)
{
    ScannerCommand command;
    command.action = ScannerCommand::Action::BadUsage;
    command.error = std::move(message);
    return command;
}

} // namespace

std::string Prefixed(std::string_view message)
{
    std::string text(kProgramName);
    text += ": ";
    text += message;
    return text;
}

ScannerCommand ParseScannerArguments(const std::vector<std::string>& args)
{
    ScannerCommand command;
    // Once "--" is seen every later argument is a root even if it starts with a dash, so a folder
    // named "-x" can be scanned.
    bool optionsEnded = false;
    for (const std::string& arg : args) {
        // An empty argument or a lone "-" is taken as a root, not an option; CheckRoot later
        // refuses an empty one.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            command.roots.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Help and version return at once, so arguments after them are never checked; an error in
        // an earlier argument has already returned.
        if (arg == "--help" || arg == "-h") {
            command.action = ScannerCommand::Action::Help;
            return command;
        }
        if (arg == "--version") {
            command.action = ScannerCommand::Action::Version;
            return command;
        }
        if (arg == "-0" || arg == "--null") {
            command.nullTerminated = true;
            continue;
        }
        if (arg == "--defaults") {
            command.useDefaults = true;
            continue;
        }
        if (arg == "-x" || arg == "--one-file-system") {
            command.oneFileSystem = true;
            continue;
        }
        if (arg == "--json") {
            command.json = true;
            continue;
        }
        // Repeating the same removal is allowed; only mixing the two is refused, in whichever
        // order they come.
        if (arg == "--trash" || arg == "--delete") {
            const auto removal =
                arg == "--trash" ? ScannerCommand::Removal::Trash : ScannerCommand::Removal::Delete;
            if (command.removal != ScannerCommand::Removal::None && command.removal != removal)
                return Bad("--trash and --delete can't be used together");
            command.removal = removal;
            continue;
        }

        // From here on an argument is split at its first '=': "--zero-byte=on" gives name
        // "--zero-byte" and value "on". A flag given a value, such as "--json=on", ends as an
        // unknown option, since the flags above are matched whole.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const bool hasValue = equals != std::string::npos;
        const std::string value = hasValue ? arg.substr(equals + 1) : std::string();
        std::optional<bool>* target = nullptr;
        if (name == "--zero-byte")
            target = &command.zeroByte;
        else if (name == "--skip-system")
            target = &command.skipSystem;
        else if (name == "--ignore-hidden")
            target = &command.ignoreHidden;
        else if (name == "--junk")
            target = &command.junk;

        // Switch options need an explicit value: "--junk" alone has no '=' and is refused.
        if (target) {
            if (!hasValue || !ParseSwitch(value, *target))
                return Bad("option " + name + " takes on or off, as in " + name + "=on");
            continue;
        }
        if (name == "--ignore-names") {
            if (!hasValue || value.empty())
                return Bad("option --ignore-names takes a file name, as in --ignore-names=FILE");
            command.ignoreNamesFile = value;
            continue;
        }
        if (name == "--junk-names") {
            if (!hasValue || value.empty())
                return Bad("option --junk-names takes a file name, as in --junk-names=FILE");
            command.junkNamesFile = value;
            continue;
        }
        // ParseAge does all the checking; "--older-than" without '=' has no value and gets the
        // same message.
        if (name == "--older-than") {
            command.olderThan = hasValue ? ParseAge(value) : std::nullopt;
            if (!command.olderThan)
                return Bad("option --older-than takes an age: a whole number followed by d (days), h (hours) or "
                           "m (minutes), as in --older-than=30d");
            continue;
        }
        if (name == "--max-depth") {
            // At most nine digits keeps the number below 1,000,000,000, so std::stoul cannot throw
            // and the cast to 32 bits loses nothing; "--max-depth=0" is allowed.
            const bool digits = hasValue && !value.empty() && value.size() <= 9 &&
                                value.find_first_not_of("0123456789") == std::string::npos;
            if (!digits)
                return Bad("option --max-depth takes a number of levels, 0 or more, as in --max-depth=3");
            command.maxDepth = static_cast<std::uint32_t>(std::stoul(value));
            continue;
        }
        return Bad("unknown option " + Quoted(arg));
    }
    // These checks run after the loop, so they hold whatever order the arguments came in.
    if (command.json && command.nullTerminated)
        return Bad("--json and -0 can't be used together");
    // Any root is enough here; whether it can be scanned is left to CheckRoot.
    if (command.roots.empty())
        return Bad("no folder to scan given");
    return command;
}

std::vector<std::string> SplitNameLines(std::string_view text)
{
    std::vector<std::string> names;
    // A byte-order mark that an editor put first is no part of the first name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Example: "a\r\n\r\nb" gives "a" and "b": the CR before each LF goes and the line it leaves
    // empty is dropped; a last line without LF is kept too.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            names.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return names;
}

// On failure the reader's reason is moved into error; on success error is left as it was.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error)
{
    RegularFileRead read = ReadRegularFile(path);
    if (!read.Ok()) {
        error = std::move(read.error);
        return std::nullopt;
    }
    return std::move(read.content);
}

// The result is a message ready to print, already prefixed, or an empty string when the root may
// be scanned.
std::string CheckRoot(const std::string& root, FileSystem& fs)
{
    if (root.empty())
        return Prefixed("an empty folder name was given");
    // A root that is a link is taken as the folder it names, as the desktop
    // program takes it; the scan then reports that folder's real path.
    FileSystem::Handle folder = FileSystem::kNoHandle;
    // ENOTDIR gets a short message of its own; every other failure uses the file system's
    // description of the error.
    if (const int error = fs.OpenFolder(root, /*followLink=*/true, folder)) {
        if (error == ENOTDIR)
            return Prefixed("cannot scan " + Quoted(root) + ": not a folder");
        return Prefixed("cannot scan " + Quoted(root) + ": " + fs.DescribeError(error));
    }
    // The handle is closed before the refusal is turned into a message, whichever way it turns
    // out.
    const std::string refusal = RootRefusal(fs, folder);
    fs.CloseFolder(folder);
    return refusal.empty() ? std::string() : Prefixed("cannot scan " + Quoted(root) + ": " + refusal);
}

// Example: "30d" gives scale 86400 and value 30, so 2,592,000 seconds. An unknown unit leaves
// scale 0, which refuses the first digit; "d" alone, a sign or a blank is refused too.
std::optional<std::int64_t> ParseAge(std::string_view text)
{
    if (text.size() < 2)
        return std::nullopt;
    const char unit = text.back();
    const std::int64_t scale = unit == 'd' ? 86400 : unit == 'h' ? 3600 : unit == 'm' ? 60 : 0;
    text.remove_suffix(1);
    // Ages up to about 30,000 years: far enough back, and no overflow.
    constexpr std::int64_t kMostSeconds = 1'000'000'000'000;
    std::int64_t value = 0;
    for (const char c : text) {
        // The bound is tested before each multiply, so value stays within ten times kMostSeconds /
        // scale plus nine and cannot overflow; leading zeros are accepted.
        if (scale == 0 || c < '0' || c > '9' || value > kMostSeconds / scale)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The last digit is only caught here: with d the limit is 11,574,074, so "11574075d" is
    // refused.
    if (value > kMostSeconds / scale)
        return std::nullopt;
    return value * scale;
}

// Later sources win: the built-in defaults, then the stored settings, then each option the command
// sets.
ScanOptions ResolveOptions(const ScannerCommand& command,
                           const std::function<std::unique_ptr<SettingsStore>()>& storeFactory,
                           const std::vector<std::string>* ignoreNames, const std::vector<std::string>* junkNames,
                           std::int64_t now)
{
    ScanOptions options = ScanOptions::Defaults();
    // With --defaults, with no factory, or with a factory that gives no store, the built-in
    // defaults stand.
    if (!command.useDefaults) {
        if (std::unique_ptr<SettingsStore> store = storeFactory ? storeFactory() : nullptr)
            options = StoredScanOptions::Read(*store);
    }
    if (command.zeroByte)
        options.zeroByteFilesCountAsEmpty = *command.zeroByte;
    if (command.skipSystem)
        options.skipSystemFolders = *command.skipSystem;
    if (command.ignoreHidden)
        options.ignoreHiddenFolders = *command.ignoreHidden;
    if (ignoreNames)
        options.ignoreNames = *ignoreNames;
    // A junk list given is meant to be used, unless --junk=off says otherwise.
    if (command.junk.value_or(command.junkNamesFile.has_value()))
        options.junk = std::make_shared<const JunkNames>(junkNames ? JunkNames(*junkNames) : JunkNames::BuiltIn());
    // Example: now 1,000,000 and --older-than=1h give a cutoff of 996,400.
    if (command.olderThan)
        options.modifiedAtOrBefore = now - *command.olderThan;
    // These two come from the command alone, never from the stored settings.
    options.oneFileSystem = command.oneFileSystem;
    options.maxDepth = command.maxDepth;
    return options;
}

// The platform section is chosen at compile time; the adjacent raw string literals join into one
// text.
std::string HelpText()
{
    return R"(Usage: hollowmere-scan [OPTIONS] ROOT...
       hollowmere-scan --put-back FILE
Prints every empty folder below the given folders, one a line, in the order
the desktop program lists them. The roots themselves are never listed.

Without options the search options come from the desktop program's settings
)"
#ifdef _WIN32
           R"((HKEY_CURRENT_USER\Software\VB and VBA Program Settings\Quillfern\Hollowmere);
these override them:
  --zero-byte=on|off      folders whose files are all 0 bytes count as empty
  --skip-system=on|off    skip the system's own folders (the Windows folder, ...)
)"
#else
           R"((Quillfern.ini in the user's configuration folder); these override them:
  --zero-byte=on|off      folders whose files are all 0 bytes count as empty
  --skip-system=on|off    skip the system's own folders (/usr, /etc, ...)
)"
#endif
           R"(  --ignore-hidden=on|off  don't list hidden folders without files
  --ignore-names=FILE     folder names never listed, one a line in FILE
                          (replaces the list from the settings)
  --defaults              use the built-in options, don't read the settings
  --junk=on|off           files that say nothing (Thumbs.db, ehthumbs.db,
                          desktop.ini, .DS_Store, .directory, .localized,
                          AppleDouble ._* files) don't count: a folder
                          holding only them is empty (default off)
  --junk-names=FILE       the junk file names, one a line in FILE, matched
                          without regard to case; a line ending in * is the
                          start of a name (replaces the built-in list and
                          turns --junk on unless --junk=off is given)
  --older-than=AGE        list a folder only when nothing in its tree (the
                          folder, every folder below it, every file that
                          doesn't count) changed in the last AGE: 30d, 12h,
                          90m
  -x, --one-file-system   enter no other file system below a root (bind
                          mounts included)
  --max-depth=N           read no folder more than N levels below a root; a
                          folder whose tree wasn't read whole is not listed
  --json                  JSON Lines on standard output: one object a line
                          ("event": "found", "unreadable", "removed",
                          "trashed", "kept", and a last "summary"); a path
                          that isn't UTF-8 comes as "path_base64"
  -0, --null              end each folder with a NUL byte, not a newline
      --trash             then move the folders found to the trash
      --delete            then remove the folders found for good, asking
                          nothing: only folders and, with the zero-byte
                          rule, empty files, and with --junk=on junk files;
                          never another file with content, nor a file
                          another program has open
  -h, --help              show this help
      --version           show the version

Symbolic links below a root are never followed: they count as files. A root
is taken as the folder it names, links on its way resolved, and results begin
with that folder's full path ('.', '..' and repeated slashes resolved).

What other programs keep on purpose is never read, listed or removed, whatever
the options: the trash, version-control data (.git, .hg, .svn, .bzr, _darcs,
.jj, a bare git repository), a maildir's cur, new and tmp, lost+found at the
root of a file system, and container storage. No folder above one is listed.
A root inside one yields nothing, and standard error says why.

With --trash or --delete, standard output lists the folders that went, in
result order, and standard error names each folder that stayed, with why.
What the rules keep out of the list (hidden, ignored, system folders) is
kept, and so is every folder that holds one.

--put-back FILE puts back what an earlier --trash --json run moved to the
trash: FILE holds its lines (- reads them from standard input). Newest first,
each folder goes back only to its own path and only while nothing stands
there; only from a trash record this program wrote, never through a link.
Standard output lists the folders put back; standard error names each that
stays in the trash, and each line that is not one of ours or can't be read
(it is skipped). Exit status: 0 all put back, 1 some stayed, 2 bad usage.

Ctrl-C, SIGTERM and SIGHUP stop the run: a removal ends after the folder at
hand, and each folder left is named on standard error.

Exit status: 0 every folder was read (and, removing, every folder found went);
1 some folders could not be read (each is named on standard error) or some
stayed; 2 bad usage, or a root that is not a readable folder or lies on one
of the kernel's own file systems (/proc, /sys, ...).
)";
}

// One line: the program name, a space, the version and a newline.
std::string VersionText()
{
    return std::string(kProgramName) + " " + HOLLOWMERE_VERSION + "\n";
}

} // namespace hm::cli
