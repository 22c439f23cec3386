#pragma once

#include "Platform/Error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Workspace;

// Finds out whether the program may read the user's protected folders (mail, browser data): it
// lists three such folders and classifies the errors. Systems without that protection always
// answer granted (see PrivacyProtection): on Linux a folder the user may read, the program may
// read too, so there is nothing to grant and no settings pane to send the user to.
class FullDiskAccessAuthorizer
{
public:
    enum Status { NotDetermined = 0, Denied = 1, Granted = 2 };

    // Opens the system settings through workspace. ProgramServices makes the program's one.
    explicit FullDiskAccessAuthorizer(Workspace& workspace) : m_workspace(workspace) {}

    // Lists the protected folders afresh at each call; nothing is kept. Any thread.
    int authorizationStatus();
    // Denied and granted as they are; anything else is not determined.
    int getAuthorization();
    // Opens the system settings at the full-disk-access list, where the system has one.
    void requestAuthorization();

    // The settings pane where the user grants full disk access.
    static const QString settingsPaneUrl;

    // The protected folders, relative to the home folder, in the order they are listed.
    static QStringList protectedFolders();

    // The outcome of one shallow listing: listed, or failed with the error when one was given.
    struct Listing {
        bool listed = false;
        std::optional<Error> error;
    };
    using Lister = std::function<Listing(const QString& path)>;

    // What a failed listing says about access.
    enum class Failure { PermissionDenied, NoSuchFolder, Indeterminate };
    // Denied when any error of the chain (the error, then its underlying error, and so on) is a
    // refusal for lack of permission; otherwise a missing folder when the top error says so (only
    // the top one); anything else, a missing error included, is indeterminate.
    static Failure classifyListingError(const Error* error);

    // The test over the folders under home: denied at the first refusal (the folders after it are
    // not listed); granted when some folder was listed and nothing was indeterminate; else not
    // determined. Missing folders count neither way.
    static int statusForHome(const QString& home, const Lister& list);

    // Lists path's entries once with the file system: the real lister.
    static Listing listDirectory(const QString& path);

private:
    Workspace& m_workspace;
};
