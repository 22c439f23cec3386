#pragma once

#include "Platform/FileOperations.h"
#include "Platform/LoginItemList.h"

#include <QByteArray>
#include <QStringList>
#include <map>
#include <memory>

class QFileSystemWatcher;

// The login items as the desktop keeps them: one desktop entry ("<name>.desktop") per item in the
// user's autostart folder, "$XDG_CONFIG_HOME/autostart", else "<home>/.config/autostart".
//
// - An entry's item is the program its "Exec" line starts, or, for "xdg-open <path>", that path;
//   a program named without a folder is looked up in $PATH. The entry resolves when that item
//   exists. An entry marked "Hidden=true" is switched off and is not in the list.
// - The list has no order of its own on disk: entries come in the order of their file names.
// - An entry is read only as a regular file of bounded size; a link there is left out.
// - Adding writes a new entry (never over an existing one) that starts an executable file itself
//   and opens anything else with "xdg-open". Removing hands the entry's file, in the folder opened
//   without following a link, to the remover it is given, only while the file still opens the item
//   it was listed with, and with the identity the file had when it was read.
// - The change observer watches the folder (or, while it does not exist, the folder above it).
class AutostartLoginItemList : public LoginItemList
{
public:
    // folder: the autostart folder; empty to work it out from the environment at each call.
    explicit AutostartLoginItemList(QString folder = QString());
    ~AutostartLoginItemList() override;

    std::optional<QList<Item>> snapshot() override;
    bool removeItem(const Item& item, const EntryRemover& removeEntry) override;
    bool insertItemLast(const QUrl& url) override;
    int addObserver(std::function<void()> observer) override;
    void removeObserver(int token) override;

    QString folder() const;

    // What an entry's file says, by the desktop-entry rules: its "Exec" arguments (field codes
    // dropped, "%%" made "%") and whether it is hidden. Only ASCII spaces and tabs around a key or
    // a value are not part of it. Nothing without a "[Desktop Entry]" group.
    struct Entry {
        QStringList arguments;
        bool hidden = false;
    };
    static std::optional<Entry> parseEntry(const QByteArray& text);
    // The entry's item: nothing when it names none or what it names does not exist.
    static QUrl itemOfEntry(const Entry& entry);
    // The "Exec" value that starts these arguments as written in the file: an argument quoted when
    // it holds a character the desktop-entry rules reserve or begins or ends with a space of any
    // kind (a no-break space, "\v", U+3000 ...), "%" doubled, the value's escapes. It reads back as
    // the same arguments.
    static QString execValue(const QStringList& arguments);
    // The file name of a new entry for an item named name: the name with every character other
    // than ASCII letters, digits, ".", "_" and "-" made "_", leading dots dropped, plus ".desktop".
    static QString entryFileName(const QString& name);

private:
    void rearmWatcher();
    void notifyObservers();

    QString m_folder;
    LinuxFileOperations m_files; // opens the folder and looks at an entry, never following a link
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    std::map<int, std::function<void()>> m_observers;
    int m_nextToken = 1;
};
