/*
 * Records which of a fixed set of marker names one folder listing holds, as bits in ListingMarks
 * whose positions follow Marker. A table built at compile time gives each first byte and each
 * length a mask of the markers that could match. Note ANDs the two masks and compares only the
 * names that survive. NameOf and KindOf read the same table.
 */
#include "scan/listing_marks.h"

#include "scan/folder_rules.h"

#include <array>

namespace hm {
namespace {

struct MarkerName {
    std::string_view name;
    ListingMarks::Kind kind;
};

using K = ListingMarks::Kind;

// In the order of Marker.
constexpr std::array<MarkerName, static_cast<std::size_t>(Marker::Count)> kMarkers{{
    {"cur", K::Folder},        {"new", K::Folder},      {"tmp", K::Folder},
    {"objects", K::Folder},    {"refs", K::Folder},     {"global", K::Folder},
    {"mysql", K::Folder},      {"db", K::Folder},       {"drive_c", K::Folder},
    {"etc", K::Folder},        {"usr", K::Folder},      {"var", K::Folder},
    {".svn", K::Folder},       {"files", K::Folder},
    {"HEAD", K::File},         {"PG_VERSION", K::File}, {"ibdata1", K::File},
    {"mysql.ibd", K::File},    {"aria_log_control", K::File},
    {"auto.cnf", K::File},     {"format", K::File},     {"system.reg", K::File},
    {"config", K::File},       {"deploy", K::File},     {"metadata", K::File},
    {".gitmodules", K::File},  {".git", K::Any},
}};

// A longer name can't be a marker, so Note drops it before indexing byLength, whose size covers
// lengths up to this.
constexpr std::size_t kLongest = 16; // aria_log_control

// Lowers ASCII capitals only; every other byte passes through unchanged.
constexpr char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The markers a name may be, by its first byte (in either case) and by its
// length: most names are told apart by one of the two.
struct Candidates {
    std::array<std::uint32_t, 256> byFirst{};
    std::array<std::uint32_t, kLongest + 2> byLength{};
};

// A letter's bit goes under both cases, so the tables also serve Windows' case-blind compare; on
// POSIX the exact compare in Note rejects the wrong case. A byte such as '.' gets one entry.
constexpr Candidates MakeCandidates()
{
    Candidates c;
    for (std::size_t i = 0; i < kMarkers.size(); ++i) {
        const std::uint32_t bit = 1u << i;
        const char first = kMarkers[i].name.front();
        c.byFirst[static_cast<unsigned char>(first)] |= bit;
        c.byFirst[static_cast<unsigned char>(Folded(first))] |= bit;
        if (first >= 'a' && first <= 'z')
            c.byFirst[static_cast<unsigned char>(first - 'a' + 'A')] |= bit;
        c.byLength[kMarkers[i].name.size()] |= bit;
    }
    return c;
}

constexpr Candidates kCandidates = MakeCandidates();

} // namespace

// Example: for "readme", its first byte allows only refs while its length allows only six-byte
// names, so the AND is zero and nothing is compared. For "HEAD" as a file, only Head survives; its
// kind fits, and the exact compare sets its bit.
void ListingMarks::Note(std::string_view name, bool folder, PathStyle style)
{
    if (name.empty() || name.size() > kLongest)
        return;
    std::uint32_t candidates =
        kCandidates.byFirst[static_cast<unsigned char>(name.front())] & kCandidates.byLength[name.size()];
    while (candidates != 0) {
        // Takes the lowest candidate bit and clears it, so each candidate is compared once.
        const unsigned i = static_cast<unsigned>(__builtin_ctz(candidates));
        candidates &= candidates - 1;
        const MarkerName& marker = kMarkers[i];
        // Any (.git) is accepted as a folder or as a file; every other marker only as its own
        // kind.
        if (marker.kind != K::Any && (marker.kind == K::Folder) != folder)
            continue;
        if (style == PathStyle::Windows ? EqualsIgnoringCase(name, marker.name) : name == marker.name)
            marks_ |= 1u << i;
    }
}

std::string_view ListingMarks::NameOf(Marker marker)
{
    return kMarkers[static_cast<std::size_t>(marker)].name;
}

ListingMarks::Kind ListingMarks::KindOf(Marker marker)
{
    return kMarkers[static_cast<std::size_t>(marker)].kind;
}

} // namespace hm
