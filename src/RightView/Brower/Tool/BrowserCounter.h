#pragma once

#include "RightView/Brower/Tool/BrowerObj.h"

#include <QString>
#include <QStringList>

struct BrowserCleanerServices;

// The count and size of each category, chosen by the category's browser key: item counts from the
// browsers' databases (each kind asked for first, ToGetDB's question) and size texts of the data
// paths. Runs on the scan's worker.
class BrowserCounter
{
public:
    static const QString refusedText;      // "未授权": the user did not allow the count
    static const QString closeBrowserText; // "请关闭浏览器": the count failed

    explicit BrowserCounter(const BrowserCleanerServices& services);

    // Gives the category its size text and kind. A count the user does not allow shows
    // refusedText and leaves the category unchecked, so that no clean takes what was never shown.
    void sizeCategory(BrowerObj& category);

    // "%d项".
    static QString itemCount(qint64 count);
    // Bytes of what is at path, links never followed: 0 when nothing is there, a file's (or a
    // link's) own size, a folder's total over everything in it that is not a folder; a link to a
    // folder adds nothing.
    qint64 fileSizeWithPath(const QString& path) const;
    // The names of the folder's items (one level, in listing order); none for a missing, empty or
    // blank path or a folder that cannot be listed.
    static QStringList getAllFileWithPath(const QString& folder);

private:
    void chromeFamily(BrowerObj& category);
    void firefox(BrowerObj& category);
    void opera(BrowerObj& category);
    void safari(BrowerObj& category);
    // Asks for the kind of data; a refusal marks the category. Answers whether counting may go on.
    bool allowed(BrowerObj& category, quint64 type, const QString& fileName, const QString& browser);
    void showSizeOf(BrowerObj& category, const QString& path);
    static void showCount(BrowerObj& category, qint64 count);
    static void showBytes(BrowerObj& category, qint64 bytes);

    const BrowserCleanerServices& m_services;
};
