/*
 * Checks how the results of listing three protected folders become one access status, and how the
 * two permission prompts end. A listing's error goes through classifyListingError, and
 * statusForHome combines the outcomes into the status the authorizer reports. The classifier tests
 * feed in made-up errors and listings and touch no disk, while the fixture tests use real folders
 * in a temporary home and a workspace that records opened links. PrivacyProtection's override is
 * shared by the whole process, so each fixture test sets it before it asks for a status or runs a
 * prompt.
 */
#include "Auth/AutoViewController.h"
#include "Auth/FullDiskAccessAuthorizer.h"
#include "Auth/FullDiskAccessViewController.h"
#include "Auth/PermissionPromptWindow.h"
#include "Platform/PrivacyProtection.h"
#include "Shell/ShellFixture.h"
#include "support/TestPrivileges.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <cerrno>

namespace {

using Authorizer = FullDiskAccessAuthorizer;

// The error is taken by value, so the caller's own stays as it was. Nested calls build a chain
// from the inside out: withUnderlying(a, withUnderlying(b, c)) gives a over b over c.
Error withUnderlying(Error top, const Error& underlying)
{
    top.setUnderlyingError(underlying);
    return top;
}

Error cocoa(qint64 code) { return Error(Error::CocoaDomain, code); }
Error posix(int code) { return Error(Error::PosixDomain, code); }

class FullDiskAccessTest : public ShellTest
{
protected:
    // Clearing the override here, not at the end of each test, also covers a test that a failed
    // ASSERT leaves early; the next test would otherwise inherit its setting.
    ~FullDiskAccessTest() override { PrivacyProtection::setOverride(std::nullopt); }

    Authorizer authorizer{workspace};
};

} // namespace

TEST(FullDiskAccessClassifier, RefusalAnywhereInTheChainDeniesMissingCountsOnlyAtTheTop)
{
    using F = Authorizer::Failure;
    struct Case {
        const char* what;
        std::optional<Error> error;
        F expected;
    };
    // A refusal at any depth outranks what lies above it: 260 alone is NoSuchFolder, but 260 over
    // EACCES is PermissionDenied. A missing folder below another error stays Indeterminate. The
    // number counts only together with its domain, so 13, the value of EACCES, means nothing in
    // "OtherDomain".
    const Case cases[] = {
        {"Cocoa no permission", cocoa(257), F::PermissionDenied},
        {"POSIX permission denied", posix(EACCES), F::PermissionDenied},
        {"POSIX operation not permitted", posix(EPERM), F::PermissionDenied},
        {"refusal found through the chain", withUnderlying(cocoa(256), posix(EACCES)), F::PermissionDenied},
        {"refusal two links down",
         withUnderlying(cocoa(256), withUnderlying(Error(QStringLiteral("OtherDomain"), 9), posix(EPERM))),
         F::PermissionDenied},
        {"Cocoa no such file", cocoa(260), F::NoSuchFolder},
        {"POSIX no such file", posix(ENOENT), F::NoSuchFolder},
        {"no such file below another error", withUnderlying(cocoa(256), posix(ENOENT)), F::Indeterminate},
        {"missing at the top, refused below", withUnderlying(cocoa(260), posix(EACCES)), F::PermissionDenied},
        {"another POSIX error", posix(EIO), F::Indeterminate},
        {"permission code in another domain", Error(QStringLiteral("OtherDomain"), 13), F::Indeterminate},
        {"a failure without an error", std::nullopt, F::Indeterminate},
    };
    // An empty optional is handed over as a null pointer, so the last row also checks that the
    // classifier accepts null.
    for (const Case& c : cases)
        EXPECT_EQ(Authorizer::classifyListingError(c.error ? &*c.error : nullptr), c.expected) << c.what;
}

