/*
 * Tells refusals and kept protected folders apart by error code within one domain, and extracts
 * the user's explanation from either.
 */
#include "Door/RemovalDoor.h"

const QString RemovalDoor::errorDomain = QStringLiteral("GetAuthorizationError");
const QString RemovalDoor::failureReasonKey = QStringLiteral("NSLocalizedFailureReason");

bool RemovalDoor::isRefusalByRules(const Error& error) { return error.is(errorDomain, 1002); }

bool RemovalDoor::isProtectedFolderKept(const Error& error) { return error.is(errorDomain, 1008); }

QString RemovalDoor::refusalReason(const Error& error)
{
    if (!isRefusalByRules(error) && !isProtectedFolderKept(error))
        return QString();
    // An absent reason reads as an empty string, so it falls back to the description just as an
    // empty one does.
    const QString reason = error.userInfo().value(failureReasonKey).toString();
    return reason.isEmpty() ? error.localizedDescription() : reason;
}
