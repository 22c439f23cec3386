/*
 * Runs the removal of a trash entry for real in a temporary home, then checks the parts around it
 * that need no rights: the command line, the mapping of exit statuses and the questions put to
 * polkit. A removal takes four values: the folder, the entry's name, and the identities of both as
 * device and inode numbers. The identities are taken first and must still fit when the command
 * runs, so that only the entry that was examined can go. Each removal test runs once for the shell
 * command and once for the removal program.
 */
#include "Platform/AdministratorScript.h"
#include "Platform/AuthorizationService.h"

#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives "device:inode", the form the command compares. lstat does not follow a link, so a link has
// its own identity here and not its target's.
QString idOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return QString::asprintf("%llu:%llu", static_cast<unsigned long long>(st.st_dev),
                             static_cast<unsigned long long>(st.st_ino));
}


// The removal program as the build lays it out among the application's resources.
const QString removalProgram = QStringLiteral(POMVEX_BINARY_DIR "/app/Resources/remove-entry");

// The real command, run without pkexec (the test is root already), against a fixture trash folder:
// as the fixed shell command, and as the removal program that the polkit action names.
class AdministratorScriptTest : public ::testing::TestWithParam<QString>
{
protected:
    QString trash() const { return home.file(".Trash"); }

    // Returns whether the removal succeeded; on failure the error number and message are left in
    // info, if one is given.
    bool run(const QStringList& values, QVariantMap* info = nullptr)
    {
        PkexecAdministratorScript script{QString(), GetParam()};
        return script.executeOpen(values, info);
    }

    // Every test and form gets its own fixture object, and with it a fresh home.
    TempHome home;
};

// The generator gives readable test names; GoogleTest takes only letters, digits and underscores
// there, so the program's path could not serve as one.
INSTANTIATE_TEST_SUITE_P(Forms, AdministratorScriptTest, ::testing::Values(QString(), removalProgram),
                         [](const auto& info) { return info.param.isEmpty() ? "ShellCommand" : "RemovalProgram"; });

TEST_P(AdministratorScriptTest, RemovesTheExaminedEntryWhateverItsName)
{
    // Names that do harm if a shell reads them again: "-rf" would be an option, "$(touch pwned)"
    // would run, "*" would take the sibling as well, and ".." after the semicolon would reach the
    // folder above.
    const QStringList names{"-rf", "it's \"quoted\"", "line\nbreak", "$(touch pwned)", "`touch pwned`", "a b; rm -r ..",
                            "*"};
    home.writeFile(".Trash/sibling.txt", "keep");
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString entry = home.writeFile(".Trash/" + name + "/inner/file.txt", "x").section('/', 0, -3);
        ASSERT_TRUE(exists(entry));
        QVariantMap info;
        // The identities are read just before the call, from the entry this round has created.
        EXPECT_TRUE(run({trash(), name, idOf(trash()), idOf(entry)}, &info)) << info.value(AdministratorScript::errorMessageKey).toString().toStdString();
        EXPECT_FALSE(exists(entry));
    }
    EXPECT_TRUE(exists(home.file(".Trash/sibling.txt")));
    // A name that was executed would leave "pwned" in the working folder of the command, so the
    // trash, the home and the test's own folder are all looked at.
    EXPECT_FALSE(exists(trash() + "/pwned"));
    EXPECT_FALSE(exists(home.file("pwned")));
    EXPECT_FALSE(exists(QDir::currentPath() + "/pwned"));
}

