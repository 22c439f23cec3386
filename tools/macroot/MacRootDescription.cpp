/*
 * Turns the text of a root description into checked users and items, or into one error message
 * naming the line at fault. Text is first cut into words line by line; the home lines are then
 * read, because paths and owners on the other lines refer to them; those other lines are checked
 * against a table of keywords; last, paths on volumes are matched with the volume lines. The order
 * matters, since each pass relies on what the earlier ones collected. The first mistake ends the
 * work, so a caller gets either a whole description or none.
 */
#include "MacRootDescription.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace {

// What each keyword takes. Options outside "allowed" are mistakes, except for "plist", whose other
// options are the property list's entries.
struct KeywordRule {
    QString keyword;
    // True when the word after the keyword is a path to pass through rootPath; otherwise that word
    // is kept as written.
    bool pathSubject;
    // Options that must be present with a non-empty value: a bare "from=" is refused just like a
    // missing one.
    QStringList required;
    QStringList allowed;
    // Words accepted without "=", such as "sparse". A flag written with a value is not looked up
    // here.
    QStringList flags;
};

const QList<KeywordRule>& keywordRules()
{
    // Built once and kept until the program ends, so the pointers ruleFor hands out stay valid.
    static const QList<KeywordRule> rules{
        {"systemversion", false, {}, {"build"}, {}},
        {"home", false, {"uid"}, {"gid"}, {"admin"}},
        {"volume", false, {}, {}, {}},
        {"app", true, {"id"}, {"name", "version", "exec", "size", "mode", "owner"}, {}},
        {"file", true, {}, {"size", "seed", "text", "mode", "owner"}, {"sparse"}},
        {"dir", true, {}, {"mode", "owner"}, {}},
        {"link", true, {}, {"owner"}, {}},
        {"plist", true, {}, {"format", "mode", "owner"}, {}},
        {"sqlite", true, {"from"}, {"mode", "owner"}, {}},
        {"tool", true, {"from"}, {}, {}},
    };
    return rules;
}

// Answers null for an unknown keyword, which parse reports with the line number. The match is
// exact, so "File" is not "file".
const KeywordRule* ruleFor(const QString& keyword)
{
    for (const KeywordRule& rule : keywordRules())
        if (rule.keyword == keyword)
            return &rule;
    return nullptr;
}

// Splits a line into words: blanks separate, double quotes group, "#" outside quotes starts a
// comment.
bool splitWords(const QString& line, QStringList* words, QString* error)
{
    QString word;
    // Kept apart from word being empty so that "" in quotes still counts as a word; without it, an
    // empty quoted argument would vanish and the words after it would shift.
    bool inWord = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Ends the quoting but not the word: a"b c"d comes out as the single word "ab cd".
                // This is what lets text="two words" stay one option.
                quoted = false;
            } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
                const QChar next = line.at(++i);
                if (next == QLatin1Char('n'))
                    word += QLatin1Char('\n');
                else if (next == QLatin1Char('t'))
                    word += QLatin1Char('\t');
                else
                    word += next;
            } else {
                word += c;
            }
            continue;
        }
        // Only a "#" at the start of a word begins a comment; a#b keeps its "#".
        if (c == QLatin1Char('#') && !inWord)
            break;
        // A carriage return counts as a blank too, so files with Windows line ends split the same
        // way.
        if (c.isSpace()) {
            if (inWord)
                words->append(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == QLatin1Char('"'))
            quoted = true;
        else
            word += c;
    }
    // Since parse cuts the text at line feeds first, a quote cannot run on to the next line; a
    // line feed inside a value is written \n.
    if (quoted) {
        *error = QStringLiteral("unterminated quote");
        return false;
    }
    // The last word has no blank after it to end it, so it is added here.
    if (inWord)
        words->append(word);
    return true;
}

