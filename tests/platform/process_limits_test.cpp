/*
 * Checks that RaiseOpenFileLimit lifts the soft limit on open files to the hard limit.
 */
#include "platform/process_limits.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace hm {
namespace {

TEST(ProcessLimitsTest, OpenFileLimitRisesToTheHardOne)
{
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    // The soft limit is set below the hard one first, so the test sees a rise.
    files.rlim_cur = files.rlim_max > 64 ? 64 : files.rlim_max - 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    RaiseOpenFileLimit();
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &now), 0);
    EXPECT_EQ(now.rlim_cur, files.rlim_max);
}

} // namespace
} // namespace hm
