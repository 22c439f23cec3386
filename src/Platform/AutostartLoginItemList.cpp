/*
 * Treats the ".desktop" files of an autostart folder as a list of login items. snapshot() and
 * removeItem() read a file the same way, through parseEntry() and itemOfEntry(), so an item is
 * matched for removal by the reading that listed it. insertItemLast() goes the other way with
 * execValue(), whose layers parseEntry() undoes. Deleting is left to the remover the caller passes
 * in. A file system watcher exists only while there are observers, and rearmWatcher() moves it as
 * the folder appears or goes.
 */
#include "Platform/AutostartLoginItemList.h"

#include "Platform/DirectoryEnumerator.h"
#include "Platform/OpenFolder.h"
#include "Platform/OwnFile.h"
#include "Platform/PathNames.h"
#include "Platform/PlatformFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A desktop entry is a few lines; anything larger is not one.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

const QLatin1String kSuffix(".desktop");
const QLatin1String kGroup("[Desktop Entry]");
const QLatin1String kOpener("xdg-open");

// The string escapes of a desktop-entry value: \s, \n, \t, \r and \\.
QString unescapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case '\\': out += QLatin1Char('\\'); break;
        // An unknown escape keeps both characters, so the \" or \$ of a quoted "Exec" argument is
        // still there for splitArguments().
        default: out += c; out += next; break;
        }
    }
    return out;
}

// Undone by unescapeValue(). Doubling the backslash keeps a backslash followed by "n" apart from a
// line break, which would otherwise end the value early.
QString escapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        // The reader trims blanks after the "=" before it unescapes, so a leading space must be
        // written as \s; spaces further in can stand as they are.
        case ' ': out += i == 0 ? QLatin1String("\\s") : QLatin1String(" "); break;
        default: out += c; break;
        }
    }
    return out;
}

// text without the ASCII spaces and tabs it begins and ends with: the only blanks around a key, a
// value or a group line that are not part of it (a no-break space, "\v" or "\f" there is).
QString trimmedBlanks(const QString& text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// Splits an unescaped "Exec" value into its arguments; nothing when a quote is left open.
std::optional<QStringList> splitArguments(const QString& exec)
{
    QStringList arguments;
    QString current;
    // Tells an empty argument from none: an opening quote sets it too, so "" gives one empty
    // argument while a run of blanks gives nothing.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            // Within quotes a backslash escapes only these four characters; before any other it
            // stands for itself.
            if (c == QLatin1Char('\\') && i + 1 < exec.size() && QStringLiteral("\"`$\\").contains(exec.at(i + 1)))
                current += exec.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                current += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
        } else {
            // Quotes may open in the middle of an argument: a"b c"d is the single argument "ab
            // cd".
            if (c == QLatin1Char('"'))
                quoted = true;
            else
                current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    return arguments;
}

// The list includes the deprecated codes, which old entries may still carry and which must not
// reach the program.
bool isFieldCode(QChar c) { return QStringLiteral("fFuUdDnNickvm").contains(c); }

// The arguments with their field codes expanded as a login starts them: no file, so every code
// goes (an argument that is only a code goes whole) and "%%" is "%".
QStringList withoutFieldCodes(const QStringList& arguments)
{
    QStringList result;
    for (const QString& argument : arguments) {
        // Skipped here because expanding it would leave an empty argument behind. A code inside a
        // longer one just vanishes: "--file=%f" becomes "--file=", and "100%%" becomes "100%".
        if (argument.size() == 2 && argument.at(0) == QLatin1Char('%') && isFieldCode(argument.at(1)))
            continue;
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            const QChar c = argument.at(i);
            // A "%" at the end or before a letter that is no code falls through and is kept.
            if (c == QLatin1Char('%') && i + 1 < argument.size()) {
                const QChar next = argument.at(i + 1);
                if (next == QLatin1Char('%')) {
                    expanded += c;
                    ++i;
                    continue;
                }
                if (isFieldCode(next)) {
                    ++i;
                    continue;
                }
            }
            expanded += c;
        }
        result.append(expanded);
    }
    return result;
}

