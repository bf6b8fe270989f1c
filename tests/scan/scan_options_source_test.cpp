/*
 * Checks that a ScanOptionsSource built from fixed options hands back exactly those options from
 * Current(): here a set hidden-folder switch and a one-name ignore list.
 */
#include "scan/scan_options_source.h"

#include "settings/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hm {
namespace {

using Names = std::vector<std::string>;

TEST(ScanOptionsSource, FixedOptionsNeverChange)
{
    ScanOptions fixed = ScanOptions::Defaults();
    fixed.ignoreHiddenFolders = true;
    fixed.ignoreNames = {"x"};
    ScanOptionsSource source(fixed);
    EXPECT_TRUE(source.Current().ignoreHiddenFolders);
    EXPECT_EQ(source.Current().ignoreNames, (Names{"x"}));
}

} // namespace
} // namespace hm
