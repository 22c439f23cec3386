#pragma once

#include "RightView/Brower/Tool/BrowserListedItem.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <utility>

class BrowerObj;
// The page's list owns its entries and each entry its categories; parObj only leads back up.
using BrowerObjPtr = std::shared_ptr<BrowerObj>;
using BrowerObjList = QList<BrowerObjPtr>;

// One record of the browser cleaner's two-level tree: an entry (a browser profile, or a browser
// without profiles) holding its data categories ("Browsing History", "Cookies", ...).
//
// The records carry no image: an entry names the application bundle whose icon the list shows, a
// category the name of its image. A scan builds the tree on its worker and hands it over whole;
// from then on it belongs to the main thread.
class BrowerObj
{
public:
    // How a category's size text came about.
    enum class SizeKind {
        None,     // nothing counted or sized: the text is ""
        Count,    // an item count ("%d项")
        Size,     // a size text of the data path
        Refused,  // the user did not allow the count: "未授权", and the category starts unchecked
        Failed,   // the count failed: "请关闭浏览器"
    };

    BrowerObj* parObj = nullptr; // the owning entry of a category; null for an entry
    QString name;                // entry: its display name; category: its key
    BrowerObjList chrArr;        // an entry's categories
    QString size;                // a category's size text
    QString urlStr;              // a category's data path
    QString profilePath;         // an entry's profile folder ("" for Safari and Opera)
    QString profileName;         // an entry's profile name
    QString itemDescription;     // a category's description
    QString iconName;            // a category's image name ("" for none)
    QString applicationPath;     // an entry's application bundle (the list shows its icon)
    qint32 isSelect = 0;         // 0 unchecked, 1 checked, 2 partly checked (entries only)
    qint64 browserType = 0;

    // The browser key ("Google Chrome", "Firefox", ...) the counts and the clean are chosen by;
    // set on entries and categories alike. The display name is never used for that: it holds the
    // profile's own name, which anyone can set.
    QString browserKey;
    QString browserName;      // entry: the browser name its name begins with (the application's full name)
    QString bundleIdentifier; // entry: the application's identifier ("" when it declares none)
    SizeKind sizeKind = SizeKind::None;
    // Entry: its profile folder as the scan saw it; category: its data path as the scan saw it.
    BrowserListedItem listed;
    // Category: items the scan found that make up the category (Firefox's cache folders).
    QList<BrowserListedItem> listedItems;

    // A category of entry, with its key.
    static BrowerObjPtr makeCategory(BrowerObj* entry, const QString& key);

    bool isEntry() const { return parObj == nullptr; }

    // How the list shows an entry's name: every ".app" taken out, then split at the first " - "
    // into a title and a subtitle, each trimmed; without " - " the whole name is the title.
    static std::pair<QString, QString> titleAndSubtitle(const QString& name);

    // The check-box click: a record in state 1 goes to 0, one in 0 or 2 to 1. A category's entry
    // then takes the state of its categories (recomputeState); an entry gives its new state to all
    // its categories.
    static void clickCheckBox(BrowerObj& record);
    // An entry's state from its categories: 1 when every one is checked, 0 when none is, 2 otherwise.
    static void recomputeState(BrowerObj& entry);
};
