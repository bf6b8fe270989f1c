#include "deletion/delete_folder.h"

#include "platform/filesystem.h"
#include "platform/quoted.h"
#include "platform/trash.h"
#include "scan/folder_rules.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace hm {

namespace {

bool IsSeparator(char c, PathStyle style)
{
    // Windows accepts both separators.
    return c == Separator(style) || (style == PathStyle::Windows && c == '/');
}

bool IsRoot(std::string_view path, PathStyle style)
{
    if (style == PathStyle::Posix)
        return path == "/";
    // "C:\" or "\" alone.
    return (path.size() == 3 && path[1] == ':' && IsSeparator(path[2], style)) ||
           (path.size() == 1 && IsSeparator(path[0], style));
}

using Handle = FileSystem::Handle;

bool IsLinkError(int error)
{
    return error == ELOOP || error == ENOTDIR;
}

// Where a path begins: the root it is opened from, and where the names after
// it start. "/a/b" -> "/", "C:\a\b" -> "C:\", "\\server\share\a" -> "\\server\share\".
bool SplitRoot(const std::string& path, PathStyle style, std::string& root, std::size_t& rest)
{
    if (style == PathStyle::Posix) {
        if (path.empty() || path[0] != '/')
            return false;
        root = "/";
        rest = 1;
        return true;
    }
    if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2], style)) {
        root = path.substr(0, 3);
        rest = 3;
        return true;
    }
    if (path.size() >= 2 && IsSeparator(path[0], style) && IsSeparator(path[1], style)) {
        // \\server\share\ is the root of a network path.
        std::size_t at = 2;
        for (int part = 0; part < 2; ++part) {
            while (at < path.size() && !IsSeparator(path[at], style))
                ++at;
            if (at >= path.size())
                return false;
            ++at;
        }
        root = path.substr(0, at);
        rest = at;
        return true;
    }
    return false;
}

enum class Reach { Reached, Gone, BehindLink, Failed, Protected };

// Which folder handle is, when the file system can tell; false otherwise.
bool Note(FileSystem& fs, Handle handle, std::vector<FolderIdentity>& way)
{
    FolderIdentity identity;
    if (fs.Identify(handle, identity) != 0)
        return false;
    way.push_back(identity);
    return true;
}

// Opens the folder that holds folder, one name at a time from its root,
// never following a link nor going into a protected place, and gives the
// folder's own name. way gets which folder each step passed, from the root
// down to the holder, or nothing where the file system can't tell.
Reach OpenHolder(FileSystem& fs, const std::string& folder, PathStyle style, const ProtectedPlaces& places,
                 OwnedHandle& holder, std::string& name, int& error, std::vector<FolderIdentity>& way,
                 ProtectedPlace& place)
{
    std::string root;
    std::size_t at = 0;
    way.clear();
    if (!SplitRoot(folder, style, root, at)) {
        error = EINVAL;
        return Reach::Failed;
    }
    std::size_t last = folder.size();
    while (last > at && !IsSeparator(folder[last - 1], style))
        --last;
    name.assign(folder, last);
    if (name.empty()) {
        error = EINVAL;
        return Reach::Failed;
    }

    if ((error = fs.OpenFolder(root, /*followLink=*/false, holder.out())) != 0)
        return error == ENOENT ? Reach::Gone : Reach::Failed;
    bool identified = Note(fs, holder.get(), way);
    // Whether the name starting at nameAt, inside the folder open as holder, is
    // a protected place. The folder's path is the part of folder before it.
    const std::size_t rootLength = at;
    const auto protectedIn = [&](std::size_t nameAt, std::string_view step) {
        const std::size_t parentLength = nameAt == rootLength ? rootLength : nameAt - 1;
        FolderOnDisk parent(fs, holder.get(), std::string_view(folder).substr(0, parentLength));
        place = places.PlaceOf(step, style, parent);
        return place != ProtectedPlace::None;
    };
    // Name by name, as far as the path goes: a folder gone high up ends the
    // way at once, however long the rest.
    std::string step;
    while (at < last) {
        std::size_t end = at;
        while (end < last && !IsSeparator(folder[end], style))
            ++end;
        step.assign(folder, at, end - at);
        if (protectedIn(at, step))
            return Reach::Protected;
        at = end + 1;
        Handle next = FileSystem::kNoHandle;
        error = fs.OpenSubfolder(holder.get(), step, next);
        if (error == ENOTDIR) {
            // A link to a folder is refused this way too: tell it from a file.
            EntryInfo info;
            if (fs.Inspect(holder.get(), step, info) == 0 && info.type == EntryType::Link)
                error = ELOOP;
        }
        if (error == ELOOP)
            return Reach::BehindLink;
        if (error == ENOENT || error == ENOTDIR)
            return Reach::Gone;
        if (error != 0)
            return Reach::Failed;
        holder.Reset(next);
        identified = identified && Note(fs, holder.get(), way);
    }
    if (!identified)
        way.clear();
    return protectedIn(last, name) ? Reach::Protected : Reach::Reached;
}

