#pragma once

// What the browser cleaner's tests share: a user's folder (a fixture home) with its defaults, a
// guarded deleter over it, a canned list of running applications, scripted questions, and
// databases with the browsers' own table layouts.

#include "Platform/PlatformFolders.h"
#include "Platform/UserDefaults.h"
#include "RightView/Brower/Tool/BrowserCleanerServices.h"
#include "RightView/Brower/Tool/ToGetDB.h"
#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/FakeRunningApplications.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace BrowserFixtures {

// The tables a Chromium-family profile's History holds, as the browsers make them (trimmed to the
// columns the rows below fill).
inline const char* chromeHistory = R"(
CREATE TABLE urls (id INTEGER PRIMARY KEY AUTOINCREMENT, url LONGVARCHAR, title LONGVARCHAR, visit_count INTEGER DEFAULT 0 NOT NULL, typed_count INTEGER DEFAULT 0 NOT NULL, last_visit_time INTEGER NOT NULL, hidden INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visits (id INTEGER PRIMARY KEY, url INTEGER NOT NULL, visit_time INTEGER NOT NULL, from_visit INTEGER, transition INTEGER DEFAULT 0 NOT NULL, segment_id INTEGER, visit_duration INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE visit_source (id INTEGER PRIMARY KEY, source INTEGER NOT NULL);
CREATE TABLE downloads (id INTEGER PRIMARY KEY, guid VARCHAR NOT NULL, current_path LONGVARCHAR NOT NULL, target_path LONGVARCHAR NOT NULL, start_time INTEGER NOT NULL, received_bytes INTEGER NOT NULL, total_bytes INTEGER NOT NULL, state INTEGER NOT NULL);
CREATE TABLE downloads_url_chains (id INTEGER NOT NULL, chain_index INTEGER NOT NULL, url LONGVARCHAR NOT NULL, PRIMARY KEY (id, chain_index));
CREATE TABLE keyword_search_terms (keyword_id INTEGER NOT NULL, url_id INTEGER NOT NULL, term LONGVARCHAR NOT NULL, normalized_term LONGVARCHAR NOT NULL);
INSERT INTO urls (url, title, visit_count, last_visit_time) VALUES ('https://a.example/', 'A', 2, 1), ('https://b.example/', 'B', 1, 2), ('https://c.example/', 'C', 1, 3);
INSERT INTO visits (url, visit_time) VALUES (1, 1), (1, 2), (2, 3), (3, 4);
INSERT INTO visit_source (id, source) VALUES (1, 0), (2, 0);
INSERT INTO downloads (guid, current_path, target_path, start_time, received_bytes, total_bytes, state) VALUES ('g1', '/d/1', '/d/1', 1, 1, 1, 1), ('g2', '/d/2', '/d/2', 2, 1, 1, 1);
INSERT INTO downloads_url_chains (id, chain_index, url) VALUES (1, 0, 'https://a.example/1'), (2, 0, 'https://a.example/2');
INSERT INTO keyword_search_terms VALUES (2, 2, 'term', 'term');
)";

inline const char* chromeCookies = R"(
CREATE TABLE cookies (creation_utc INTEGER NOT NULL, host_key TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL, path TEXT NOT NULL, expires_utc INTEGER NOT NULL, is_secure INTEGER NOT NULL, is_httponly INTEGER NOT NULL, last_access_utc INTEGER NOT NULL, encrypted_value BLOB DEFAULT '');
INSERT INTO cookies VALUES (1, '.a.example', 's', 'v', '/', 9, 1, 1, 1, x''), (2, '.b.example', 't', 'w', '/', 9, 1, 0, 1, x''), (3, '.c.example', 'u', 'x', '/', 9, 0, 0, 1, x'');
)";

inline const char* chromeLogins = R"(
CREATE TABLE logins (origin_url VARCHAR NOT NULL, action_url VARCHAR, username_element VARCHAR, username_value VARCHAR, password_element VARCHAR, password_value BLOB, signon_realm VARCHAR NOT NULL, date_created INTEGER NOT NULL, blacklisted_by_user INTEGER NOT NULL DEFAULT 0);
INSERT INTO logins VALUES ('https://a.example/login', '', 'u', 'alice', 'p', x'00', 'https://a.example/', 1, 0), ('https://b.example/login', '', 'u', 'alice', 'p', x'00', 'https://b.example/', 2, 0);
)";

// Firefox's places.sqlite, in write-ahead-log mode as Firefox keeps it.
inline const char* firefoxPlaces = R"(
PRAGMA journal_mode=WAL;
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR, visit_count INTEGER DEFAULT 0, hidden INTEGER DEFAULT 0 NOT NULL, typed INTEGER DEFAULT 0 NOT NULL, frecency INTEGER DEFAULT -1 NOT NULL, last_visit_date INTEGER, guid TEXT, foreign_count INTEGER DEFAULT 0 NOT NULL, url_hash INTEGER DEFAULT 0 NOT NULL);
CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER, visit_type INTEGER, session INTEGER, source INTEGER DEFAULT 0 NOT NULL, triggeringPlaceId INTEGER);
CREATE TABLE moz_annos (id INTEGER PRIMARY KEY, place_id INTEGER NOT NULL, anno_attribute_id INTEGER, content LONGVARCHAR, flags INTEGER DEFAULT 0, expiration INTEGER DEFAULT 0, type INTEGER DEFAULT 0, dateAdded INTEGER DEFAULT 0, lastModified INTEGER DEFAULT 0);
CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT UNIQUE, place_id INTEGER, post_data TEXT);
INSERT INTO moz_places (id, url, title) VALUES (1, 'https://a.example/', 'A'), (2, 'https://b.example/', 'B');
INSERT INTO moz_historyvisits (place_id, visit_date, visit_type) VALUES (1, 1, 1), (1, 2, 1), (2, 3, 1);
INSERT INTO moz_annos (place_id, anno_attribute_id, content) VALUES (2, 1, 'file:///Users/alice/Downloads/b.zip');
INSERT INTO moz_keywords (keyword, place_id) VALUES ('w', 1);
)";