bool entryExists(const QString& path)
{
    // lstat() looks at a link itself, so a dangling one counts as existing and insertItemLast()
    // does not pick its name.
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// Makes the folder and every missing folder above it, private to the user as new configuration
// folders are.
bool makeFolders(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    // The climb ends at a folder that exists, or fails at a path that is its own parent.
    const QString parent = QFileInfo(folder).path();
    if (parent == folder || !makeFolders(parent))
        return false;
    // Another process may make the folder between the check and this call; that is accepted as
    // long as it really is a folder.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || (errno == EEXIST && QFileInfo(folder).isDir());
}

// The name an entry of the list may have: a file name of the folder ending in ".desktop".
bool isEntryName(const QString& name)
{
    // removeItem() gets the name from its caller; refusing a slash keeps it an entry of the folder
    // itself.
    return name.endsWith(kSuffix) && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

} // namespace

AutostartLoginItemList::AutostartLoginItemList(QString folder) : m_folder(std::move(folder)) {}

AutostartLoginItemList::~AutostartLoginItemList() = default;

// Worked out on each call and not stored, so a changed environment takes effect at once. An empty
// result means no folder can be named, and the methods that read or write entries then give up.
QString AutostartLoginItemList::folder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is ignored in favour of the home folder, since it would depend on the
    // working directory.
    if (configHome.startsWith(QLatin1Char('/')))
        return PathNames::join(configHome, QStringLiteral("autostart"));
    const QString home = PlatformFolders::homeDirectory();
    return home.isEmpty() ? QString() : PathNames::join(home, QStringLiteral(".config/autostart"));
}

// Gives nothing only when the text has no "[Desktop Entry]" group. With the group but no usable
// "Exec", the entry comes back without arguments, and itemOfEntry() turns that into an empty URL.
std::optional<AutostartLoginItemList::Entry> AutostartLoginItemList::parseEntry(const QByteArray& text)
{
    Entry entry;
    bool sawGroup = false;
    bool inGroup = false;
    bool sawExec = false;
    for (QString line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = trimmedBlanks(line);
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Any other group closes this one, so the "Exec" of an additional action is not taken
            // for the entry's own.
            inGroup = trimmed == kGroup;
            sawGroup = sawGroup || inGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0)
            continue;
        const QString key = trimmedBlanks(line.left(equals));
        const QString value = unescapeValue(trimmedBlanks(line.mid(equals + 1)));
        // The first "Exec" counts, but the last "Hidden".
        if (key == QLatin1String("Exec") && !sawExec) {
            sawExec = true;
            // The order matters: string escapes went first, quotes come next and field codes last,
            // the reverse of execValue(). A value "a\\$b" in quotes becomes "a\$b" and then a$b.
            // An open quote leaves no arguments.
            entry.arguments = withoutFieldCodes(splitArguments(value).value_or(QStringList()));
        } else if (key == QLatin1String("Hidden")) {
            entry.hidden = value == QLatin1String("true");
        }
    }
    if (!sawGroup)
        return std::nullopt;
    return entry;
}

QUrl AutostartLoginItemList::itemOfEntry(const Entry& entry)
{
    if (entry.arguments.isEmpty())
        return QUrl();
    const QString& program = entry.arguments.first();
    QString path;
    // For an entry that goes through the opener, the item is what gets opened and not the opener,
    // whether it is named bare or by a path.
    if (program == kOpener || program.endsWith(QLatin1Char('/') + kOpener)) {
        if (entry.arguments.size() < 2)
            return QUrl();
        const QString& target = entry.arguments.at(1);
        if (target.startsWith(QLatin1Char('/')))
            path = target;
        else if (const QUrl url(target); url.isLocalFile())
            path = url.toLocalFile();
    } else if (program.startsWith(QLatin1Char('/'))) {
        path = program;
    } else if (!program.contains(QLatin1Char('/'))) {
        // A bare name is looked up in this process's PATH. A relative path with a slash in it
        // matches no branch and gives no item.
        path = QStandardPaths::findExecutable(program);
    }
    // A target that no longer exists gives an empty URL; snapshot() still lists such an entry, but
    // removeItem() refuses it.
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QUrl();
    return QUrl::fromLocalFile(path);
}