TEST_P(AdministratorScriptTest, RefusesAnythingButTheExaminedEntry)
{
    const QString entry = home.writeFile(".Trash/item/file.txt", "x").section('/', 0, -2);
    const QString other = home.writeFile(".Trash/other.txt", "x");
    const QString outside = home.writeFile("outside/keep.txt", "x");
    ::symlink(QFile::encodeName(home.file("outside")).constData(), QFile::encodeName(trash() + "/link").constData());
    ::symlink(QFile::encodeName(trash()).constData(), QFile::encodeName(home.file("trashLink")).constData());

    // Each case spoils one thing in a request that would otherwise succeed. The two link cases
    // carry matching identities, so it is the link itself that must be refused, as the entry or as
    // the way to the folder. The missing entry borrows the identity of one that exists.
    struct Case {
        const char* what;
        QStringList values;
    } cases[] = {
        {"another folder id", {trash(), "item", idOf(home.path()), idOf(entry)}},
        {"another entry id", {trash(), "item", idOf(trash()), idOf(other)}},
        {"a link entry", {trash(), "link", idOf(trash()), idOf(trash() + "/link")}},
        {"a folder reached through a link", {home.file("trashLink"), "item", idOf(trash()), idOf(entry)}},
        {"a missing entry", {trash(), "gone", idOf(trash()), idOf(entry)}},
        {"three values", {trash(), "item", idOf(trash())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVariantMap info;
        EXPECT_FALSE(run(c.values, &info));
        // A refusal must also carry an error number, since zero would read as no error.
        EXPECT_NE(info.value(AdministratorScript::errorNumberKey).toInt(), 0);
    }
    // The file outside shows that the link was not followed, and the link that it was not removed
    // either.
    EXPECT_TRUE(exists(entry));
    EXPECT_TRUE(exists(other));
    EXPECT_TRUE(exists(trash() + "/link"));
    EXPECT_TRUE(exists(outside));
}

TEST(AdministratorScriptErrors, MapsTheLauncherStatuses)
{
    // Builds the result of a process that did start; a default ProcessResult stands for one that
    // did not. The second argument of errorInfoForResult tells whether pkexec was in between.
    auto finished = [](int exitCode, const QByteArray& errorOutput = {}) {
        ProcessResult result;
        result.started = true;
        result.exitCode = exitCode;
        result.errorOutput = errorOutput;
        return result;
    };
    const QString number = AdministratorScript::errorNumberKey;
    const QString message = AdministratorScript::errorMessageKey;

    EXPECT_TRUE(PkexecAdministratorScript::errorInfoForResult(finished(0), true).isEmpty());
    // pkexec ends with 126 when the user dismisses the dialog, which is reported as -128, the
    // number AppleScript uses for a cancel.
    EXPECT_EQ(PkexecAdministratorScript::errorInfoForResult(finished(126), true).value(number).toInt(), -128);
    // 127 means that pkexec gave no authorization: an error with a message, but not a cancel, so a
    // caller can tell the two apart.
    const QVariantMap refused = PkexecAdministratorScript::errorInfoForResult(finished(127), true);
    EXPECT_NE(refused.value(number).toInt(), -128);
    EXPECT_NE(refused.value(number).toInt(), 0);
    EXPECT_FALSE(refused.value(message).toString().isEmpty());
    // Without the launcher, 126 is only the command's own status.
    EXPECT_EQ(PkexecAdministratorScript::errorInfoForResult(finished(126), false).value(number).toInt(), 126);
    const QVariantMap failed = PkexecAdministratorScript::errorInfoForResult(finished(1, "rm: cannot remove\n"), true);
    // A status that is not the launcher's own is passed on as the number, with the command's error
    // output, less its line end, as the message.
    EXPECT_EQ(failed.value(number).toInt(), 1);
    EXPECT_EQ(failed.value(message).toString(), "rm: cannot remove");
    // With no error output the message key is left out, not set to an empty text.
    EXPECT_FALSE(PkexecAdministratorScript::errorInfoForResult(finished(1), true).contains(message));
    EXPECT_FALSE(PkexecAdministratorScript::errorInfoForResult(ProcessResult{}, true).isEmpty());
}

TEST(AdministratorScriptForms, PkexecRunsTheRemovalProgramOrTheFixedShellCommand)
{
    const QStringList values{"/Library/Logs", "a b", "1:2", "1:3"};
    EXPECT_EQ(PkexecAdministratorScript("/usr/bin/pkexec", removalProgram).commandLine(values),
              QStringList({"/usr/bin/pkexec", removalProgram, "/Library/Logs", "a b", "1:2", "1:3"}));
    // The default form puts the shell between pkexec and the arguments; the values are handed over
    // as arguments and are never joined into the command's text.
    EXPECT_EQ(PkexecAdministratorScript().commandLine(values),
              QStringList({"/usr/bin/pkexec", "/bin/sh"}) + AdministratorScript::shellArguments(values));
    // The removal program is the fixed command, word for word.
    QFile program(removalProgram);
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    // Trimming first removes the final line end, after which the last section is the last line and
    // not an empty text. The command must therefore stay on one line, and a change to it must be
    // made in both places.
    EXPECT_EQ(QString::fromUtf8(program.readAll()).trimmed().section(QLatin1Char('\n'), -1), AdministratorScript::removalCommand());
}

TEST(PolkitAuthorization, ReadsTheStartTimeAndMapsPkcheck)
{
    // The command name may hold spaces and parentheses.
    const QByteArray stat = "4242 (we(ird) name) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1000 10";
    // The start time is field 22, counted from the last closing parenthesis, after which field 3
    // follows. Plain splitting at spaces would count "(we(ird" and "name)" as two fields and find
    // 0 in place of 987654.
    EXPECT_EQ(PolkitAuthorizationService::startTimeFromProcStat(stat), "987654");
    EXPECT_EQ(PolkitAuthorizationService::startTimeFromProcStat("garbage"), "");
    // pkcheck takes the process as pid, start time and user id; the start time tells it from a
    // later process that was given the same pid.
    EXPECT_EQ(PolkitAuthorizationService::pkcheckArguments("com.velmora.kvz.pomvex.remove-entry", 4242, "987654", 1000, true),
              (QStringList{"--action-id", "com.velmora.kvz.pomvex.remove-entry", "--process", "4242,987654,1000",
                           "--allow-user-interaction"}));

    // pkcheck's own statuses each have a meaning, while an unexpected one such as 127 must count
    // as denied.
    struct Case {
        int exitCode;
        OSStatus status;
    } cases[] = {{0, AuthorizationStatus::success},
                 {3, AuthorizationStatus::canceled},
                 {1, AuthorizationStatus::denied},
                 {2, AuthorizationStatus::interactionNotAllowed},
                 {127, AuthorizationStatus::denied}};
    for (const Case& c : cases) {
        ProcessResult result;
        result.started = true;
        result.exitCode = c.exitCode;
        EXPECT_EQ(PolkitAuthorizationService::statusForPkcheckResult(result), c.status) << c.exitCode;
    }
    // A pkcheck that never started has decided nothing, so it must not grant anything.
    EXPECT_NE(PolkitAuthorizationService::statusForPkcheckResult(ProcessResult{}), AuthorizationStatus::success);
}

} // namespace
