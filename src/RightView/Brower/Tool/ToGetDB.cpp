/*
 * Counts and deletes history, downloads, cookies and saved passwords in the browsers' own files,
 * at paths the caller gives. Deletes go through runDeletes and most counts through count; Firefox
 * passwords come from a JSON file and Safari history from a copy of the database. Some counts need
 * a stored yes for their data type. They only read that answer and never ask, so
 * requestUserAuthorizationIfNeededForDataType has to run before them. Deletes do not look at the
 * answer.
 */
#include "RightView/Brower/Tool/ToGetDB.h"

#include "Platform/OwnFile.h"
#include "Platform/UserDefaults.h"
#include "RightView/Brower/Tool/BrowserDatabase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// logins.json holds one small object per saved login; a file far beyond any real one is not read.
constexpr qint64 maxLoginsFileBytes = 64 * 1024 * 1024;

// Gives one row per visited item, holding its number of visits, so the caller must add up the
// rows. Two items with 3 and 2 visits give rows 3 and 2, a total of 5; an item without visits
// gives no row.
const QString historyCountOfSafari = QStringLiteral(
    "select count(history_visits.history_item) as count_url from history_items,history_visits "
    "where history_visits.history_item==history_items.id group by history_visits.history_item");

} // namespace

ToGetDB::ToGetDB(UserDefaults& defaults, FileOperations& files, Ask ask)
    : m_defaults(defaults), m_files(files), m_ask(std::move(ask))
{
}

// ---- The access question ----

QString ToGetDB::authKeyForDataType(quint64 type)
{
    // Type 1 gives "BrowserPrivacyAuth_1". Answers are stored under this text, so changing it
    // would make earlier ones unfindable and the user would be asked again.
    return QStringLiteral("BrowserPrivacyAuth_") + QString::number(type);
}

bool ToGetDB::hasUserGrantedAccessForDataType(quint64 type) const
{
    // A missing answer and a stored refusal both give false here; the request method below tells
    // them apart.
    const QVariant answer = m_defaults.objectForKey(authKeyForDataType(type));
    return answer.isValid() && answer.toBool();
}

std::optional<AlertRequest> ToGetDB::authorizationAlert(quint64 type, const QString& dataName, const QString& browser)
{
    struct Texts {
        const char* title;
        const char* defaultName;
        QStringList explanation;
    };
    // Indexed by data type: 0 passwords, 1 history, 2 cookies, 3 downloads. The same number is
    // part of the stored key, so reordering the entries would pair old answers with other
    // questions.
    static const Texts texts[] = {
        {"允许访问 %1 保存的密码？", "Login Data",
         {"本软件需要读取「%1」中的密码数据条目数量，用于统计可清理的已保存密码项。",
          "⚠️ 注意：此操作仅读取条目数量，不会上传、传输或泄露您的任何密码内容。",
          "您可以随时在系统偏好设置中撤回此授权。"}},
        {"允许访问 %1 浏览历史？", "History",
         {"本软件需要读取「%1」中的浏览历史记录数量，用于统计可清理的历史记录项数。",
          "⚠️ 注意：此操作仅读取条目数量，不会上传、传输或泄露您的具体浏览内容。"}},
        {"允许访问 %1 Cookies？", "Cookies",
         {"本软件需要读取「%1」中的 Cookie 数量，用于统计可清理的 Cookie 项数。",
          "⚠️ 注意：此操作仅读取条目数量，不会上传、传输或泄露您的登录状态信息。"}},
        {"允许访问 %1 下载历史？", "Downloads",
         {"本软件需要读取「%1」中的下载历史数量，用于统计可清理的下载记录项数。",
          "⚠️ 注意：此操作仅读取条目数量，不会上传、传输或泄露您的下载内容。"}},
    };
    // Keeps the index inside the four entries above; the type is unsigned, so no lower check is
    // needed.
    if (type > 3)
        return std::nullopt;
    const Texts& chosen = texts[type];
    // Literal replacement: a browser or file name holding "%1" is shown as it is.
    const QString shownBrowser = browser.isEmpty() ? QStringLiteral("浏览器") : browser;
    const QString shownName = dataName.isEmpty() ? QString::fromUtf8(chosen.defaultName) : dataName;
    AlertRequest request;
    request.messageText = QString::fromUtf8(chosen.title).replace(QLatin1String("%1"), shownBrowser);
    QStringList parts = chosen.explanation;
    // Only the first paragraph has the placeholder. parts is a separate value, so the static text
    // keeps its "%1" for the next call.
    parts[0].replace(QLatin1String("%1"), shownName);
    request.informativeText = parts.join(QStringLiteral("\n\n"));
    // The allowing button must stay first, because the request method takes answer 0 as consent.
    request.buttons = QStringList{QStringLiteral("允许访问"), QStringLiteral("不允许")};
    request.style = AlertRequest::Style::Warning;
    return request;
}

