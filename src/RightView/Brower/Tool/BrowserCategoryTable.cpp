/*
 * Holds the texts and file names of a browser profile's data categories in one constant table and
 * works out where each category's data lies. The text and path lookups all start from the same
 * search by key and differ in their fallback for an unknown key. For a path, the table's own file
 * name wins, and "Caches" alone goes on to a choice by browser.
 */
#include "RightView/Brower/Tool/BrowserCategoryTable.h"

#include "Platform/PathNames.h"
#include "RightView/Brower/Tool/BrowserTable.h"
#include "RightView/Brower/Tool/MicrosoftEdgeManager.h"

namespace {

struct Category {
    const char* key;
    const char* label;
    const char* icon;
    const char* description;
    const char* fileInProfile; // the data path's name inside the profile; null: the profile itself
};

// Labels and descriptions are UTF-8 and must be read with fromUtf8, while keys are compared as
// Latin-1 and have to stay plain ASCII. "Downloads History" and "Download History" are separate
// keys: the first shares the "History" file with "Browsing History", the second has no file.
const Category categories[] = {
    {"Browsing History", "浏览历史", "icon_history", "浏览历史记录，包括访问过的网站和时间", "History"},
    {"Downloads History", "下载历史", "icon_download", "下载历史，记录下载过的文件", "History"},
    {"Download History", "下载历史", "icon_download", "下载历史，记录下载过的文件", nullptr},
    {"Save Password", "已储存的密码", "icon_password", "保存的密码，用于自动登录网站", "Login Data"},
    {"Cookies", "Cookies", "icon_cookies", "网站Cookie，记录登录状态和偏好设置", "Cookies"},
    {"Caches", "缓存", "icon_caches", "缓存文件，用于加快网页加载速度", nullptr},
    {"Session", "自动填写值", "icon_autofill", "保存的标签页和窗口会话，可恢复之前浏览状态", "Sessions"},
    {"Session Storage", "会话存储", "icon_autofill", "会话存储，关闭浏览器后自动清除", "Session Storage"},
    {"Local Storage", "本地存储", "icon_tabform", "持久存储，网站存储的用户数据，需要手动清理", "Local Storage"},
    {"Form Values", "表单", "icon_tabform", "表单自动填充数据，包括搜索记录和输入历史", nullptr},
};

// The pointer leads into the constant table, so it stays valid and nobody frees it; null means an
// unknown key.
const Category* find(const QString& key)
{
    for (const Category& category : categories) {
        if (key == QLatin1String(category.key))
            return &category;
    }
    return nullptr;
}

} // namespace

QString BrowserCategoryTable::labelForKey(const QString& key)
{
    const Category* category = find(key);
    return category ? QString::fromUtf8(category->label) : key;
}

QString BrowserCategoryTable::getIconWithKey(const QString& key)
{
    const Category* category = find(key);
    return category ? QString::fromUtf8(category->icon) : QString();
}

QString BrowserCategoryTable::getDescriptionWithKey(const QString& key)
{
    const Category* category = find(key);
    return category ? QString::fromUtf8(category->description) : QString();
}

QString BrowserCategoryTable::getDataPathForKey(const QString& key, const QString& profilePath,
                                                const QString& browserKey, const QString& userFolder)
{
    const Category* category = find(key);
    if (!category)
        return profilePath;
    if (category->fileInProfile)
        return PathNames::join(profilePath, QString::fromUtf8(category->fileInProfile));
    if (key != QLatin1String("Caches"))
        return profilePath;

    const QString caches = userFolder + QStringLiteral("/Library/Caches/");
    // The cache tree mirrors the profile's folder name: with home "/Users/me" and a Chrome profile
    // folder named "Profile 1" the result is "/Users/me/Library/Caches/Google/Chrome/Profile
    // 1/Cache".
    const QString profileFolder = PathNames::lastComponent(profilePath);
    if (browserKey == QLatin1String("Google Chrome"))
        return caches + QStringLiteral("Google/Chrome/") + profileFolder + QStringLiteral("/Cache");
    if (browserKey == QLatin1String("Chromium"))
        return caches + QStringLiteral("Chromium/") + profileFolder + QStringLiteral("/Cache");
    // Channel 0 is a valid channel, so the test is for negative, which stands for a key that is no
    // Edge channel.
    const int channel = BrowserTable::edgeChannel(browserKey);
    if (channel >= 0)
        return caches + MicrosoftEdgeManager::folderNameOfChannel(channel) + QLatin1Char('/')
               + profileFolder + QStringLiteral("/Cache");
    if (browserKey == QLatin1String("QQ Browser"))
        return caches + QStringLiteral("QQBrowser2");
    return profilePath;
}