// What WayUp says when something on the way was moved (errno values are
// positive).
constexpr int kMoved = -1;

// Whether the folder open as start still lies where it was reached from the
// root: going up from it, folder by folder, each one met is the one expected,
// nearest first (up(0) is start's parent). 0 when it is; kMoved when
// something on the way was moved; otherwise why it could not be told.
class WayUp {
public:
    explicit WayUp(FileSystem& fs) : fs_(fs) {}

    int Check(Handle start, std::size_t count, const std::function<const FolderIdentity&(std::size_t)>& up)
    {
        OwnedHandle at(fs_);
        Handle from = start;
        for (std::size_t i = 0; i < count; ++i) {
            Handle parent = FileSystem::kNoHandle;
            if (const int error = fs_.OpenParent(from, parent))
                return error;
            at.Reset(parent);
            from = parent;
            FolderIdentity identity;
            if (const int error = fs_.Identify(parent, identity))
                return error;
            if (!identity.SameFolder(up(i)))
                return kMoved;
        }
        return 0;
    }

private:
    FileSystem& fs_;
};

// Whether the holder reached with way (root first) still lies there.
int HolderInPlace(FileSystem& fs, Handle holder, const std::vector<FolderIdentity>& way)
{
    if (way.size() < 2)
        return 0; // the root itself, or a file system that can't tell
    return WayUp(fs).Check(holder, way.size() - 1,
                           [&](std::size_t i) -> const FolderIdentity& { return way[way.size() - 2 - i]; });
}

// Judges a folder's tree once more, and with remove also empties it,
// bottom-up: only folders that are ticked entries and, with the zero-byte
// rule, regular files of 0 bytes may be in it; no link is followed and no
// mount point entered. Iterative, holding a bounded number of handles: a
// folder high above the one being read gives up its handle and is reached
// again through its child's parent, checked to be the same folder.
class TreeWalk {
public:
    struct Rules {
        bool zeroByteFiles = true;
        const JunkNames* junk = nullptr; // regular files with these names don't count, and go too
        bool everyFolder = false;               // any folder may go (a copy in the trash)
        const TickedFolders* ticked = nullptr;  // otherwise only these; none without it
        bool remove = false;
        // While removing: the folders from the root down to the one holding
        // the top, to look at again on the way (empty: not looked at).
        const std::vector<FolderIdentity>* way = nullptr;
        const std::function<void(const std::string&)>* betweenFolders = nullptr;
        const ProtectedPlaces* places = nullptr; // never entered; the folders above stay
    };

    TreeWalk(FileSystem& fs, PathStyle style, const Rules& rules)
        : fs_(fs), style_(style), separator_(Separator(style)), rules_(rules)
    {
    }
    ~TreeWalk()
    {
        for (Frame& frame : frames_)
            Close(frame.handle);
    }