// The name becomes a folder under /Users and is matched after "~", so it must start with a
// lower-case letter or "_"; that also rules out "." and "..".
bool isUserName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_.-]*$"));
    return pattern.match(name).hasMatch();
}

// Accepts just one path component, so the name cannot lead to another folder.
bool isFolderName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

// The path inside the root: "~" expanded, absolute, with no "." or ".." parts and no repeated or
// trailing "/". The root itself is not an item.
std::optional<QString> rootPath(const QString& written, const QList<MacRootUser>& users, QString* error)
{
    QString path = written;
    for (const auto& [variable, folder] : {std::pair{"$DARWIN_USER_TEMP_DIR", "/T"}, {"$DARWIN_USER_CACHE_DIR", "/C"}}) {
        const QString name = QLatin1String(variable);
        // The variable must be the whole first component: "$DARWIN_USER_TEMP_DIR/a" is expanded,
        // while "$DARWIN_USER_TEMP_DIRS" stays as it is and later fails as not absolute.
        if (path == name || path.startsWith(name + QLatin1Char('/'))) {
            if (users.isEmpty()) {
                *error = QStringLiteral("%1 needs a home line").arg(name);
                return std::nullopt;
            }
            // These folders belong to the first home declared, the same user that a bare "~"
            // means. The result starts with "/private", so neither the next round nor the "~" step
            // changes it again.
            path = MacRootDescription::userFolder(users.first().name) + QLatin1String(folder) + path.mid(name.size());
        }
    }
    if (path.startsWith(QLatin1Char('~'))) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        // For "~bob/x" the slash is at 4, so three characters from 1 give "bob" and rest is "/x".
        // Without a slash, the length -1 takes everything after "~".
        const QString name = path.mid(1, slash < 0 ? -1 : slash - 1);
        const QString rest = slash < 0 ? QString() : path.mid(slash);
        if (name.isEmpty()) {
            if (users.isEmpty()) {
                *error = QStringLiteral("\"~\" needs a home line");
                return std::nullopt;
            }
            path = QStringLiteral("/Users/") + users.first().name + rest;
        } else {
            // A name without a home line is an error, so a misspelt "~name" cannot start a stray
            // folder under /Users.
            const bool known = std::any_of(users.begin(), users.end(),
                                           [&](const MacRootUser& u) { return u.name == name; });
            if (!known) {
                *error = QStringLiteral("no home line for \"~%1\"").arg(name);
                return std::nullopt;
            }
            path = QStringLiteral("/Users/") + name + rest;
        }
    }
    if (!path.startsWith(QLatin1Char('/'))) {
        *error = QStringLiteral("\"%1\" is not an absolute path").arg(written);
        return std::nullopt;
    }
    QStringList parts;
    // Skipping empty parts turns "/a//b/" into "/a/b". Parts "." and ".." are refused, not
    // resolved, so no written path can climb out of the root.
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String("..")) {
            *error = QStringLiteral("\"%1\" has a \".\" or \"..\" part").arg(written);
            return std::nullopt;
        }
        parts.append(part);
    }
    if (parts.isEmpty()) {
        *error = QStringLiteral("\"%1\" names the root itself").arg(written);
        return std::nullopt;
    }
    // The root's /var, /tmp and /etc are links into /private; items are made at the real place.
    static const QStringList privateFolders{QStringLiteral("var"), QStringLiteral("tmp"), QStringLiteral("etc")};
    // "/var/log" becomes "/private/var/log", the same as if it had been written in full, so both
    // spellings name one place. Only the first component counts: "/usr/var" is left alone.
    if (privateFolders.contains(parts.first()))
        parts.prepend(QStringLiteral("private"));
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

// Takes decimal ids from 0 to 2147483647. The upper limit keeps out 4294967295, which chown reads
// as "leave unchanged". Zero passes here; callers that do not want it must test for it.
std::optional<uint> parseId(const QString& text)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value > 0x7fffffffu)
        return std::nullopt;
    return value;
}

