#pragma once

#include "Platform/AlertPresenter.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

class FileOperations;
class UserDefaults;

// The browser cleaner's database work: item counts and deletes in the browsers' SQLite databases
// (through BrowserDatabase, one connection per operation), and the question whether the program may
// read a kind of browser data, whose answer is kept in the user defaults for good.
//
// Kinds of data, as numbers: 0 saved passwords, 1 browsing history, 2 cookies, 3 download history.
class ToGetDB
{
public:
    enum DataType : quint64 { Passwords = 0, History = 1, Cookies = 2, Downloads = 3 };

    // Shows the access question and answers the chosen button's index (0: allow), or -1; the
    // program's runs it on the main thread while the caller waits.
    using Ask = std::function<int(const AlertRequest& request)>;

    // The database work over files (whether a database file is there), with the access answers
    // kept in defaults and the question asked through ask (none: every question answers no);
    // defaults and files are not owned and must outlive it.
    ToGetDB(UserDefaults& defaults, FileOperations& files, Ask ask);

    // ---- The access question (any thread) ----
    // "BrowserPrivacyAuth_" + the type.
    static QString authKeyForDataType(quint64 type);
    // Whether the remembered answer for the type is yes.
    bool hasUserGrantedAccessForDataType(quint64 type) const;
    // Yes when the program may read that kind of data. A remembered answer is given at once;
    // otherwise the question is shown on the main thread (the caller waits for it) and its answer
    // remembered. A type above 3 answers no without asking or remembering anything.
    bool requestUserAuthorizationIfNeededForDataType(quint64 type, const QString& dataName, const QString& browser);
    // The question for a type; nothing for a type above 3. An empty browser name reads "浏览器", an
    // empty data name the type's own file name.
    static std::optional<AlertRequest> authorizationAlert(quint64 type, const QString& dataName, const QString& browser);
    // Forgets the answers of types 0 to 3.
    void resetAllPrivacyAuthorization();

    // ---- Google Chrome ----
    bool toDeleteHistoryWith(const QString& path);
    bool toDeleteDownloadWith(const QString& path);
    bool toDeleteGoogleCookiesWith(const QString& path);
    bool toDeletePasswordWith(const QString& path);
    int getGoogleHistoryItems(const QString& path);
    int getGoogleDownloadItems(const QString& path);
    int getGooglePasswordItems(const QString& path);
    int getGoogleCookiesItems(const QString& path);

    // ---- Firefox ----
    bool firefoxDeleteHistoryWith(const QString& path);
    bool firefoxDeleteDownloadWith(const QString& path);
    int getFirefoxHistoryItems(const QString& path);
    int getFirefoxDownloadItmes(const QString& path);
    // The saved logins: the entries of "logins" in the profile's logins.json (path). They are
    // cleared by removing logins.json and its backup, which the clean does itself.
    int getFirefoxPasswordItems(const QString& path);

    // ---- Opera ----
    bool operaDeleteHistoryWith(const QString& path);
    bool operaDeleteDownloadWith(const QString& path);
    bool operaDeletePasswordWith(const QString& path);
    int getOperaHistoryItems(const QString& path);
    int getOperaDownloadItems(const QString& path);
    int getOperaPasswordItems(const QString& path);

    // ---- Safari ----
    bool safariDeleteHistoryWith(const QString& path);
    // The visits that belong to an existing history item, counted on a copy of the database; -1
    // when there is no database or it cannot be copied or opened.
    int getSafariBrowsingHistoryItems(const QString& path);

    // ---- QQ Browser, and Edge and Chromium, which use its statements ----
    bool qqBrowserDeleteHistoryWith(const QString& path);
    bool qqBrowserDeleteDownloadWith(const QString& path);
    bool qqBrowserDeleteCookiesWith(const QString& path);
    bool qqBrowserDeletePasswordWith(const QString& path);
    int getQQBrowserHistoryItems(const QString& path);
    int getQQBrowserCookiesItems(const QString& path);
    int getQQBrowserDownloadItems(const QString& path);
    bool edgeDeleteHistoryWith(const QString& path) { return qqBrowserDeleteHistoryWith(path); }
    bool edgeDeleteCookiesWith(const QString& path) { return qqBrowserDeleteCookiesWith(path); }
    bool edgeDeleteDownloadWith(const QString& path) { return qqBrowserDeleteDownloadWith(path); }
    bool edgeDeletePasswordWith(const QString& path) { return qqBrowserDeletePasswordWith(path); }
    int getEdgeHistoryItems(const QString& path) { return getQQBrowserHistoryItems(path); }
    int getEdgeCookiesItems(const QString& path) { return getQQBrowserCookiesItems(path); }
    int getEdgeDownloadItems(const QString& path) { return getQQBrowserDownloadItems(path); }
    bool chromiumDeleteHistoryWith(const QString& path) { return qqBrowserDeleteHistoryWith(path); }
    bool chromiumDeleteCookiesWith(const QString& path) { return qqBrowserDeleteCookiesWith(path); }
    bool chromiumDeleteDownloadWith(const QString& path) { return qqBrowserDeleteDownloadWith(path); }
    bool chromiumDeletePasswordWith(const QString& path) { return qqBrowserDeletePasswordWith(path); }
    int getChromiumHistoryItems(const QString& path) { return getQQBrowserHistoryItems(path); }
    int getChromiumCookiesItems(const QString& path) { return getQQBrowserCookiesItems(path); }
    int getChromiumDownloadItems(const QString& path) { return getQQBrowserDownloadItems(path); }

    // The two shapes of every operation above. A delete opens the database read-write in place and
    // runs the statements in order; nothing is reported beyond whether every one ran. A count
    // answers 0 unless the remembered answer for requiredType is yes (-1: none needed), and
    // otherwise the first column of the statement's first row (0 when the database cannot be read,
    // the table is missing or there is no row).
    bool runDeletes(const QString& path, const QStringList& statements);
    int count(const QString& path, const QString& sql, qint64 requiredType);

private:
    UserDefaults& m_defaults;
    FileOperations& m_files;
    Ask m_ask;
};