TEST(FullDiskAccessClassifier, StatusOverTheThreeFolders)
{
    using L = Authorizer::Listing;
    const L listed{true, std::nullopt};
    const L missing{false, posix(ENOENT)};
    const L refused{false, posix(EPERM)};
    const L odd{false, posix(EIO)};
    struct Case {
        const char* what;
        QList<L> outcomes; // Safari, Mail, TCC
        int expected;
        // How many folders are asked about before the answer is settled. Only a refusal ends the
        // walk early; a missing folder or another error does not.
        int listedFolders;
    };
    const Case cases[] = {
        {"all listable", {listed, listed, listed}, Authorizer::Granted, 3},
        {"only one exists and it is listable", {missing, listed, missing}, Authorizer::Granted, 3},
        {"Mail refused: denied at once, TCC not listed", {listed, refused, listed}, Authorizer::Denied, 2},
        {"first refused", {refused, listed, listed}, Authorizer::Denied, 1},
        {"none exists", {missing, missing, missing}, Authorizer::NotDetermined, 3},
        {"listed but another error", {listed, odd, listed}, Authorizer::NotDetermined, 3},
        {"a failure without an error", {listed, L{false, std::nullopt}, listed}, Authorizer::NotDetermined, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList asked;
        // The path is recorded before the outcome is looked up, so the first call sees a size of 1
        // and takes outcome 0. Outcomes therefore follow the order of the calls, whatever path is
        // passed.
        const int status = Authorizer::statusForHome(QStringLiteral("/Users/me"), [&](const QString& path) {
            asked.append(path);
            return c.outcomes.at(asked.size() - 1);
        });
        EXPECT_EQ(status, c.expected);
        // The expected paths are the first listedFolders of the full list, which fixes both order
        // and count: with Mail refused, mid(0, 2) leaves Safari and Mail.
        EXPECT_EQ(asked, (QStringList{QStringLiteral("/Users/me/Library/Safari"), QStringLiteral("/Users/me/Library/Mail"),
                                      QStringLiteral("/Users/me/Library/Application Support/com.apple.TCC")})
                             .mid(0, c.listedFolders));
    }
    // Without a home folder the answer stays open even though this lister would report every path
    // as listed.
    EXPECT_EQ(Authorizer::statusForHome(QString(), [](const QString&) { return L{true, std::nullopt}; }),
              Authorizer::NotDetermined);
}

TEST_F(FullDiskAccessTest, WithoutPrivacyProtectionAccessIsGranted)
{
    PrivacyProtection::setOverride(false);
    EXPECT_EQ(authorizer.authorizationStatus(), Authorizer::Granted);
    EXPECT_EQ(authorizer.getAuthorization(), Authorizer::Granted);
    // With protection off there is nothing to ask the user for, so the request must not open the
    // settings.
    authorizer.requestAuthorization();
    EXPECT_TRUE(workspace.opened().isEmpty());
}

TEST_F(FullDiskAccessTest, RealFoldersUnderTheHomeFolder)
{
    PrivacyProtection::setOverride(true);
    // No protected folder at all: nothing can be told.
    EXPECT_EQ(authorizer.getAuthorization(), Authorizer::NotDetermined);

    // One listable folder is enough for Granted while the other two are still missing.
    home.writeFile(QStringLiteral("Library/Safari/History.db"));
    EXPECT_EQ(authorizer.getAuthorization(), Authorizer::Granted);

    // A user who may not read Mail: the answer is "denied".
    const QString mail = home.makeDir(QStringLiteral("Library/Mail"));
    // Other users must be able to pass through the parents and list Safari. Otherwise the refusal
    // would already come from there, and Denied would be reported without Mail ever being tried.
    for (const QString& folder : {home.path(), home.file(QStringLiteral("Library")), home.file(QStringLiteral("Library/Safari"))})
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                          | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    QFile::setPermissions(mail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Mail's owner could still list it, so the status has to be taken under the other user for the
    // permission bits to matter.
    const int status = runAsNobody([this] { return authorizer.authorizationStatus(); });
    EXPECT_EQ(status, Authorizer::Denied);

    // This call runs outside runAsNobody, where Mail is listable again, and still has to open the
    // settings pane, exactly once.
    authorizer.requestAuthorization();
    EXPECT_EQ(workspace.opened(), QList<QUrl>{QUrl(Authorizer::settingsPaneUrl)});
}

TEST_F(FullDiskAccessTest, AProtectedFolderReachedThroughALinkIsListedWhereItLeads)
{
    PrivacyProtection::setOverride(true);
    const QString elsewhere = home.makeDir(QStringLiteral("Elsewhere/Safari"));
    home.writeFile(QStringLiteral("Elsewhere/Safari/History.db"));
    home.makeDir(QStringLiteral("Library"));
    ASSERT_TRUE(QFile::link(elsewhere, home.file(QStringLiteral("Library/Safari"))));
    EXPECT_EQ(Authorizer::listDirectory(home.file(QStringLiteral("Library/Safari"))).listed, true);
    EXPECT_EQ(authorizer.getAuthorization(), Authorizer::Granted);

    // A link that leads nowhere is a missing folder, which tells nothing.
    QFile::remove(home.file(QStringLiteral("Library/Safari")));
    // The link can be created although its target does not exist. The entry is then present in
    // Library, but listing it fails as a missing folder would.
    ASSERT_TRUE(QFile::link(home.file(QStringLiteral("Nowhere")), home.file(QStringLiteral("Library/Safari"))));
    const Authorizer::Listing dangling = Authorizer::listDirectory(home.file(QStringLiteral("Library/Safari")));
    EXPECT_FALSE(dangling.listed);
    // This has to be an ASSERT, because the next line dereferences the error.
    ASSERT_TRUE(dangling.error.has_value());
    EXPECT_EQ(Authorizer::classifyListingError(&*dangling.error), Authorizer::Failure::NoSuchFolder);
    EXPECT_EQ(authorizer.getAuthorization(), Authorizer::NotDetermined);
}

TEST_F(FullDiskAccessTest, PromptAnswersHowTheUserLeftIt)
{
    PrivacyProtection::setOverride(true);
    {
        FullDiskAccessViewController prompt(workspace);
        // runModal blocks until the prompt ends, so the close is queued beforehand and runs once
        // the modal loop handles events.
        QTimer::singleShot(0, [&] { prompt.window()->close(); }); // the window's own close button
        EXPECT_EQ(prompt.runModal(), FullDiskAccessViewController::Closed);
        // Checked before the second prompt runs, because the workspace keeps its record across
        // both blocks.
        EXPECT_TRUE(workspace.opened().isEmpty());
    }
    {
        FullDiskAccessViewController prompt(workspace);
        QTimer::singleShot(0, [&] { prompt.window()->settingsButton()->click(); });
        EXPECT_EQ(prompt.runModal(), FullDiskAccessViewController::SettingsOpened);
        // Unlike the automation prompt, this one goes away by itself once the settings have been
        // opened.
        EXPECT_FALSE(prompt.window()->isVisible());
        EXPECT_EQ(workspace.opened(),
                  QList<QUrl>{QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"))});
    }
}

TEST_F(FullDiskAccessTest, WithoutPrivacyProtectionTheSettingsButtonDoesNothing)
{
    PrivacyProtection::setOverride(false);
    FullDiskAccessViewController prompt(workspace);
    bool stillOpen = false;
    // Visibility is noted inside the callback, since after runModal the window is gone either way.
    // The explicit closeWindow is what ends the loop here: the button leaves the prompt open, and
    // without that call the test would hang.
    QTimer::singleShot(0, [&] {
        prompt.window()->settingsButton()->click();
        stillOpen = prompt.window()->isVisible();
        prompt.closeWindow();
    });
    EXPECT_EQ(prompt.runModal(), FullDiskAccessViewController::Closed);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(workspace.opened().isEmpty());
}

TEST_F(FullDiskAccessTest, AutomationPromptOpensItsSettingsAndStaysOpen)
{
    PrivacyProtection::setOverride(true);
    AutoViewController prompt(workspace);
    bool stillOpen = false;
    // The click opens the pane without ending the prompt, so the callback must close the window
    // itself for runModal to return.
    QTimer::singleShot(0, [&] {
        prompt.window()->settingsButton()->click();
        stillOpen = prompt.window()->isVisible();
        prompt.window()->close();
    });
    prompt.runModal();
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(prompt.window()->isVisible());
    EXPECT_EQ(workspace.opened(),
              QList<QUrl>{QUrl(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"))});
}