// A property-list entry written "key=value" (a string) or "key:type=value".
bool addPlistValue(const QString& key, const QString& text, QVariantMap* values, QString* error)
{
    // The first colon divides key from type, so "Count:int" gives "Count" and "int", and a key
    // cannot itself hold a colon.
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    const QString name = colon < 0 ? key : key.left(colon);
    const QString type = colon < 0 ? QStringLiteral("string") : key.mid(colon + 1);
    if (name.isEmpty()) {
        *error = QStringLiteral("a property-list entry has no key");
        return false;
    }
    QVariant value;
    bool ok = true;
    if (type == QLatin1String("string")) {
        value = text;
    } else if (type == QLatin1String("bool")) {
        ok = text == QLatin1String("true") || text == QLatin1String("false");
        value = text == QLatin1String("true");
    } else if (type == QLatin1String("int")) {
        // Sets ok to false for empty text, for anything but a whole number and for values beyond
        // 64 bits.
        value = text.toLongLong(&ok);
    } else if (type == QLatin1String("real")) {
        value = text.toDouble(&ok); // QString::toDouble reads the C locale
    } else if (type == QLatin1String("date")) {
        // A time written without a zone or "Z" is taken as local time, so its UTC value depends on
        // the machine; with "Z" it is the same everywhere.
        const QDateTime when = QDateTime::fromString(text, Qt::ISODate);
        ok = when.isValid();
        value = when.toUTC();
    } else if (type == QLatin1String("array")) {
        QVariantList list;
        // Splitting empty text would give a list of one empty string, so "key:array=" needs this
        // test to mean an empty list. The elements are strings, and "a,,b" has three of them.
        if (!text.isEmpty())
            for (const QString& element : text.split(QLatin1Char(',')))
                list.append(element);
        value = list;
    } else {
        *error = QStringLiteral("unknown property-list type \"%1\"").arg(type);
        return false;
    }
    if (!ok) {
        *error = QStringLiteral("\"%1\" is not a %2").arg(text, type);
        return false;
    }
    // Compared without the type, so "A=1" and "A:int=1" clash: both would be the entry "A".
    if (values->contains(name)) {
        *error = QStringLiteral("the key \"%1\" is given twice").arg(name);
        return false;
    }
    values->insert(name, value);
    return true;
}

// The number is stored, counting from 1, because blank and comment lines are dropped and the
// position in the list no longer tells it.
struct Line {
    int number;
    QStringList words;
};

} // namespace

// Units are powers of 1024 in either case: "4k" is 4 << 10, or 4096. The pattern admits no sign,
// blank or fraction, so a result is never negative.
std::optional<qint64> MacRootDescription::parseSize(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+)([KkMmGgTt]?)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 count = match.captured(1).toLongLong(&ok);
    const QString unit = match.captured(2).toUpper();
    const int shift = unit == QLatin1String("K") ? 10
        : unit == QLatin1String("M")            ? 20
        : unit == QLatin1String("G")            ? 30
        : unit == QLatin1String("T")            ? 40
                                                : 0;
    // Tested before shifting, as the shift itself would overflow. For "T" the limit is 8388607:
    // "8388607T" fits, and "8388608T" would be 2 to the power 63, one more than a qint64 holds.
    if (!ok || count > (std::numeric_limits<qint64>::max() >> shift))
        return std::nullopt;
    return count << shift;
}

// Derived from the name alone, so a user gets the same folder on every build and rootPath can work
// it out without any stored state.
QString MacRootDescription::userFolder(const QString& userName)
{
    // Letters as a Mac uses them in these names; the "0000gn" tail marks a user in the staff group.
    static const char alphabet[] = "0123456789_bcdfghjklmnpqrstvwxyz";
    const QByteArray digest = QCryptographicHash::hash(userName.toUtf8(), QCryptographicHash::Sha256);
    QString name;
    // The alphabet has 32 letters, one for each remainder. The cast to quint8 matters where char
    // is signed: a negative byte would give a negative index. 26 of the digest's 32 bytes are
    // used, 2 for the outer folder and 24 for the inner one.
    for (int i = 0; i < 26; ++i)
        name += QLatin1Char(alphabet[quint8(digest.at(i)) % 32]);
    return QStringLiteral("/private/var/folders/%1/%2").arg(name.left(2), name.mid(2)) + QStringLiteral("0000gn");
}

