/*
 * Holds the fixed table of browsers and answers lookups on it: by display name, taking the first
 * row that fits, or by exact browser key.
 */
#include "RightView/Brower/Tool/BrowserTable.h"

const QList<BrowserTable::Row>& BrowserTable::rows()
{
    // Order matters: "Microsoft Edge Beta" also contains "Microsoft Edge", so with the plain row
    // first it would get the stable channel's key and folder.
    static const QList<Row> table{
        {"Microsoft Edge Canary", "Microsoft Edge Canary", "", "Library/Application Support/Microsoft Edge Canary"},
        {"Microsoft Edge Dev", "Microsoft Edge Dev", "", "Library/Application Support/Microsoft Edge Dev"},
        {"Microsoft Edge Beta", "Microsoft Edge Beta", "", "Library/Application Support/Microsoft Edge Beta"},
        {"Microsoft Edge", "Microsoft Edge", "Microsoft Edge", "Library/Application Support/Microsoft Edge"},
        {"Google Chrome", "Google Chrome", "", "Library/Application Support/Google/Chrome"},
        {"Firefox", "Firefox", "", "Library/Application Support/Firefox/Profiles"},
        {"QQ Browser", "QQ Browser", "", "Library/Application Support/QQBrowser2"},
        {"Chromium", "Chromium", "", "Library/Application Support/Chromium"},
        {"Opera", "Opera", "", ""},
        {"Safari", "Safari", "", ""},
    };
    return table;
}

const BrowserTable::Row* BrowserTable::rowForDisplayName(const QString& displayName)
{
    for (const Row& row : rows()) {
        if (displayName.contains(row.contains))
            return &row;
    }
    return nullptr;
}

// An empty data folder is what marks a browser without profiles; an unknown key also gives false.
bool BrowserTable::hasProfiles(const QString& browserKey)
{
    for (const Row& row : rows()) {
        if (row.key == browserKey)
            return !row.dataFolder.isEmpty();
    }
    return false;
}

int BrowserTable::edgeChannel(const QString& browserKey)
{
    // The position in this array is the channel number, and it must agree with
    // MicrosoftEdgeManager::folderNameOfChannel.
    static const QString keys[] = {"Microsoft Edge", "Microsoft Edge Beta", "Microsoft Edge Dev", "Microsoft Edge Canary"};
    for (int channel = 0; channel < 4; ++channel) {
        if (browserKey == keys[channel])
            return channel;
    }
    return -1;
}
