#pragma once

#include <QStringList>

// The developer-data folders of the platform's IDE and its simulators.
class XcodeCacheScanner
{
public:
    XcodeCacheScanner() = delete;

    // The eight folders under "/Users/<login name>", in a fixed order, whether or not they exist.
    // The login name comes from the password database; without one there are no folders, since
    // "/Users/" with an empty name would name folders of nobody in particular.
    static QStringList scanXcodeCaches();
};