// Turns arguments into an "Exec" value that parseEntry() reads back unchanged. Each is quoted
// where needed, and the joined line then gets the string escapes on top.
QString AutostartLoginItemList::execValue(const QStringList& arguments)
{
    // The characters that make an argument need quotes; so does a space of any kind at either end,
    // which a reader that trims more than ASCII blanks would otherwise take off.
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    QStringList words;
    for (const QString& argument : arguments) {
        // An empty argument needs quotes as well, or splitting would lose it. front() and back()
        // are reached only when it is not empty.
        const bool quoted = argument.isEmpty() || argument.front().isSpace() || argument.back().isSpace()
            || std::any_of(argument.cbegin(), argument.cend(), [](QChar c) { return reserved.contains(c); });
        QString word;
        for (const QChar c : argument) {
            // These four are all in the reserved set, so an argument holding one is always quoted
            // and the backslash is read as an escape.
            if (quoted && QStringLiteral("\"`$\\").contains(c))
                word += QLatin1Char('\\');
            word += c;
            // Doubled so that it is not read as a field code: /opt/My App/50% is written as
            // "/opt/My App/50%%" in quotes.
            if (c == QLatin1Char('%'))
                word += c;
        }
        words.append(quoted ? QLatin1Char('"') + word + QLatin1Char('"') : word);
    }
    // This doubles the backslashes just added: a$b is "a\$b" after quoting and "a\\$b" in the
    // file.
    return escapeValue(words.join(QLatin1Char(' ')));
}

QString AutostartLoginItemList::entryFileName(const QString& name)
{
    QString safe;
    for (const QChar c : name) {
        // The limit to ASCII comes first because isLetterOrNumber() also accepts letters of other
        // scripts.
        const bool kept = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('.') || c == QLatin1Char('_')
            || c == QLatin1Char('-');
        safe += kept ? c : QLatin1Char('_');
    }
    // A leading dot would make the file hidden. ".My App.app" becomes "My_App.app.desktop", and
    // "..." has nothing left and becomes "item.desktop".
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    if (safe.isEmpty())
        safe = QStringLiteral("item");
    return safe + kSuffix;
}

std::optional<QList<LoginItemList::Item>> AutostartLoginItemList::snapshot()
{
    const QString autostart = folder();
    if (autostart.isEmpty())
        return std::nullopt;
    QList<DirectoryEnumerator::Entry> files = DirectoryEnumerator::contentsOfDirectory(autostart);
    // Sorting by name makes the order of the items independent of how the directory is read.
    std::sort(files.begin(), files.end(),
              [](const DirectoryEnumerator::Entry& a, const DirectoryEnumerator::Entry& b) { return a.name < b.name; });
    QList<Item> items;
    for (const DirectoryEnumerator::Entry& file : files) {
        if (!isEntryName(file.name))
            continue;
        const std::optional<QByteArray> text = OwnFile::readOwnFile(file.path, kMaxEntryBytes);
        const std::optional<Entry> entry = text ? parseEntry(*text) : std::nullopt;
        // Only a hidden entry drops out. A file that gives no text or no entry stays in the list
        // with an empty URL.
        if (entry && entry->hidden)
            continue;
        items.append(Item{file.name, entry ? itemOfEntry(*entry) : QUrl()});
    }
    return items;
}

bool AutostartLoginItemList::removeItem(const Item& item, const EntryRemover& removeEntry)
{
    // An item without a URL cannot be compared with what the file says now, so it is refused
    // before anything is opened.
    if (!isEntryName(item.id) || item.url.isEmpty() || !removeEntry)
        return false;
    const QString autostart = folder();
    OpenFolder open;
    if (autostart.isEmpty() || !m_files.openFolder(QFile::encodeName(autostart), &open, nullptr))
        return false;
    // The file as it is before and after it is read: what was checked is the entry that goes.
    const QByteArray name = QFile::encodeName(item.id);
    ItemStatus before;
    ItemStatus after;
    if (!m_files.entryStatus(open, name, &before, nullptr) || !S_ISREG(before.mode))
        return false;
    const std::optional<QByteArray> text =
        OwnFile::readOwnFile(QFile::decodeName(open.path() + '/' + name), kMaxEntryBytes);
    const std::optional<Entry> entry = text ? parseEntry(*text) : std::nullopt;
    // The file is read afresh: if it has been hidden or rewritten to start something else since
    // the snapshot, it is no longer the item meant and stays.
    if (!entry || entry->hidden || itemOfEntry(*entry) != item.url)
        return false;
    if (!m_files.entryStatus(open, name, &after, nullptr) || !before.identity().isSameEntry(after.identity()))
        return false;
    // The remover gets the identity that was checked, not just the name, so it can tell whether
    // the entry is still the same.
    return removeEntry(open, name, before.identity());
}

