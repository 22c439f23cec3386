#include "RecordingBlueLightClient.h"
#include "glowset/GlowsetMain.h"

#include "Platform/ProcessRunner.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

const float kInf = std::numeric_limits<float>::infinity();

BlueLightCall strength(float value) { return BlueLightCall::strengthCall(value, true); }
BlueLightCall enabled(bool on) { return BlueLightCall::enabledCall(on); }

// Runs the program's logic on "glowset" followed by args, with a recording client.
std::vector<BlueLightCall> runGlowset(const std::vector<std::string>& args, int* status)
{
    std::vector<std::string> storage{"glowset"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    RecordingBlueLightClient client;
    *status = glowsetMain(int(storage.size()), argv.data(), client);
    return client.calls;
}

void expectCalls(const std::vector<BlueLightCall>& actual, const std::vector<BlueLightCall>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "call " << i << ": " << actual[i]);
        EXPECT_EQ(actual[i].kind, expected[i].kind);
        EXPECT_EQ(actual[i].flag, expected[i].flag);
        if (expected[i].kind == BlueLightCall::Strength) {
            EXPECT_FLOAT_EQ(actual[i].strength, expected[i].strength);
        }
    }
}

struct ArgumentCase {
    std::vector<std::string> args;
    std::vector<BlueLightCall> calls;
};

} // namespace

TEST(Glowset, ArgumentsGiveTheseCalls)
{
    const std::vector<ArgumentCase> cases = {
        {{}, {}},
        {{"50"}, {strength(0.5f), enabled(true)}},
        {{"0"}, {enabled(false)}},
        {{"-0"}, {enabled(false)}},
        {{"0.0"}, {enabled(false)}},
        {{"  42.5"}, {strength(0.425f), enabled(true)}},
        {{"\t7"}, {strength(0.07f), enabled(true)}},
        // Not clamped: out-of-range strengths go to the client as they are.
        {{"150"}, {strength(1.5f), enabled(true)}},
        {{"-20"}, {strength(-0.2f), enabled(true)}},
        {{"1e39"}, {strength(kInf), enabled(true)}},
        {{"-1e39"}, {strength(-kInf), enabled(true)}},
        {{"1e-50"}, {enabled(false)}},
        // Only the first argument counts.
        {{"50", "0"}, {strength(0.5f), enabled(true)}},
        {{"0", "50"}, {enabled(false)}},
        // The longest numeric prefix, and nothing but plain decimal notation.
        {{"abc"}, {enabled(false)}},
        {{""}, {enabled(false)}},
        {{"."}, {enabled(false)}},
        {{"-"}, {enabled(false)}},
        {{"12abc"}, {strength(0.12f), enabled(true)}},
        {{"+5"}, {strength(0.05f), enabled(true)}},
        {{".5"}, {strength(0.005f), enabled(true)}},
        {{"5."}, {strength(0.05f), enabled(true)}},
        {{"2e1"}, {strength(0.2f), enabled(true)}},
        {{"2E-1x"}, {strength(0.002f), enabled(true)}},
        {{"2e"}, {strength(0.02f), enabled(true)}},
        {{"2e+"}, {strength(0.02f), enabled(true)}},
        {{"1,5"}, {strength(0.01f), enabled(true)}},
        {{"0x10"}, {enabled(false)}},
        {{"inf"}, {enabled(false)}},
        {{"infinity"}, {enabled(false)}},
        {{"nan"}, {enabled(false)}},
    };
    for (const ArgumentCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "arguments: " << ::testing::PrintToString(c.args));
        int status = -1;
        const std::vector<BlueLightCall> calls = runGlowset(c.args, &status);
        EXPECT_EQ(status, 0);
        expectCalls(calls, c.calls);
    }
}

// A locale with a decimal comma must not change how "42.5" reads. The locale is compiled into a
// private folder, so the test does not depend on which locales the machine has generated.
TEST(Glowset, DecimalCommaLocaleDoesNotChangeTheReading)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/de_DE")))
        GTEST_SKIP() << "the locale sources (Debian package \"locales\") are not installed";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString localeDir = dir.path() + QStringLiteral("/de_DE.UTF-8");
    const ProcessResult made = runProcess(QStringLiteral("/usr/bin/localedef"),
                                          {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                           QStringLiteral("UTF-8"), QStringLiteral("-c"), localeDir});
    ASSERT_TRUE(made.started);
    ASSERT_LE(made.exitCode, 1) << made.errorOutput.constData(); // 1: made, with warnings

    const std::string savedLocale = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_EQ(setenv("LOCPATH", dir.path().toLocal8Bit().constData(), 1), 0);
    const char* set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    unsetenv("LOCPATH");
    ASSERT_NE(set, nullptr);

    // The locale really does read "42.5" as 42 through the ordinary conversion.
    const float localeReading = std::strtof("42.5", nullptr);
    int status = -1;
    const std::vector<BlueLightCall> calls = runGlowset({"42.5"}, &status);
    std::setlocale(LC_NUMERIC, savedLocale.c_str());

    EXPECT_EQ(localeReading, 42.0f);
    EXPECT_EQ(status, 0);
    expectCalls(calls, {strength(0.425f), enabled(true)});
}

// The build puts the program into the application's resources as "glowset". Run without an
// argument it touches nothing, so this is safe on a desktop whose night light it could drive.
TEST(Glowset, InstalledProgramWithoutArgumentIsSilent)
{
    const QString program = QStringLiteral(POMVEX_APP_RESOURCES "/glowset");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();

    const ProcessResult result = runProcess(program, {});
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.crashed);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.output.isEmpty());
    EXPECT_TRUE(result.errorOutput.isEmpty());
}