    // Walks the folder at path whose open handle is top (taken over); node is
    // its place among the ticked folders. Empty when the tree qualifies (and,
    // with remove, is now empty); otherwise why not.
    std::string Run(const std::string& path, Handle top, const FolderIdentity& topIdentity,
                    PathTree::Node node = PathTree::kNone)
    {
        base_ = path;
        top_ = topIdentity;
        path_ = path;
        checking_ = rules_.remove && rules_.way && !rules_.way->empty();
        frames_.push_back(Frame{top, topIdentity, {}, 0, path_.size(), {}, node, {}});
        if (std::string why = Read(frames_.back()); !why.empty())
            return why;
        while (!frames_.empty()) {
            if (frames_.back().next == frames_.back().folders.size()) {
                if (std::string why = Leave(); !why.empty())
                    return why;
                continue;
            }
            if (std::string why = Enter(); !why.empty())
                return why;
        }
        return kept_;
    }

private:
    static constexpr std::size_t kHandlesKept = 32;
    // How many folders the removal may go on through before it looks again
    // whether the folder at hand still lies below the root; in a tree deeper
    // than twice that, half as many as it is deep, so that looking costs two
    // steps a folder at most.
    static constexpr std::size_t kLookAgainAfter = 256;

    struct Frame {
        Handle handle;
        FolderIdentity identity;
        std::vector<std::string> folders; // subfolders still to walk
        std::size_t next;
        std::size_t pathLength;
        std::string name; // in its parent
        PathTree::Node node; // among the ticked folders, kNone outside them
        ListingMarks marks;
    };

    // A folder of the walk, as the protected places ask about it.
    class FrameParent final : public ParentFolder {
    public:
        FrameParent(const TreeWalk& walk, const Frame& frame) : walk_(walk), frame_(frame) {}
        bool IsMountRoot() override { return frame_.identity.mountRoot; }
        bool IsMaildir() override { return frame_.marks.Maildir(); }
        bool IsGitRepository() override { return frame_.marks.GitRepository(); }
        std::string PathOf(std::string_view name) override
        {
            return walk_.path_.substr(0, frame_.pathLength) + walk_.separator_ + std::string(name);
        }

    private:
        const TreeWalk& walk_;
        const Frame& frame_;
    };

    void Close(Handle& handle)
    {
        if (handle != FileSystem::kNoHandle)
            fs_.CloseFolder(handle);
        handle = FileSystem::kNoHandle;
    }

    // The way up from the newest frame still leads through every frame and
    // then the way from the root, when it is time to look again.
    std::string LookAgainWhenDue()
    {
        if (!checking_)
            return {};
        const std::size_t depth = frames_.size() + rules_.way->size();
        if (++steps_ < kLookAgainAfter || 2 * steps_ < depth)
            return {};
        steps_ = 0;
        const std::vector<FolderIdentity>& way = *rules_.way;
        const std::size_t inside = frames_.size() - 1;
        const int error = WayUp(fs_).Check(frames_.back().handle, inside + way.size(),
                                           [&](std::size_t i) -> const FolderIdentity& {
                                               return i < inside ? frames_[inside - 1 - i].identity
                                                                 : way[way.size() - 1 - (i - inside)];
                                           });
        if (error == kMoved || error == ENOENT)
            return MovedText(base_);
        return error != 0 ? NotRemovedText(base_, fs_.DescribeError(error)) : std::string();
    }

