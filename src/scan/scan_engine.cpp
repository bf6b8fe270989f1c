#include "scan/scan_engine.h"

#include "platform/filesystem.h"
#include "platform/process_limits.h"
#include "scan/folder_rules.h"
#include "scan/folder_snapshot.h"

#include <algorithm>
#include <thread>

namespace hm {

namespace {

// The root as result paths begin with: trailing separators removed, so that
// the separator and a name can follow. A root made only of separators ("/")
// becomes empty, giving "/a".
std::string ResultPrefix(const std::string& root, char separator)
{
    std::size_t end = root.size();
    while (end > 0 && root[end - 1] == separator)
        --end;
    return root.substr(0, end);
}

// Hands one snapshot's results and failures to the listener in pre-order,
// each folder as soon as its result is known, while the reading goes on.
class Judge {
public:
    Judge(FolderSnapshot& snapshot, FileSystem& fileSystem, ScanOptionsSource& options,
          ScanListener& listener, const std::atomic<bool>& StopScan)
        : snapshot_(snapshot), fs_(fileSystem), options_(options), listener_(listener), stop_(StopScan),
          style_(fileSystem.Style()), separator_(Separator(style_))
    {
        if (style_ == PathStyle::Windows) {
            windowsFolder_ = fileSystem.WindowsFolder();
            systemFolder_ = fileSystem.SystemFolder();
        }
    }

    void Run(const std::string& root)
    {
        using F = SnapshotNode;
        if (snapshot_.WaitSettled(0) & F::Failed) {
            Fail(root, 0);
            return;
        }

        struct Frame {
            std::uint32_t node;
            std::uint32_t next;
            std::size_t pathLength;
        };
        std::vector<Frame> frames;
        std::string path = ResultPrefix(root, separator_);
        if (snapshot_.WaitSettled(0) & F::HoldsProtected)
            Kept(0, path);
        frames.push_back({0, 0, path.size()});
        while (!frames.empty()) {
            Frame& frame = frames.back();
            const SnapshotNode& parent = snapshot_.Node(frame.node);
            if (frame.next == parent.childCount) {
                frames.pop_back();
                continue;
            }
            const std::uint32_t index = parent.firstChild + frame.next++;
            const SnapshotNode& node = snapshot_.Node(index);
            const std::uint16_t flags = snapshot_.WaitDecided(index);
            if ((flags & F::Complete) && !(flags & F::Interesting))
                continue;
            // After a stop nothing more goes out, however much the readers
            // had read ahead: what went out stays the start of the result.
            if (stop_.load(std::memory_order_relaxed))
                return;
            path.resize(frame.pathLength);
            path += separator_;
            path += node.Name();
            if (flags & F::Failed) {
                // Its subfolders may have been read all the same.
                Fail(path, index);
                if (node.childCount > 0)
                    frames.push_back({index, 0, path.size()}); // invalidates frame
                continue;
            }
            if (flags & F::HoldsProtected)
                Kept(index, path);
            if (!(flags & F::kRuledOut))
                JudgeFolder(node, flags, path);
            if (node.childCount > 0)
                frames.push_back({index, 0, path.size()}); // invalidates frame
        }
    }

private:
    // The folder's tree is complete and holds nothing but zero-byte files, if
    // anything: whether it is reported now depends on the options in force.
    void JudgeFolder(const SnapshotNode& node, std::uint16_t flags, const std::string& path)
    {
        const ScanOptions& options = options_.Current();
        if ((flags & SnapshotNode::TreeFiles) && !options.zeroByteFilesCountAsEmpty)
            return;
        if (options.skipSystemFolders && IsSystemFolder(path, style_, windowsFolder_, systemFolder_))
            return;
        if (IsIgnoredFolderName(node.Name(), options.ignored))
            return;
        if (options.ignoreHiddenFolders && (flags & SnapshotNode::Hidden) && !(flags & SnapshotNode::DirectFiles))
            return;
        listener_.FolderFound(path);
    }

    // The places kept in or as the folder at path.
    void Kept(std::uint32_t index, const std::string& path)
    {
        for (const FolderSnapshot::KeptEntry& kept : snapshot_.KeptIn(index)) {
            if (kept.name.empty()) {
                listener_.PlaceKept(path, kept.place);
                continue;
            }
            std::string inside = path;
            inside += separator_;
            inside += kept.name;
            listener_.PlaceKept(inside, kept.place);
        }
    }