bool AutostartLoginItemList::insertItemLast(const QUrl& url)
{
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    const QString autostart = folder();
    // The path is tested before makeFolders() runs, so a refused URL leaves no new folders behind.
    if (!path.startsWith(QLatin1Char('/')) || autostart.isEmpty() || !makeFolders(autostart))
        return false;
    const QString name = PathNames::lastComponent(path);
    const QString fileName = entryFileName(name);
    QString entryPath = PathNames::join(autostart, fileName);
    // A taken name gets a number before the suffix: after "Foo.app.desktop" comes
    // "Foo.app-2.desktop", then "Foo.app-3.desktop".
    for (int n = 2; entryExists(entryPath); ++n)
        entryPath = PathNames::join(autostart, fileName.chopped(kSuffix.size()) + QLatin1Char('-') + QString::number(n)
                                                   + kSuffix);
    const QFileInfo item(path);
    // A program is started directly, anything else through the opener. isFile() is needed because
    // folders usually count as executable too. itemOfEntry() leads both forms back to the path.
    const QStringList arguments =
        item.isFile() && item.isExecutable() ? QStringList{path} : QStringList{QString(kOpener), path};
    const QString text = kGroup + QStringLiteral("\nType=Application\nName=") + escapeValue(name)
        + QStringLiteral("\nExec=") + execValue(arguments) + QLatin1Char('\n');
    const bool written = OwnFile::writeOwnFile(entryPath, text.toUtf8());
    // makeFolders() may just have created the folder while the watcher still sits on one above it.
    // This holds even when the write failed, so the result is not tested first.
    if (m_watcher)
        rearmWatcher();
    return written;
}

int AutostartLoginItemList::addObserver(std::function<void()> observer)
{
    const int token = m_nextToken++;
    m_observers.emplace(token, std::move(observer));
    if (!m_watcher) {
        m_watcher = std::make_unique<QFileSystemWatcher>();
        QFileSystemWatcher* watcher = m_watcher.get();
        // Having the watcher as context ends the connection together with it.
        QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, [this, watcher] {
            // A watcher let go of may still report what it saw before it goes.
            if (m_watcher.get() != watcher)
                return;
            // Rearming has to come before notifying: an observer may remove the last observer,
            // which lets go of m_watcher, and rearmWatcher() would then use a null pointer.
            rearmWatcher();
            notifyObservers();
        });
        rearmWatcher();
    }
    return token;
}

void AutostartLoginItemList::removeObserver(int token)
{
    // An unknown token erases nothing.
    m_observers.erase(token);
    // The watcher may be the one calling the observer that asks this, so it goes once it returned.
    if (m_observers.empty() && m_watcher) {
        QFileSystemWatcher* watcher = m_watcher.release();
        // What it still reports before it goes reaches no one: this list may be gone by then.
        watcher->disconnect();
        watcher->deleteLater();
    }
}

void AutostartLoginItemList::rearmWatcher()
{
    // The folder itself, or while it does not exist the nearest folder above it, to see it appear.
    QString path = folder();
    // With "~/.config/autostart" missing and "~/.config" there, the latter is watched. When the
    // folder is then made, that change calls this again and the watch moves down to it; a deleted
    // folder moves it up the same way.
    while (!path.isEmpty() && !QFileInfo(path).isDir()) {
        const QString parent = QFileInfo(path).path();
        path = parent == path ? QString() : parent;
    }
    const QStringList watched = m_watcher->directories();
    // Watching the same folder again would be heard as another change.
    if (watched == QStringList(path))
        return;
    if (!watched.isEmpty())
        m_watcher->removePaths(watched);
    if (!path.isEmpty())
        m_watcher->addPath(path);
}

void AutostartLoginItemList::notifyObservers()
{
    // The calls go through copies because an observer may add or remove observers, which would
    // disturb a loop over m_observers itself. One removed during a round is therefore still called
    // in that round.
    std::vector<std::function<void()>> observers;
    for (const auto& [token, observer] : m_observers)
        observers.push_back(observer);
    for (const std::function<void()>& observer : observers)
        observer();
}
