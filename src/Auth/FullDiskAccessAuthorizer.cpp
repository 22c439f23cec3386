/*
 * Works out access to protected folders by trying to list them. authorizationStatus passes the
 * real home and listDirectory to statusForHome, which has classifyListingError judge each failure
 * and combines the outcomes into one status. The lister is a parameter, so the rules can run
 * without touching the disk.
 */
#include "Auth/FullDiskAccessAuthorizer.h"

#include "Platform/FolderListing.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PrivacyProtection.h"
#include "Platform/Workspace.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <mutex>

namespace {

// The file manager's "no permission to read" and "no such file", and their POSIX kin.
constexpr qint64 kCocoaFileReadNoPermission = 257;
constexpr qint64 kCocoaFileReadNoSuchFile = 260;

bool isPermissionRefusal(const Error& error)
{
    // listDirectory reports POSIX errors, so EACCES and EPERM decide there; the Cocoa code counts
    // for listers that report errors of that domain.
    return error.is(Error::CocoaDomain, kCocoaFileReadNoPermission) || error.is(Error::PosixDomain, EACCES)
        || error.is(Error::PosixDomain, EPERM);
}

} // namespace

const QString FullDiskAccessAuthorizer::settingsPaneUrl =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");

QStringList FullDiskAccessAuthorizer::protectedFolders()
{
    return {QStringLiteral("Library/Safari"), QStringLiteral("Library/Mail"),
            QStringLiteral("Library/Application Support/com.apple.TCC")};
}

FullDiskAccessAuthorizer::Failure FullDiskAccessAuthorizer::classifyListingError(const Error* error)
{
    // The whole chain is searched for a refusal before the top error is tested for a missing
    // folder: ENOENT on top of an underlying EACCES is PermissionDenied.
    for (const Error* link = error; link; link = link->underlyingError()) {
        if (isPermissionRefusal(*link))
            return Failure::PermissionDenied;
    }
    if (error
        && (error->is(Error::CocoaDomain, kCocoaFileReadNoSuchFile) || error->is(Error::PosixDomain, ENOENT)))
        return Failure::NoSuchFolder;
    return Failure::Indeterminate;
}

int FullDiskAccessAuthorizer::statusForHome(const QString& home, const Lister& list)
{
    // An empty home would turn the paths into "/Library/..." and test folders outside the user's
    // home.
    if (home.isEmpty())
        return NotDetermined;
    bool listed = false;
    bool indeterminate = false;
    for (const QString& folder : protectedFolders()) {
        const Listing outcome = list(home + QLatin1Char('/') + folder);
        if (outcome.listed) {
            listed = true;
            continue;
        }
        // A failure that brings no error is passed as null and comes out as Indeterminate.
        switch (classifyListingError(outcome.error ? &*outcome.error : nullptr)) {
        case Failure::PermissionDenied:
            return Denied;
        case Failure::NoSuchFolder:
            break;
        case Failure::Indeterminate:
            indeterminate = true;
            break;
        }
    }
    // One folder listed and two missing gives Granted; one listed, one missing and one failing
    // with EIO gives NotDetermined.
    return listed && !indeterminate ? Granted : NotDetermined;
}

FullDiskAccessAuthorizer::Listing FullDiskAccessAuthorizer::listDirectory(const QString& path)
{
    // The folder as its path names it, a final link followed as any listing of the folder would.
    FolderListing listing;
    if (!listing.open(AT_FDCWD, QFile::encodeName(path).constData(), FolderListing::FinalLink::Followed))
        return {false, Error::posix(errno, path)};
    // The names are not needed, but a folder that opens may still fail while being read, so it is
    // read to its end before error() is asked.
    while (listing.nextName()) {
    }
    if (listing.error() != 0)
        return {false, Error::posix(listing.error(), path)};
    return {true, std::nullopt};
}

int FullDiskAccessAuthorizer::authorizationStatus()
{
    if (!PrivacyProtection::isAvailable())
        return Granted;
    // In a sandbox the home folder is the container; the protected folders are in the user's real
    // home, which the platform folders answer from the password database then.
    return statusForHome(PlatformFolders::homeDirectory(), &FullDiskAccessAuthorizer::listDirectory);
}

int FullDiskAccessAuthorizer::getAuthorization()
{
    const int status = authorizationStatus();
    return status == Denied || status == Granted ? status : NotDetermined;
}

void FullDiskAccessAuthorizer::requestAuthorization()
{
    if (PrivacyProtection::isAvailable())
        m_workspace.openUrl(QUrl(settingsPaneUrl));
}
