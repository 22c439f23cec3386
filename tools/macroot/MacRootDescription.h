#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// One line of a root description: a keyword, its subject and its options.
struct MacRootItem {
    QString keyword;                // "home", "app", "file", ...
    QString subject;                // an absolute path inside the root ("~" expanded), or a name
    QString linkTarget;             // "link": what the link points to, as written
    QMap<QString, QString> options; // key=value words, in key order
    QStringList flags;              // bare words such as "sparse"
    QVariantMap values;             // "plist": the property list's entries
    int line = 0;
};

// A user of the root: a home folder under /Users and an entry in the root's password database.
struct MacRootUser {
    QString name;
    uint uid = 0;
    uint gid = 20; // "staff", every Mac user's primary group
    bool admin = false;
};

// The short text a Mac-shaped root is built from. One item per line:
//
//   # comment
//   systemversion 10.15.7 build=19H2026
//   home demo uid=501 admin
//   volume Backup
//   app "/Applications/Lumen Notes.app" id=com.lumenworks.notes version=3.2 size=6M
//   file ~/Library/Caches/com.lumenworks.notes/Cache.db size=4M
//   file ~/Library/Logs/notes.log text="started\nstopped\n"
//   dir "~/Library/Saved Application State/com.lumenworks.notes.savedState"
//   link ~/Library/LaunchAgents/helper.plist -> /Library/LaunchAgents/helper.plist
//   plist ~/Library/Preferences/com.lumenworks.notes.plist format=binary Theme=dark Launches:int=3
//   sqlite ~/Library/Safari/History.db from=safari-history.sql
//   tool /usr/sbin/diskutil from=../tests/standins/diskutil
//
// The keywords and what they take ([optional]):
//   systemversion VERSION [build=B]      System/Library/CoreServices/SystemVersion.plist
//   home NAME uid=N [gid=N] [admin]      /Users/NAME with a Mac user's folders, the user's folders
//                                        under /private/var/folders, a password-database entry
//                                        (gid 20 "staff" by default; admin: in group 80 "admin")
//   volume NAME                          /Volumes/NAME with .Trashes/<uid> for every user
//   app PATH id=ID [name= version= exec= size=]   a bundle with Contents/Info.plist, PkgInfo and
//                                        an executable of size bytes (.app: APPL, else BNDL)
//   file PATH [size=N [sparse] [seed=S] | text=T] size bytes made from seed (the path when not
//                                        given; equal seeds give equal bytes), or a hole
//                                        (sparse), or the text
//   dir PATH                             a folder
//   link PATH -> TARGET                  a symbolic link, TARGET as written
//   plist PATH [format=xml|binary] KEY=VALUE...   KEY:bool=, KEY:int=, KEY:real=,
//                                        KEY:date= (ISO 8601), KEY:array=a,b,c for other types
//   sqlite PATH from=FILE                a database made by running the SQL in FILE
//   tool PATH from=FILE                  a stand-in for the system's program PATH (under /usr)
// app, file, dir, plist and sqlite also take mode= (octal) and owner= (root, a user's name, or
// uid[:gid]); link takes owner=. Items belong by default to the user whose home, volume trash or
// /private/var/folders folder holds them, else to root; folders made on the way belong to the
// item's owner. Sizes are bytes or K, M, G, T (powers of 1024).
//
// Words are separated by blanks; double quotes group a word with blanks in it ("\"", "\\" and
// "\n" are the escapes inside quotes). "~/" is the first declared home, "~name/" a named one;
// "$DARWIN_USER_TEMP_DIR/" and "$DARWIN_USER_CACHE_DIR/" are the first home's T and C folders under
// /private/var/folders; /var, /tmp and /etc mean /private/var, /private/tmp and /private/etc, as on a
// Mac. Relative "from=" files are found beside the description.
class MacRootDescription
{
public:
    // Parses the text; on a mistake answers nothing and sets *error to "line N: what is wrong".
    static std::optional<MacRootDescription> parse(const QByteArray& text, const QString& baseDirectory,
                                                   QString* error);
    static std::optional<MacRootDescription> readFile(const QString& path, QString* error);

    const QList<MacRootUser>& users() const { return m_users; }
    const MacRootUser* user(const QString& name) const;
    // Every item but the "home" lines, in the order written.
    const QList<MacRootItem>& items() const { return m_items; }
    const QByteArray& text() const { return m_text; }
    const QString& baseDirectory() const { return m_baseDirectory; }

    // "4M", "512K", "2G" or a plain count of bytes.
    static std::optional<qint64> parseSize(const QString& text);

    // The user's own folder under /private/var/folders, "/private/var/folders/<xx>/<name>", named
    // after the user as a Mac names it after the user's identity. It holds T (temporary files) and
    // C (caches).
    static QString userFolder(const QString& userName);

private:
    QList<MacRootUser> m_users;
    QList<MacRootItem> m_items;
    QByteArray m_text;
    QString m_baseDirectory;
};
