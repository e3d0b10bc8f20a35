// The release that the Release checks share, made once before them (ctest's
// fixture "release"): the build's VRES.COM and boot sector released into a
// folder of the build tree under umask 022, each option apart from its value,
// and again under umask 077, each option joined to its value, in another
// order.

#include <gtest/gtest.h>

#include "tests/release/release_files.h"

namespace {

TEST(ReleaseMade, UnderUmask022WithEachOptionApartFromItsValue)
{
    const Finished release = make_release(shared_release);
    ASSERT_EQ(release.status, 0) << release.out;
    EXPECT_TRUE(made(shared_release));
}

TEST(ReleaseMade, UnderUmask077WithEachOptionJoinedToItsValue)
{
    const Finished release = make_release(private_release, 077, true);
    ASSERT_EQ(release.status, 0) << release.out;
    EXPECT_TRUE(made(private_release));
}

}  // namespace