// The pointer leads into m_users, so it holds only while that list is unchanged and the
// description lives. Null means no such home.
const MacRootUser* MacRootDescription::user(const QString& name) const
{
    for (const MacRootUser& u : m_users)
        if (u.name == name)
            return &u;
    return nullptr;
}

std::optional<MacRootDescription> MacRootDescription::readFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The description's own folder becomes the base for relative from= paths, so they do not
    // depend on the working directory.
    std::optional<MacRootDescription> description =
        parse(file.readAll(), QFileInfo(path).absolutePath(), error);
    if (!description)
        *error = path + QStringLiteral(": ") + *error;
    return description;
}

std::optional<MacRootDescription> MacRootDescription::parse(const QByteArray& text, const QString& baseDirectory,
                                                            QString* error)
{
    MacRootDescription description;
    // The bytes are kept exactly as given, comments included.
    description.m_text = text;
    description.m_baseDirectory = baseDirectory;

    QList<Line> lines;
    int number = 0;
    for (const QString& raw : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        ++number;
        Line line{number, {}};
        QString problem;
        if (!splitWords(raw, &line.words, &problem)) {
            *error = QStringLiteral("line %1: %2").arg(number).arg(problem);
            return std::nullopt;
        }
        // Both later passes call words.first(), which needs at least one word.
        if (!line.words.isEmpty())
            lines.append(line);
    }

    // Answers nullopt so that a check can set the error and leave parse in one return statement.
    auto fail = [&](int line, const QString& problem) {
        *error = QStringLiteral("line %1: %2").arg(line).arg(problem);
        return std::nullopt;
    };

    // The homes first, so "~name" may name a home declared further down.
    QSet<uint> uids;
    for (const Line& line : std::as_const(lines)) {
        if (line.words.first() != QLatin1String("home"))
            continue;
        MacRootUser user;
        if (line.words.size() < 2 || !isUserName(line.words.at(1)))
            return fail(line.number, QStringLiteral("home needs a user name (lower-case letters, digits, \"_.-\")"));
        user.name = line.words.at(1);
        if (description.user(user.name))
            return fail(line.number, QStringLiteral("the home \"%1\" is declared twice").arg(user.name));
        for (const QString& word : line.words.mid(2)) {
            if (word.startsWith(QLatin1String("uid="))) {
                const std::optional<uint> uid = parseId(word.mid(4));
                // Zero is refused here because further down a uid of 0 stands for "no uid= was
                // given".
                if (!uid || *uid == 0)
                    return fail(line.number, QStringLiteral("uid must be a user id above 0"));
                user.uid = *uid;
            } else if (word.startsWith(QLatin1String("gid="))) {
                const std::optional<uint> gid = parseId(word.mid(4));
                if (!gid)
                    return fail(line.number, QStringLiteral("gid must be a group id"));
                user.gid = *gid;
            } else if (word == QLatin1String("admin")) {
                user.admin = true;
            } else {
                return fail(line.number, QStringLiteral("home does not take \"%1\"").arg(word));
            }
        }
        // Can only be tested after all options are read, as they may come in any order.
        if (user.uid == 0)
            return fail(line.number, QStringLiteral("home needs uid="));
        if (uids.contains(user.uid))
            return fail(line.number, QStringLiteral("the uid %1 is used twice").arg(user.uid));
        uids.insert(user.uid);
        // The order of the lines is kept: the first user is the one that "~" and the two $DARWIN
        // variables stand for.
        description.m_users.append(user);
    }

    bool haveSystemVersion = false;
    for (const Line& line : std::as_const(lines)) {
        const QString& keyword = line.words.first();
        if (keyword == QLatin1String("home"))
            continue;
        const KeywordRule* rule = ruleFor(keyword);
        if (!rule)
            return fail(line.number, QStringLiteral("unknown keyword \"%1\"").arg(keyword));
        if (line.words.size() < 2)
            return fail(line.number, QStringLiteral("%1 needs a %2").arg(keyword, rule->pathSubject ? "path" : "name"));

        MacRootItem item;
        item.keyword = keyword;
        item.line = line.number;
        QStringList rest = line.words.mid(2);
        if (rule->pathSubject) {
            QString problem;
            // Needs the full user list from the pass above. From here on the item holds the
            // cleaned path, which the tool and volume checks below depend on.
            const std::optional<QString> path = rootPath(line.words.at(1), description.m_users, &problem);
            if (!path)
                return fail(line.number, problem);
            item.subject = *path;
        } else {
            item.subject = line.words.at(1);
        }

        if (keyword == QLatin1String("link")) {
            if (rest.size() < 2 || rest.first() != QLatin1String("->") || rest.at(1).isEmpty())
                return fail(line.number, QStringLiteral("link needs \"-> target\""));
            // The target is stored as written, without expanding "~" or adding "/private", so it
            // may be relative.
            item.linkTarget = rest.at(1);
            // The arrow and target are taken off before the option loop, which would refuse "->"
            // as an unknown flag and read a target holding "=" as an option.
            rest = rest.mid(2);
        }

        QVariantMap plistValues;
        for (const QString& word : std::as_const(rest)) {
            // Split at the first "=", so a value may contain more of them: "text=a=b" has the
            // value "a=b".
            const qsizetype equals = word.indexOf(QLatin1Char('='));
            if (equals < 0) {
                if (!rule->flags.contains(word))
                    return fail(line.number, QStringLiteral("%1 does not take \"%2\"").arg(keyword, word));
                item.flags.append(word);
                continue;
            }
            const QString key = word.left(equals);
            const QString value = word.mid(equals + 1);
            // Known options come before property-list entries: on a plist line "mode=0600" sets
            // the file's mode. An entry with that name can be written "mode:string=0600", since
            // the key then differs.
            if (rule->required.contains(key) || rule->allowed.contains(key)) {
                if (item.options.contains(key))
                    return fail(line.number, QStringLiteral("\"%1\" is given twice").arg(key));
                item.options.insert(key, value);
            } else if (keyword == QLatin1String("plist")) {
                QString problem;
                if (!addPlistValue(key, value, &plistValues, &problem))
                    return fail(line.number, problem);
            } else {
                return fail(line.number, QStringLiteral("%1 does not take \"%2=\"").arg(keyword, key));
            }
        }
        for (const QString& key : rule->required)
            if (item.options.value(key).isEmpty())
                return fail(line.number, QStringLiteral("%1 needs %2=").arg(keyword, key));

        // Checks that need more than one word.
        if (item.options.contains(QStringLiteral("size")) && !parseSize(item.options.value(QStringLiteral("size"))))
            return fail(line.number, QStringLiteral("\"%1\" is not a size").arg(item.options.value("size")));
        if (item.options.contains(QStringLiteral("mode"))) {
            bool ok = false;
            // Read in base 8 with or without the leading 0, so "0644" and "644" are both 420. The
            // limit 07777 leaves room for the set-id and sticky bits.
            const uint mode = item.options.value(QStringLiteral("mode")).toUInt(&ok, 8);
            if (!ok || mode > 07777)
                return fail(line.number, QStringLiteral("mode must be octal, such as 0644"));
        }
        if (item.options.contains(QStringLiteral("owner"))) {
            const QString owner = item.options.value(QStringLiteral("owner"));
            // Numeric owners need no home line: "501" and "501:20" both pass.
            static const QRegularExpression numeric(QStringLiteral("^[0-9]+(:[0-9]+)?$"));
            if (owner != QLatin1String("root") && !description.user(owner) && !numeric.match(owner).hasMatch())
                return fail(line.number, QStringLiteral("owner must be root, a home's user or uid[:gid]"));
        }
        if (keyword == QLatin1String("systemversion")) {
            // Two or three numbers: "11.2" and "10.15.7" pass, "11" does not.
            static const QRegularExpression version(QStringLiteral("^[0-9]+(\\.[0-9]+){1,2}$"));
            if (haveSystemVersion)
                return fail(line.number, QStringLiteral("systemversion is given twice"));
            if (!version.match(item.subject).hasMatch())
                return fail(line.number, QStringLiteral("\"%1\" is not a version such as 10.15.7").arg(item.subject));
            haveSystemVersion = true;
        } else if (keyword == QLatin1String("volume")) {
            if (!isFolderName(item.subject))
                return fail(line.number, QStringLiteral("\"%1\" is not a volume name").arg(item.subject));
        } else if (keyword == QLatin1String("file")) {
            const bool sized = item.options.contains(QStringLiteral("size"));
            if (sized && item.options.contains(QStringLiteral("text")))
                return fail(line.number, QStringLiteral("file takes size= or text=, not both"));
            // Both describe generated content, so they mean nothing without a size. A file line
            // with neither size= nor text= is accepted.
            if (!sized && (item.flags.contains(QStringLiteral("sparse")) || item.options.contains(QStringLiteral("seed"))))
                return fail(line.number, QStringLiteral("sparse and seed= need size="));
        } else if (keyword == QLatin1String("plist")) {
            const QString format = item.options.value(QStringLiteral("format"), QStringLiteral("xml"));
            if (format != QLatin1String("xml") && format != QLatin1String("binary"))
                return fail(line.number, QStringLiteral("format must be xml or binary"));
            // Stores the default as well, so the option is present on every plist item that
            // passes.
            item.options.insert(QStringLiteral("format"), format);
        } else if (keyword == QLatin1String("tool")) {
            // Three slashes mean at least one folder between /usr and the tool: "/usr/sbin/x"
            // passes, "/usr/x" does not. Counting works because rootPath has removed doubled and
            // trailing slashes.
            if (!item.subject.startsWith(QLatin1String("/usr/")) || item.subject.count(QLatin1Char('/')) < 3)
                return fail(line.number, QStringLiteral("a tool lives in a folder under /usr, such as /usr/sbin"));
        }
        if (keyword == QLatin1String("sqlite") || keyword == QLatin1String("tool")) {
            const QString from = item.options.value(QStringLiteral("from"));
            // An absolute path stays as it is. Whether the file exists is not checked here.
            item.options.insert(QStringLiteral("from"), QDir(baseDirectory).absoluteFilePath(from));
        }
        item.values = plistValues;
        description.m_items.append(item);
    }

    // A path on a volume needs the volume's line, so the volume is made as one (with its trash).
    QSet<QString> volumes;
    // Names are gathered in a loop of their own so that a volume line may come after the paths
    // that use it.
    for (const MacRootItem& item : std::as_const(description.m_items))
        if (item.keyword == QLatin1String("volume"))
            volumes.insert(item.subject);
    for (const MacRootItem& item : std::as_const(description.m_items)) {
        // "/Volumes/Data/a" splits into "Volumes", "Data" and "a", and the second part is looked
        // up, with case counting. "/Volumes" alone has one part and needs no volume line.
        const QStringList parts = item.subject.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (item.keyword != QLatin1String("volume") && parts.size() >= 2 && parts.first() == QLatin1String("Volumes")
            && !volumes.contains(parts.at(1)))
            return fail(item.line, QStringLiteral("no volume line for \"%1\"").arg(parts.at(1)));
    }
    return description;
}