    std::string Enter()
    {
        Frame& frame = frames_.back();
        std::string name = std::move(frame.folders[frame.next++]);
        path_.resize(frame.pathLength);
        path_ += separator_;
        path_ += name;
        if (rules_.places) {
            FrameParent parent(*this, frame);
            if (const ProtectedPlace place = rules_.places->PlaceOf(name, style_, parent);
                place != ProtectedPlace::None) {
                // Never entered, not even to look.
                if (rules_.remove)
                    return HoldsProtectedText(base_, path_, place);
                if (kept_.empty())
                    kept_ = HoldsProtectedText(base_, path_, place);
                return {};
            }
        }
        PathTree::Node node = PathTree::kNone;
        if (!rules_.everyFolder) {
            const TickedFolders* ticked = rules_.ticked;
            if (ticked && frame.node != PathTree::kNone)
                node = ticked->Child(frame.node, name);
            if (!ticked || !ticked->Ticked(node)) {
                // A check goes on inside, so that a file anywhere is named first.
                if (rules_.remove)
                    return HoldsKeptText(base_, path_);
                if (kept_.empty())
                    kept_ = HoldsKeptText(base_, path_);
            }
        }
        if (rules_.remove && rules_.betweenFolders && *rules_.betweenFolders)
            (*rules_.betweenFolders)(path_);

        Handle child = FileSystem::kNoHandle;
        if (const int error = fs_.OpenSubfolder(frame.handle, name, child)) {
            if (error == ENOENT)
                return {}; // gone meanwhile: nothing to judge or remove
            if (IsLinkError(error))
                return NoLongerEmptyText(base_);
            return NotRemovedText(base_, fs_.DescribeError(error));
        }
        FolderIdentity identity;
        const int error = fs_.Identify(child, identity);
        if (error == 0 && CrossesMount(identity)) {
            fs_.CloseFolder(child);
            return HoldsMountText(base_, path_);
        }
        if (error != 0 && error != ENOSYS) {
            fs_.CloseFolder(child);
            return NotRemovedText(base_, fs_.DescribeError(error));
        }
        frames_.push_back(Frame{child, identity, {}, 0, path_.size(), std::move(name), node, {}});
        if (frames_.size() > kHandlesKept)
            Close(frames_[frames_.size() - 1 - kHandlesKept].handle);
        // Before anything in it goes.
        if (std::string why = LookAgainWhenDue(); !why.empty())
            return why;
        return Read(frames_.back());
    }

    std::string Leave()
    {
        Frame done = std::move(frames_.back());
        frames_.pop_back();
        if (frames_.empty()) {
            Close(done.handle);
            return {};
        }
        Frame& parent = frames_.back();
        if (parent.handle == FileSystem::kNoHandle) {
            Handle up = FileSystem::kNoHandle;
            int error = fs_.OpenParent(done.handle, up);
            FolderIdentity identity;
            if (error == 0)
                error = fs_.Identify(up, identity);
            if (error != 0 || !identity.SameFolder(parent.identity)) {
                if (up != FileSystem::kNoHandle)
                    fs_.CloseFolder(up);
                Close(done.handle);
                return error != 0 ? NotRemovedText(base_, fs_.DescribeError(error)) : MovedText(base_);
            }
            parent.handle = up;
        }
        Close(done.handle);
        path_.resize(parent.pathLength);
        if (rules_.remove) {
            if (std::string why = LookAgainWhenDue(); !why.empty())
                return why;
            const int error = fs_.RemoveEmptySubfolder(parent.handle, done.name);
            if (error == ENOTEMPTY || error == EEXIST || IsLinkError(error))
                return NoLongerEmptyText(base_);
            if (error != 0 && error != ENOENT)
                return NotRemovedText(base_, fs_.DescribeError(error));
        }
        return {};
    }

    bool CrossesMount(const FolderIdentity& identity) const
    {
        if (identity.mountRoot || identity.device != top_.device)
            return true;
        return identity.mountId != 0 && top_.mountId != 0 && identity.mountId != top_.mountId;
    }

    // Lists one folder: subfolders are kept for later, everything else is
    // judged (and with remove, zero-byte files go).
    std::string Read(Frame& frame)
    {
        Collector collector(*this, frame);
        if (const int error = fs_.ListFolder(frame.handle, collector))
            return NotRemovedText(base_, fs_.DescribeError(error));
        if (!collector.why.empty())
            return collector.why;
        const std::size_t zeroByte = collector.files.size();
        for (std::size_t i = 0; i < zeroByte + collector.junk.size(); ++i) {
            const bool junk = i >= zeroByte;
            const std::string& file = junk ? collector.junk[i - zeroByte] : collector.files[i];
            const FileRemoval removal =
                junk ? fs_.RemoveJunkFile(frame.handle, file) : fs_.RemoveZeroByteFile(frame.handle, file);
            const std::string filePath = path_ + separator_ + file;
            switch (removal.outcome) {
            case FileRemoval::Outcome::Removed:
            case FileRemoval::Outcome::Gone:
                break;
            case FileRemoval::Outcome::HasContent:
            case FileRemoval::Outcome::NotRegular:
                return NoLongerEmptyText(base_);
            case FileRemoval::Outcome::HeldOpen:
                return HeldOpenText(base_, filePath);
            case FileRemoval::Outcome::OpenedMeanwhile:
                return OpenedText(base_, filePath);
            case FileRemoval::Outcome::Unproven:
                return UnprovenText(base_, filePath, fs_.DescribeError(removal.error));
            case FileRemoval::Outcome::Failed:
                return NotRemovedText(base_, fs_.DescribeError(removal.error));
            }
        }
        return {};
    }

