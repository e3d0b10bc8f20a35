#include <gtest/gtest.h>

#include <filesystem>

// VRES.COM is meant to stay a small program: a regression in its size shows here.
TEST(ComProgram, StaysWithinItsSizeBudget)
{
    const auto size = std::filesystem::file_size(std::filesystem::path(DOS_PROGRAM_DIR) / "VRES.COM");
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, 1400u);
}
