#pragma once

#include <QString>
#include <mutex>

class HttpClient;
class UsageIdSource;
class UserDefaults;

// Counts how often the user starts each feature, in a small JSON object in the user's Application
// Support folder ("com.velmora.tracker/stats.json": event name -> count), and sends all counts in
// one usage report. The counts are never reset, so each report carries the totals since the file
// was first written.
//
// Counting may happen on any thread: one lock covers every read-modify-write of the file and every
// read of it, so a report never sees a half-done count.
//
// The counter file is one of the program's own files (see OwnFile): it is read only as a regular
// file of bounded size and written by replacing it, never through a link.
class PzFeatureTracker
{
public:
    // The counter folder's name in the Application Support folder: "com.velmora.tracker".
    static const QString folderName;

    // Over the client the report goes through, the machine's id and the defaults that name the
    // report host; all outlive the tracker. ProgramServices makes the program's one; creates the
    // counter folder when it is missing.
    PzFeatureTracker(HttpClient& http, UsageIdSource& usageIds, const UserDefaults& defaults);

    PzFeatureTracker(const PzFeatureTracker&) = delete;
    PzFeatureTracker& operator=(const PzFeatureTracker&) = delete;

    // The counter file's path, worked out at each call; creates the folder (with any missing
    // parents) when it is missing. "" when there is no Application Support folder or the folder
    // cannot be made.
    QString setupJsonFilePath();

    // Adds 1 to the event's count. A null or empty name is ignored; so is a failed write.
    void logFeatureUse(const QString& eventName);

    // The counters as compact JSON text; "{}" when there is no file or it cannot be read or parsed.
    QString compactTrackerJsonString();

    // The counter file's text as stored; "{}" when there is no file or it cannot be read or is not
    // UTF-8.
    QString currentTrackerJsonString();

    // The usage id: the platform's UUID without "-" in lower case, or "unknown_mac_id".
    QString getOrCreateUID();

    // Sends the usage report (the usage id and all counters) and waits for its answer at most 2 s.
    // The answer is ignored.
    void sendActionRequest();

private:
    HttpClient& m_http;
    UsageIdSource& m_usageIds;
    const UserDefaults& m_defaults;
    std::mutex m_lock;
};
