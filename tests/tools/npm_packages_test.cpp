// tools/setup installs the npm packages each group needs, and no more:
// dosbox-x (what tools/dosrun, tools/try, tools/release and
// tools/screenshots install) the emulator's packages alone, browser the
// browser tests' drivers beside them; a later dosbox-x keeps what browser
// installed. npm ci installs from npm's cache where it holds the packages.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tools/spawned_tool.h"

namespace {

namespace fs = std::filesystem;

TEST(NpmPackages, EachGroupInstallsWhatItsJobNeeds)
{
    const fs::path dir = fresh_dir("npm-packages");
    const fs::path modules = dir / "build" / "node_modules";
    const auto setup = [&](const std::string& what) {
        return run_tool(ToolLaunch{{tool_path("setup"), what},
                                   std::nullopt,
                                   {"VRES_BUILD_DIR=" + (dir / "build").string()},
                                   dir / "work"});
    };
    const auto installed = [&](const std::string& name) { return fs::exists(modules / name / "package.json"); };

    const ToolRun emulator = setup("dosbox-x");
    ASSERT_EQ(emulator.status, 0) << emulator.err;
    EXPECT_TRUE(installed("emulators"));
    EXPECT_TRUE(installed("pngjs"));
    for (const char* driver : {"puppeteer-core", "selenium-webdriver", "chromium-bidi"}) {
        EXPECT_FALSE(installed(driver)) << driver << " came with dosbox-x";
    }

    const ToolRun browser = setup("browser");
    ASSERT_EQ(browser.status, 0) << browser.err;
    for (const char* name : {"emulators", "pngjs", "puppeteer-core", "selenium-webdriver"}) {
        EXPECT_TRUE(installed(name)) << name << " did not come with browser";
    }

    const ToolRun again = setup("dosbox-x");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "") << "what browser installed was installed again";
    EXPECT_TRUE(installed("puppeteer-core"));
    fs::remove_all(dir);
}

}  // namespace
