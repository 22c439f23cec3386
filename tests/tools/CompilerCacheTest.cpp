// The build compiles through ccache where it is installed, so a second work tree or a fresh build
// folder reuses the objects compiled before instead of building everything again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool installed(const std::string& program)
{
    for (const char* folder : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        if (std::filesystem::exists(std::filesystem::path(folder) / program))
            return true;
    }
    return false;
}

std::string fileText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(CompilerCache, EveryCompileOfTheBuildGoesThroughCcacheWithPathsRelativeToTheSources)
{
    if (!installed("ccache"))
        GTEST_SKIP() << "ccache is not installed";
    const std::string rules = fileText(std::filesystem::path(POMVEX_BINARY_DIR) / "CMakeFiles" / "rules.ninja");
    ASSERT_FALSE(rules.empty()) << "the build folder is not a Ninja build";

    std::istringstream lines(rules);
    std::string line;
    int compileRules = 0;
    while (std::getline(lines, line)) {
        if (line.find("command = ") == std::string::npos || line.find(" -c $in") == std::string::npos)
            continue;
        ++compileRules;
        EXPECT_NE(line.find("ccache"), std::string::npos) << line;
        EXPECT_NE(line.find("CCACHE_BASEDIR=" POMVEX_SOURCE_DIR), std::string::npos) << line;
    }
    EXPECT_GT(compileRules, 0);
}