    class Collector final : public FolderEntryVisitor {
    public:
        Collector(TreeWalk& walk, Frame& frame) : walk_(walk), frame_(frame) {}

        void Entry(const FolderEntry& entry) override
        {
            if (!why.empty())
                return;
            EntryType type = entry.type;
            bool sizeKnown = entry.sizeKnown;
            std::uint64_t size = entry.size;
            if (type == EntryType::Unknown || (type == EntryType::RegularFile && !sizeKnown)) {
                EntryInfo info;
                const int error = walk_.fs_.Inspect(frame_.handle, entry.name, info);
                if (error == ENOENT)
                    return; // gone since it was listed
                if (error != 0) {
                    why = NotRemovedText(walk_.base_, walk_.fs_.DescribeError(error));
                    return;
                }
                type = info.type;
                size = info.size;
                sizeKnown = true;
            }
            if (type == EntryType::Folder) {
                frame_.marks.Folder(entry.name, walk_.style_);
                frame_.folders.emplace_back(entry.name);
                return;
            }
            frame_.marks.File(entry.name, walk_.style_);
            if (walk_.rules_.junk && type == EntryType::RegularFile && walk_.rules_.junk->Matches(entry.name)) {
                if (walk_.rules_.remove)
                    junk.emplace_back(entry.name);
                return;
            }
            if (type != EntryType::RegularFile || !walk_.rules_.zeroByteFiles || size != 0) {
                why = NoLongerEmptyText(walk_.base_);
                return;
            }
            if (walk_.rules_.remove)
                files.emplace_back(entry.name);
        }

        std::string why;
        std::vector<std::string> files;
        std::vector<std::string> junk;

    private:
        TreeWalk& walk_;
        Frame& frame_;
    };

    FileSystem& fs_;
    PathStyle style_;
    char separator_;
    Rules rules_;
    std::string base_;
    FolderIdentity top_;
    std::string path_;
    std::string kept_; // why, for the first folder met that may not go
    std::vector<Frame> frames_;
    bool checking_ = false; // whether the way up is looked at again
    std::size_t steps_ = 0; // folders gone through since it was
};
} // namespace

bool IsFullyQualified(std::string_view path, PathStyle style)
{
    if (style == PathStyle::Windows)
        return path.find(':') != std::string_view::npos;
    return !path.empty() && path.front() == '/';
}

