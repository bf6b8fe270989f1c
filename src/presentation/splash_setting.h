#pragma once

#include <string_view>

namespace hm {

// The splash window's one setting: 1 ("Hide this at next startup" ticked)
// keeps the splash from showing at start-up.
namespace keys {
inline constexpr std::string_view ShowAgain = "ShowAgain";
} // namespace keys
namespace defaults {
inline constexpr int ShowAgain = 0;
} // namespace defaults

} // namespace hm