bool ToGetDB::requestUserAuthorizationIfNeededForDataType(quint64 type, const QString& dataName, const QString& browser)
{
    if (hasUserGrantedAccessForDataType(type))
        return true;
    UserDefaults& defaults = m_defaults;
    // After the check above, a valid value here is normally a refusal; it is returned as it is, so
    // the user is not asked a second time.
    const QVariant remembered = defaults.objectForKey(authKeyForDataType(type));
    if (remembered.isValid())
        return remembered.toBool();
    // An unknown type gets no question, and nothing is stored for it.
    const std::optional<AlertRequest> request = authorizationAlert(type, dataName, browser);
    if (!request)
        return false;
    // Any button but the first counts as a refusal, and so does an empty m_ask. Either result is
    // stored, so the question comes back only after a reset.
    const bool allowed = m_ask && m_ask(*request) == 0;
    defaults.setObject(authKeyForDataType(type), allowed);
    return allowed;
}

void ToGetDB::resetAllPrivacyAuthorization()
{
    UserDefaults& defaults = m_defaults;
    // Covers the same types 0 to 3 that authorizationAlert accepts; a new type has to be added in
    // both places.
    for (quint64 type = 0; type <= 3; ++type)
        defaults.removeObject(authKeyForDataType(type));
}

// ---- The two shapes ----

bool ToGetDB::runDeletes(const QString& path, const QStringList& statements)
{
    // The result is false when the database cannot be opened; otherwise it is what runEach
    // reports.
    const std::unique_ptr<BrowserDatabase> database = BrowserDatabase::openForWriting(m_files, path);
    return database && database->runEach(statements);
}

int ToGetDB::count(const QString& path, const QString& sql, qint64 requiredType)
{
    // A negative requiredType means no answer is needed, and testing the sign first keeps -1 from
    // being cast to a huge unsigned type. The check precedes opening, so without consent the file
    // is not touched.
    if (requiredType >= 0 && !hasUserGrantedAccessForDataType(quint64(requiredType)))
        return 0;
    const std::unique_ptr<BrowserDatabase> database = BrowserDatabase::openForReading(m_files, path);
    // 0 can mean an empty table, a database that did not open or a query without a value; callers
    // cannot tell these apart.
    return database ? database->firstValue(sql).value_or(0) : 0;
}

// ---- Google Chrome ----

bool ToGetDB::toDeleteHistoryWith(const QString& path)
{
    return runDeletes(path, {"delete from visits", "delete from visit_source", "delete from urls"});
}
bool ToGetDB::toDeleteDownloadWith(const QString& path)
{
    return runDeletes(path, {"delete from downloads", "delete from downloads_url_chains"});
}
bool ToGetDB::toDeleteGoogleCookiesWith(const QString& path) { return runDeletes(path, {"delete from cookies"}); }
bool ToGetDB::toDeletePasswordWith(const QString& path) { return runDeletes(path, {"delete from logins"}); }
// Counts visits, not pages: one page visited five times adds 5 here, but 1 in the Opera and QQ
// Browser counts, which use urls.
int ToGetDB::getGoogleHistoryItems(const QString& path) { return count(path, "select count(*) from visits", History); }
// Passes -1, so downloads are counted without a stored answer.
int ToGetDB::getGoogleDownloadItems(const QString& path) { return count(path, "select count(*) from downloads", -1); }
int ToGetDB::getGooglePasswordItems(const QString& path) { return count(path, "select count(*) from logins", Passwords); }
int ToGetDB::getGoogleCookiesItems(const QString& path) { return count(path, "select count(*) from cookies", Cookies); }

// ---- Firefox ----