bool IsPlainPath(std::string_view path, PathStyle style)
{
    if (IsRoot(path, style))
        return true;
    std::string_view rest = path;
    if (!rest.empty() && IsSeparator(rest.back(), style))
        rest.remove_suffix(1);
    std::size_t start = 0;
    if (style == PathStyle::Posix) {
        if (rest.empty() || rest.front() != '/')
            return false;
        start = 1;
    } else if (rest.size() >= 2 && rest[1] == ':') {
        start = rest.size() > 2 && IsSeparator(rest[2], style) ? 3 : 2;
    } else if (rest.size() >= 2 && IsSeparator(rest[0], style) && IsSeparator(rest[1], style)) {
        start = 2; // \\server\share
    }
    while (start <= rest.size()) {
        std::size_t end = start;
        while (end < rest.size() && !IsSeparator(rest[end], style))
            ++end;
        const std::string_view name = rest.substr(start, end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string WithoutTrailingSeparator(std::string_view path, PathStyle style)
{
    if (!path.empty() && path.back() == Separator(style) && !IsRoot(path, style))
        path.remove_suffix(1);
    return std::string(path);
}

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
    return NotRemovedText(path, "it was moved while it was being removed");
}

TickedFolders::TickedFolders(const PathTree& tree)
    : tree_(tree), folder_(tree.Size()), ticked_(tree.Size(), false)
{
    std::size_t slots = 64;
    while (slots < tree.Size() * 2)
        slots *= 2;
    slots_.assign(slots, 0);
    // A node's parent comes before it: its folder is known by then.
    for (PathTree::Node node = 0; node < tree.Size(); ++node) {
        const PathTree::Node parent = tree.Parent(node);
        std::size_t slot = SlotOf(parent == PathTree::kNone ? PathTree::kNone : folder_[parent], tree.Piece(node));
        if (slots_[slot] == 0)
            slots_[slot] = node + 1;
        folder_[node] = slots_[slot] - 1;
    }
}

PathTree::Node TickedFolders::ParentOf(PathTree::Node folder) const
{
    const PathTree::Node parent = tree_.Parent(folder);
    return parent == PathTree::kNone ? PathTree::kNone : folder_[parent];
}

std::size_t TickedFolders::SlotOf(PathTree::Node parent, std::string_view piece) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = (std::hash<std::string_view>{}(piece) ^ (std::size_t{parent} * 0x9E3779B97F4A7C15ull)) & mask;
    for (;; slot = (slot + 1) & mask) {
        const PathTree::Node held = slots_[slot];
        if (held == 0 || (ParentOf(held - 1) == parent && tree_.Piece(held - 1) == piece))
            return slot;
    }
}

PathTree::Node TickedFolders::Lookup(PathTree::Node parent, std::string_view piece) const
{
    const PathTree::Node held = slots_[SlotOf(parent, piece)];
    return held == 0 ? PathTree::kNone : held - 1;
}

PathTree::Node TickedFolders::Child(PathTree::Node folder, std::string_view name) const
{
    std::string piece(1, tree_.Separator());
    piece += name;
    return Lookup(folder, piece);
}

PathTree::Node TickedFolders::Find(std::string_view path) const
{
    PathTree::Node at = PathTree::kNone;
    for (std::size_t begin = 0; begin < path.size() && (begin == 0 || at != PathTree::kNone);) {
        std::size_t end = path.find(tree_.Separator(), begin + 1);
        if (end == std::string_view::npos)
            end = path.size();
        at = Lookup(at, path.substr(begin, end - begin));
        begin = end;
    }
    return at;
}

DeleteMode DeleteModeFromSetting(long long combo1)
{
    return combo1 == 1 ? DeleteMode::Directly : DeleteMode::ToTrash;
}

namespace {

DeleteOutcome Stay(std::string reason)
{
    return DeleteOutcome{DeleteOutcome::Kind::Stayed, std::move(reason)};
}

// What went to the trash, judged once more where it lies now. The move takes
// whatever has the name by then: a file or link put in the folder's place, or
// another folder, goes back; so does the folder when a file slipped into it
// between the last check and the move. judged is null when the folder's
// identity could not be told.
DeleteOutcome CheckTrashed(FileSystem& fs, PathStyle style, const std::string& path,
                           const TrashService::Result& moved, TrashService& trash, Handle holder,
                           const std::string& name, const TreeWalk::Rules& rules, const FolderIdentity* judged)
{
    const auto putBack = [&](bool replaced) {
        std::string why;
        if (trash.PutBackAt(moved, holder, name, why))
            return Stay(replaced ? ReplacedPutBackText(path) : PutBackText(path));
        return Stay(replaced ? ReplacedLeftInTrashText(path, moved.trashedPath, why)
                             : LeftInTrashText(path, moved.trashedPath, why));
    };
    OwnedHandle copy(fs);
    FolderIdentity identity;
    if (const int error = fs.OpenFolder(moved.trashedPath, /*followLink=*/false, copy.out()); error != 0) {
        if (IsLinkError(error))
            return putBack(/*replaced=*/true);
        // A copy that can't be looked at is not put back on a guess.
        return DeleteOutcome{DeleteOutcome::Kind::Removed, {}, moved.trashedPath};
    }
    if (fs.Identify(copy.get(), identity) == 0 && judged && !identity.SameFolder(*judged))
        return putBack(/*replaced=*/true);
    TreeWalk walk(fs, style, rules);
    if (walk.Run(moved.trashedPath, copy.release(), identity).empty())
        return DeleteOutcome{DeleteOutcome::Kind::Removed, {}, moved.trashedPath};
    return putBack(/*replaced=*/false);
}

// DeleteFolder, with the folder's node among the ticked ones where the caller
// knows it.
DeleteOutcome DeleteFolderAt(const std::string& path, PathTree::Node node, const DeleteContext& context)
{
    FileSystem& fs = context.fileSystem ? *context.fileSystem : NativeFileSystem();
    const PathStyle style = fs.Style();
    if (!IsFullyQualified(path, style))
        return Stay(NotFullyQualifiedText(path));
    if (!IsPlainPath(path, style))
        return Stay(NotPlainText(path));
    const std::string folder = WithoutTrailingSeparator(path, style);
    if (IsRoot(folder, style))
        return Stay(NotRemovedText(path, "a root folder is never removed"));
    if (node == PathTree::kNone && context.ticked)
        node = context.ticked->Find(folder);

    OwnedHandle holder(fs);
    std::string name;
    std::vector<FolderIdentity> way;
    int error = 0;
    ProtectedPlace place = ProtectedPlace::None;
    switch (OpenHolder(fs, folder, style, context.protectedPlaces, holder, name, error, way, place)) {
    case Reach::Reached:
        break;
    case Reach::Protected:
        return Stay(InsideProtectedText(path, place));
    case Reach::Gone:
        return DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}};
    case Reach::BehindLink:
        return Stay(BehindLinkText(path));
    case Reach::Failed:
        return Stay(NotRemovedText(path, fs.DescribeError(error)));
    }

    OwnedHandle self(fs);
    if ((error = fs.OpenSubfolder(holder.get(), name, self.out())) != 0) {
        if (error == ENOENT)
            return DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}};
        if (IsLinkError(error))
            return Stay(NotAFolderText(path));
        return Stay(NotRemovedText(path, fs.DescribeError(error)));
    }
    FolderIdentity identity;
    error = fs.Identify(self.get(), identity);
    if (error != 0 && error != ENOSYS)
        return Stay(NotRemovedText(path, fs.DescribeError(error)));
    const bool identified = error == 0;
    if (identity.mountRoot)
        return Stay(MountPointText(path));

    TreeWalk::Rules rules;
    rules.zeroByteFiles = context.zeroByteFilesCountAsEmpty;
    rules.junk = context.junk.get();
    rules.ticked = context.ticked;
    rules.places = &context.protectedPlaces;
    {
        TreeWalk check(fs, style, rules);
        if (std::string why = check.Run(folder, self.release(), identity, node); !why.empty())
            return Stay(std::move(why));
    }
    if (context.beforeRemoval)
        context.beforeRemoval(folder);
    // What goes must still lie where its path says, below the root it was found in.
    const auto holderMoved = [&] {
        const int moved = HolderInPlace(fs, holder.get(), way);
        if (moved == kMoved || moved == ENOENT)
            return Stay(MovedText(path));
        return moved != 0 ? Stay(NotRemovedText(path, fs.DescribeError(moved))) : DeleteOutcome{};
    };

    if (context.mode == DeleteMode::Directly) {
        // Through the folder reached above, checked to be the one judged.
        FolderIdentity now;
        if ((error = fs.OpenSubfolder(holder.get(), name, self.out())) != 0)
            return error == ENOENT ? DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}}
                                   : Stay(IsLinkError(error) ? NotAFolderText(path)
                                                             : NotRemovedText(path, fs.DescribeError(error)));
        if (fs.Identify(self.get(), now) == 0 && !now.SameFolder(identity))
            return Stay(NoLongerEmptyText(path));
        rules.remove = true;
        rules.way = &way;
        rules.betweenFolders = &context.betweenFolders;
        {
            TreeWalk removal(fs, style, rules);
            if (std::string why = removal.Run(folder, self.release(), identity, node); !why.empty())
                return Stay(std::move(why));
        }
        if (DeleteOutcome moved = holderMoved(); !moved.reason.empty())
            return moved;
        error = fs.RemoveEmptySubfolder(holder.get(), name);
        if (error == 0)
            return DeleteOutcome{DeleteOutcome::Kind::Removed, {}};
        if (error == ENOENT)
            return DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}};
        if (error == ENOTEMPTY || error == EEXIST || IsLinkError(error))
            return Stay(NoLongerEmptyText(path));
        return Stay(NotRemovedText(path, fs.DescribeError(error)));
    }

    if (!context.trash)
        return Stay(TrashRefusedText(path, "no trash is available"));
    if (DeleteOutcome moved = holderMoved(); !moved.reason.empty())
        return moved;
    const TrashService::Result moved = context.trash->MoveToTrashAt(holder.get(), name, folder);
    if (!moved.moved)
        return Stay(TrashRefusedText(path, moved.reason.empty() ? "the trash refused it" : moved.reason));
    if (moved.trashedPath.empty())
        return DeleteOutcome{DeleteOutcome::Kind::Removed, {}};
    // In the trash any folder may go with it; a protected place that slipped in may not.
    rules.everyFolder = true;
    return CheckTrashed(fs, style, path, moved, *context.trash, holder.get(), name, rules,
                        identified ? &identity : nullptr);
}

} // namespace