inline const char* firefoxLogins = R"({"nextId":3,"logins":[{"id":1,"hostname":"https://a.example"},{"id":2,"hostname":"https://b.example"}],"version":3})";

inline const char* safariHistory = R"(
CREATE TABLE history_items (id INTEGER PRIMARY KEY AUTOINCREMENT, url TEXT NOT NULL UNIQUE, domain_expansion TEXT NULL, visit_count INTEGER NOT NULL, daily_visit_counts BLOB NOT NULL, weekly_visit_counts BLOB NULL, autocomplete_triggers BLOB NULL, should_recompute_derived_visit_counts INTEGER NOT NULL, visit_count_score INTEGER NOT NULL);
CREATE TABLE history_visits (id INTEGER PRIMARY KEY AUTOINCREMENT, history_item INTEGER NOT NULL REFERENCES history_items(id) ON DELETE CASCADE, visit_time REAL NOT NULL, title TEXT NULL, load_successful BOOLEAN NOT NULL DEFAULT 1, http_non_get BOOLEAN NOT NULL DEFAULT 0, synthesized BOOLEAN NOT NULL DEFAULT 0, redirect_source INTEGER NULL UNIQUE, redirect_destination INTEGER NULL UNIQUE, origin INTEGER NOT NULL DEFAULT 0, generation INTEGER NOT NULL DEFAULT 0, attributes INTEGER NOT NULL DEFAULT 0, score INTEGER NOT NULL DEFAULT 0);
INSERT INTO history_items (url, visit_count, daily_visit_counts, should_recompute_derived_visit_counts, visit_count_score) VALUES ('https://a.example/', 2, x'', 0, 1), ('https://b.example/', 1, x'', 0, 1);
INSERT INTO history_visits (history_item, visit_time) VALUES (1, 1.0), (1, 2.0), (2, 3.0), (9, 4.0);
)";

// Makes a database at path by running sql; the folders on the way are made too.
inline void makeDatabase(const QString& path, const char* sql)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK) << path.toStdString();
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// The rows of a table now, read with a connection of the test's own; -1 when it cannot be read.
inline int rows(const QString& path, const QString& table)
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        const QByteArray sql = ("select count(*) from " + table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

// The names in a folder, sorted.
inline QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace BrowserFixtures

// A user's folder with its defaults and a deleter over it; every kind of browser data allowed
// unless a test says otherwise; questions answered as scripted.
struct BrowserHarness {
    DeleterHarness deleter;
    std::unique_ptr<GetAuthorization> door = deleter.makeDeleter();
    FakeRunningApplications running;
    RunningApplications* runningList = &running; // what the services list as running
    FakeAlertPresenter alerts;
    QString historyTemp = QStringLiteral(POMVEX_SOURCE_DIR "/src/Resources/HistoryTemp.plist");
    int fullDiskAccessAnswer = 0;
    int fullDiskAccessPrompts = 0;
    bool writable = true;
    // Every signal the clean sent, by process id, in order; each is sent on through the handle, as
    // the program sends it.
    QList<QPair<qint64, int>> signalsSent;

    // allowEverything: every kind of browser data allowed beforehand; answers: the questions'.
    // The access question as the program asks it, answered by alerts.
    ToGetDB::Ask ask()
    {
        return [this](const AlertRequest& request) { return runAlert(&alerts, request); };
    }

    explicit BrowserHarness(bool allowEverything = true, QList<int> answers = {}) : alerts(std::move(answers))
    {
        if (allowEverything) {
            for (quint64 type = 0; type <= 3; ++type)
                deleter.defaults.setObject(ToGetDB::authKeyForDataType(type), true);
        }
    }

    // The applications this user really runs, as the platform lists them, in place of the canned
    // list.
    void listTheSystemsApplications()
    {
        runningList = &systemRunning();
    }

    const TempHome& home() const { return deleter.home; }
    QString file(const QString& relative) const { return deleter.home.file(relative); }

    BrowserCleanerServices services()
    {
        BrowserCleanerServices services;
        services.applicationPaths = {file("Applications")};
        services.userFolder = home().path();
        services.loginName = QStringLiteral("alice");
        services.historyTempPath = historyTemp;
        services.database = std::make_shared<ToGetDB>(deleter.defaults, deleter.files, ask());
        services.files = &deleter.files;
        services.door = door.get();
        services.running = runningList;
        services.sendSignal = [this](const ProcessHandle& process, int signal) {
            signalsSent.append({process.pid(), signal});
            return ProcessHandle::sendThroughHandle(process, signal);
        };
        services.isWritable = [this](const QString&) { return writable; };
        services.askFullDiskAccess = [this] {
            ++fullDiskAccessPrompts;
            return fullDiskAccessAnswer;
        };
        services.activateApp = [] {};
        services.runMainLoop = [](int ms) { QThread::msleep(ulong(ms)); };
        return services;
    }
};