bool ToGetDB::firefoxDeleteHistoryWith(const QString& path) { return runDeletes(path, {"delete from moz_historyvisits"}); }
bool ToGetDB::firefoxDeleteDownloadWith(const QString& path) { return runDeletes(path, {"delete from moz_annos"}); }
int ToGetDB::getFirefoxHistoryItems(const QString& path)
{
    return count(path, "select count(*) from moz_historyvisits", History);
}
// Reads the same table that firefoxDeleteDownloadWith empties, so the count falls to 0 after a
// successful delete.
int ToGetDB::getFirefoxDownloadItmes(const QString& path) { return count(path, "select count(*) from moz_annos", -1); }

int ToGetDB::getFirefoxPasswordItems(const QString& path)
{
    // This source is a JSON file and bypasses count(), so the consent check is repeated here,
    // before the file is read.
    if (!hasUserGrantedAccessForDataType(Passwords))
        return 0;
    const std::optional<QByteArray> bytes = OwnFile::readOwnFile(path, maxLoginsFileBytes);
    if (!bytes)
        return 0;
    // Malformed JSON gives an empty object, and a missing "logins" an undefined value; both fail
    // the isArray test and count as 0.
    const QJsonValue logins = QJsonDocument::fromJson(*bytes).object().value(QStringLiteral("logins"));
    return logins.isArray() ? int(logins.toArray().size()) : 0;
}

// ---- Opera ----

bool ToGetDB::operaDeleteHistoryWith(const QString& path)
{
    return runDeletes(path, {"delete from urls", "delete from visits"});
}
bool ToGetDB::operaDeleteDownloadWith(const QString& path)
{
    return runDeletes(path, {"delete from downloads", "delete from downloads_url_chains"});
}
// Opera keeps its saved passwords in the "logins" table of its "Login Data", as Chrome does.
bool ToGetDB::operaDeletePasswordWith(const QString& path) { return runDeletes(path, {"delete from logins"}); }
// Counts rows of urls, so each stored address counts once however often it was visited.
int ToGetDB::getOperaHistoryItems(const QString& path) { return count(path, "select count(*) from urls", History); }
int ToGetDB::getOperaDownloadItems(const QString& path) { return count(path, "select count(*) from downloads", -1); }
int ToGetDB::getOperaPasswordItems(const QString& path) { return count(path, "select count(*) from logins", Passwords); }

// ---- Safari ----

bool ToGetDB::safariDeleteHistoryWith(const QString& path)
{
    return runDeletes(path, {"delete from history_items", "delete from history_visits"});
}

int ToGetDB::getSafariBrowsingHistoryItems(const QString& path)
{
    if (!hasUserGrantedAccessForDataType(History))
        return 0;
    // Works on a copy instead of the database at path. A failed copy gives -1, which a caller can
    // tell from the 0 of a missing consent or an empty history.
    const std::unique_ptr<BrowserDatabase> copy = BrowserDatabase::openCopy(m_files, path);
    if (!copy)
        return -1;
    // Adds up the per-item rows of the grouped query; firstValue would give only the first item's
    // visits.
    return int(copy->sumOfFirstColumn(historyCountOfSafari).value_or(0));
}

// ---- QQ Browser ----

bool ToGetDB::qqBrowserDeleteHistoryWith(const QString& path)
{
    return runDeletes(path, {"delete from visits", "delete from visit_source", "delete from urls"});
}
bool ToGetDB::qqBrowserDeleteDownloadWith(const QString& path)
{
    return runDeletes(path, {"delete from downloads", "delete from downloads_url_chains"});
}
bool ToGetDB::qqBrowserDeleteCookiesWith(const QString& path) { return runDeletes(path, {"delete from cookies"}); }
bool ToGetDB::qqBrowserDeletePasswordWith(const QString& path) { return runDeletes(path, {"delete from logins"}); }
// The three QQ Browser counts pass -1, so they do not depend on a stored answer.
int ToGetDB::getQQBrowserHistoryItems(const QString& path) { return count(path, "select count(*) from urls", -1); }
int ToGetDB::getQQBrowserCookiesItems(const QString& path) { return count(path, "select count(*) from cookies", -1); }
int ToGetDB::getQQBrowserDownloadItems(const QString& path) { return count(path, "select count(*) from downloads", -1); }