DeleteOutcome DeleteFolder(const std::string& path, const DeleteContext& context)
{
    return DeleteFolderAt(path, PathTree::kNone, context);
}

DeleteOutcome DeletionRun::Remove(PathTree::Node node)
{
    const PathTree::Node folder = context_.ticked->FolderOf(node);
    if (InsideGone(folder))
        return DeleteOutcome{DeleteOutcome::Kind::AlreadyGone, {}};
    if (!speller_)
        speller_.emplace(context_.ticked->Tree());
    DeleteOutcome outcome = DeleteFolderAt(speller_->Spell(node), folder, context_);
    if (outcome.Gone())
        MarkGone(folder);
    return outcome;
}

bool DeletionRun::Delete(PathTree::Node node)
{
    DeleteOutcome outcome = Remove(node);
    if (outcome.Gone())
        return true;
    stayed_.push_back(std::move(outcome.reason));
    return false;
}

bool DeletionRun::Delete(const std::string& path)
{
    DeleteOutcome outcome = DeleteFolder(path, context_);
    if (outcome.Gone())
        return true;
    stayed_.push_back(std::move(outcome.reason));
    return false;
}

// Whether a folder at or above node went already, looked up from node to the
// first folder whose answer is known; the answers on the way are kept. A
// "no" holds until the next removal.
bool DeletionRun::InsideGone(PathTree::Node folder)
{
    const TickedFolders& folders = *context_.ticked;
    if (seen_.size() < folders.Tree().Size())
        seen_.resize(folders.Tree().Size(), 0);
    PathTree::Node at = folder;
    while (at != PathTree::kNone && seen_[at] != kGone && seen_[at] != removals_)
        at = folders.ParentOf(at);
    const std::uint32_t answer = at != PathTree::kNone && seen_[at] == kGone ? kGone : removals_;
    for (PathTree::Node on = folder; on != at; on = folders.ParentOf(on))
        seen_[on] = answer;
    return answer == kGone;
}

void DeletionRun::MarkGone(PathTree::Node folder)
{
    seen_[folder] = kGone;
    if (++removals_ == kGone)
        removals_ = 1;
}

std::string StayedMessage(const std::vector<std::string>& reasons)
{
    std::string text;
    for (const std::string& reason : reasons) {
        if (!text.empty())
            text += '\r';
        text += reason;
    }
    return text;
}

std::string DeleteDirectlyQuestion(std::size_t count)
{
    if (count == 1)
        return "Delete the checked folder permanently? It will not go to the trash.";
    return "Delete the " + GroupedCount(count) + " checked folders permanently? They will not go to the trash.";
}

std::string GroupedCount(std::size_t count)
{
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

} // namespace hm