    void Fail(const std::string& path, std::uint32_t index)
    {
        const int error = snapshot_.ErrorOf(index);
        listener_.ScanFailed(ScanFailure{path, kStepListFolder,
                                         error == FolderSnapshot::kKeptChanging ? "it changed each time it was read"
                                         : error == FolderSnapshot::kNotTheOneRead
                                             ? "a folder on its way was moved or replaced while it was read"
                                             : fs_.DescribeError(error)});
    }

    FolderSnapshot& snapshot_;
    FileSystem& fs_;
    ScanOptionsSource& options_;
    ScanListener& listener_;
    const std::atomic<bool>& stop_;
    PathStyle style_;
    char separator_;
    std::string windowsFolder_;
    std::string systemFolder_;
};

} // namespace

ScanEngine::ScanEngine(FileSystem& fileSystem, ScanOptionsSource& options, unsigned threads)
    : fileSystem_(fileSystem), options_(options),
      threads_(threads != 0 ? threads : kDefaultReaders),
      openFolderLimit_(std::clamp<std::size_t>(OpenFileLimit() / 4, 128, 4096))
{
}

void ScanEngine::SearchEmptyFoldersinFolder(const std::string& root, ScanListener& listener,
                                            const std::atomic<bool>& StopScan, ScanProgress* progress)
{
    if (progress)
        progress->SetCurrentPath(root);
    FileSystem::Handle handle = FileSystem::kNoHandle;
    if (const int error = fileSystem_.OpenFolder(root, /*followLink=*/true, handle)) {
        listener.ScanFailed(ScanFailure{root, kStepOpenRoot, fileSystem_.DescribeError(error)});
        return;
    }
    if (std::string refusal = RootRefusal(fileSystem_, handle); !refusal.empty()) {
        fileSystem_.CloseFolder(handle);
        listener.ScanFailed(ScanFailure{root, kStepOpenRoot, std::move(refusal)});
        return;
    }
    // From here on the root is where it really is: the rules, the results
    // and deletion must not see "//usr", "x/../usr" or a link's name.
    std::string canonical;
    if (const int error = fileSystem_.CanonicalFolderPath(handle, root, canonical)) {
        fileSystem_.CloseFolder(handle);
        listener.ScanFailed(ScanFailure{root, kStepOpenRoot, fileSystem_.DescribeError(error)});
        return;
    }
    if (StopScan.load()) {
        fileSystem_.CloseFolder(handle);
        return;
    }
    const ProtectedPlace place = places_.Around(fileSystem_, canonical, &StopScan);
    if (StopScan.load()) {
        fileSystem_.CloseFolder(handle);
        return;
    }
    if (place != ProtectedPlace::None) {
        fileSystem_.CloseFolder(handle);
        listener.RootProtected(NothingListedText(root, place));
        return;
    }
    if (progress)
        progress->SetCurrentPath(canonical);
    FolderSnapshot::Settings settings;
    FolderIdentity identity;
    settings.rootIsMountRoot = fileSystem_.Identify(handle, identity) == 0 && identity.mountRoot;
    settings.rootIdentity = identity;
    // Held for the whole root: what is read is judged by one set of rules.
    const ScanOptions& options = options_.Current();
    const std::shared_ptr<const JunkNames> junk = options.junk;
    settings.junk = junk.get();
    settings.modifiedAtOrBefore = options.modifiedAtOrBefore;
    settings.oneFileSystem = options.oneFileSystem;
    settings.maxDepth = options.maxDepth;
    settings.protectedPlaces = &places_;
    settings.threads = threads_;
    settings.maxOpenFolders = openFolderLimit_;
    settings.progress = progress;
    settings.separator = Separator(fileSystem_.Style());
    settings.progressPrefix = ResultPrefix(canonical, settings.separator);
    settings.resultsAsRead = resultsAsRead_;
    // Taken once a root: the rule as it stands when the root's reading begins.
    settings.fileSizesMatter = options_.Current().zeroByteFilesCountAsEmpty;
    FolderSnapshot snapshot(fileSystem_, handle, StopScan, settings);
    Judge(snapshot, fileSystem_, options_, listener, StopScan).Run(canonical);
}

void ScanEngine::ScanRoots(const std::vector<std::string>& roots, ScanListener& listener,
                           const std::atomic<bool>& StopScan, ScanProgress* progress)
{
    for (const std::string& root : roots) {
        if (StopScan.load())
            return;
        SearchEmptyFoldersinFolder(root, listener, StopScan, progress);
    }
}

std::string RootRefusal(FileSystem& fileSystem, FileSystem::Handle folder)
{
    const std::string kernel = fileSystem.PseudoFileSystemOf(folder);
    if (kernel.empty())
        return {};
    return "it lies on " + kernel + ", a file system of the kernel's own, which shows the running system, not files";
}

} // namespace hm
