#pragma once

#include <QList>
#include <QString>

// The browsers the cleaner knows: which application display names they match, the browser key that
// names them everywhere else, and where their profiles live.
class BrowserTable
{
public:
    struct Row {
        QString contains;   // the display name contains this (letter case respected)
        QString key;        // the browser key
        QString fixedName;  // the browser name in entry names; "" means the display name
        QString dataFolder; // relative to the user's folder; "" for a browser without profiles
    };

    BrowserTable() = delete;

    // The rows in the order they are tried: the Edge channels before plain Edge.
    static const QList<Row>& rows();
    // The first row whose test the display name passes; null when none does.
    static const Row* rowForDisplayName(const QString& displayName);

    // Whether the browser keeps profiles (every key but "Opera" and "Safari").
    static bool hasProfiles(const QString& browserKey);
    // The Edge channel of an Edge key (0 stable, 1 Beta, 2 Dev, 3 Canary); -1 for any other key.
    static int edgeChannel(const QString& browserKey);
};
