// The login items as the desktop's autostart entries: reading entries written by others, the
// entries this program writes, removal and the change observer.
#include "Platform/AutostartLoginItemList.h"

#include "Door/RemovalDoor.h"

#include "support/DeleterHarness.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <memory>
#include <cstdio>
#include <sys/stat.h>

namespace {

using Item = LoginItemList::Item;

// Keeps two results apart: nullopt when the text has no desktop entry, and an empty list when
// there is one without a usable Exec line.
std::optional<QStringList> argumentsOf(const QByteArray& text)
{
    const auto entry = AutostartLoginItemList::parseEntry(text);
    return entry ? std::optional<QStringList>(entry->arguments) : std::nullopt;
}

// An item that does not resolve gives an empty path and keeps its place, so the result is as long
// as the list.
QStringList pathsOf(const QList<Item>& items)
{
    QStringList paths;
    for (const Item& item : items)
        paths.append(item.url.toLocalFile());
    return paths;
}

// The program's way of removing an entry's file: through the door, in its login-item mode.
LoginItemList::EntryRemover throughDoor(RemovalDoor& door)
{
    // The door is held by reference and must outlive the remover. Only Removed counts as success;
    // every other outcome tells the list that the entry is still there.
    return [&door](const OpenFolder& folder, const QByteArray& name, const ItemIdentity& identity) {
        return door.removeEntryIn(folder, name, identity, RemovalMode::LoginItem) == RemovalOutcome::Removed;
    };
}

// Waits up to ten seconds while running the event loop, without which no change notice would
// arrive. The condition is asked once more at the end, so a change handled in the last round still
// counts.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

TEST(AutostartEntry, ExecLinesAreReadByTheDesktopEntryRules)
{
    // A value is unescaped twice, first as a desktop entry string and then by the quoting rules.
    // For the quoted q the file holds two backslashes and a quote: the first pass leaves one
    // backslash and the quote, the second the quote alone. Field codes such as %U vanish and %%
    // becomes one percent sign. An escaped \s is a space by the time arguments are split, so it
    // separates them. Other groups are passed over, and the first Exec line wins.
    const struct {
        const char* text;
        // An open quote or a missing Exec line still leaves an entry, with no arguments; only a
        // text without the group is no entry.
        std::optional<QStringList> arguments;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=/usr/bin/tray --quiet %U\n", QStringList{"/usr/bin/tray", "--quiet"}},
        {"[Desktop Entry]\nExec=\"/Applications/Lumen Notes.app\"\n", QStringList{"/Applications/Lumen Notes.app"}},
        // In quotes \" \` \$ and \\ stand for the character, written with the value's own "\\".
        {"[Desktop Entry]\nExec=xdg-open \"/a b/it's \\\\\"q\\\\\" \\\\$HOME \\\\\\\\ c.txt\"\n",
         QStringList{"xdg-open", "/a b/it's \"q\" $HOME \\ c.txt"}},
        {"[Desktop Entry]\nExec = /bin/run 100%% %f\r\n", QStringList{"/bin/run", "100%"}},
        {"[Desktop Entry]\nExec=/bin/run\\s--now\n", QStringList{"/bin/run", "--now"}},
        {"# a comment\n[Desktop Action New]\nExec=/bin/other\n[Desktop Entry]\nExec=/bin/first\nExec=/bin/second\n",
         QStringList{"/bin/first"}},
        // Only ASCII spaces and tabs around the value are not part of it.
        {"[Desktop Entry]\nExec= \t/bin/tool \t\n", QStringList{"/bin/tool"}},
        {"[Desktop Entry]\nExec=/bin/tool\u00a0\n", QStringList{"/bin/tool\u00a0"}},
        {"[Desktop Entry]\nExec=\u3000/bin/tool\v\n", QStringList{"\u3000/bin/tool\v"}},
        {"[Desktop Entry]\nExec=xdg-open /docs/notes\f\n", QStringList{"xdg-open", "/docs/notes\f"}},
        {"[Desktop Entry]\nExec=\"/bin/open quote\n", QStringList{}},
        {"[Desktop Entry]\nName=No program\n", QStringList{}},
        {"Exec=/bin/tool\n", std::nullopt}, // no desktop entry at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(argumentsOf(c.text), c.arguments) << c.text;
    // The key alone does not hide an entry, its value must be true. Both texts have the group
    // header, so there is an entry to look into.
    EXPECT_TRUE(AutostartLoginItemList::parseEntry("[Desktop Entry]\nHidden=true\nExec=/bin/x\n")->hidden);
    EXPECT_FALSE(AutostartLoginItemList::parseEntry("[Desktop Entry]\nHidden=false\nExec=/bin/x\n")->hidden);
}

TEST(AutostartEntry, WhatIsWrittenIsReadBackAsTheSameArguments)
{
    // Arguments that a careless writer or reader would change. Unicode spaces at either end are
    // lost if the value is trimmed by Qt's idea of white space, and a raw line break would end the
    // value early. "%f" would vanish as a field code unless its percent sign is doubled, and an
    // empty argument exists only if it is quoted.
    const QList<QStringList> cases = {
        {"/bin/tool\u00a0"},
        {"/bin/tool\u3000"},
        {"\u00a0/bin/tool"},
        {"/bin/tool\v"},
        {"/bin/tool\f"},
        {"/bin/tool\u0085"},
        {"/bin/tool\u2028"},
        {"/bin/tool\u00a0\u00a0"},
        {"/bin/tool "},
        {"/bin/tool\t"},
        {"/bin/tool\r"},
        {" /bin/tool"},
        {"/bin/a\u00a0b"},
        {"xdg-open", "/docs/notes\u202f"},
        {"xdg-open", "\u3000notes"},
        {"xdg-open", "/docs/two\nlines"},
        {"xdg-open", "/docs/q\"`$\\ 'x'"},
        {"xdg-open", "/docs/100%f %U %%"},
        {"xdg-open", "/docs/#=;|&<>~*?()"},
        {"xdg-open", "/docs/ends in a backslash\\"},
        {"xdg-open", ""},
    };
    // The written text itself is left open; what counts is that execValue and parseEntry undo each
    // other. A change to the escaping in one needs its match in the other.
    for (const QStringList& arguments : cases) {
        const QByteArray text = "[Desktop Entry]\nExec=" + AutostartLoginItemList::execValue(arguments).toUtf8() + "\n";
        EXPECT_EQ(argumentsOf(text), arguments) << text.toStdString();
    }
}

TEST(AutostartEntry, AnEntryOpensItsProgramOrWhatXdgOpenIsGiven)
{
    TempHome home;
    const QString tool = home.writeFile("bin/tray", "#!/bin/sh\n");
    const QString document = home.writeFile("Documents/notes.txt", "notes");
    // Where sh lies depends on the machine, so the expected path is looked up. It must not be
    // empty, or the case below would expect an entry that does not resolve.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sh"));
    ASSERT_FALSE(shell.isEmpty());
    // For xdg-open the item is its argument, as a path or as a file URL, and the program is
    // recognised with or without its folder. For other programs the item is the program itself,
    // whatever its arguments. A web address, a missing argument or a missing file leaves nothing
    // to show.
    const struct {
        QStringList arguments;
        QString item; // "" when the entry does not resolve
    } cases[] = {
        {{tool, "--quiet"}, tool},
        {{"sh", "-c", "true"}, shell}, // found in $PATH
        {{"xdg-open", document}, document},
        {{"/usr/bin/xdg-open", QUrl::fromLocalFile(document).toString()}, document},
        {{"xdg-open", "https://example.com/"}, ""},
        {{"xdg-open"}, ""},
        {{home.file("bin/missing")}, ""},
        {{"bin/tray"}, ""}, // a relative path names nothing
        {{}, ""},
    };
    for (const auto& c : cases) {
        const QUrl item = AutostartLoginItemList::itemOfEntry({c.arguments, false});
        EXPECT_EQ(item.toLocalFile(), c.item) << c.arguments.join(' ').toStdString();
    }
}

TEST(AutostartLoginItems, AddedItemsAreListedAndRemovedWithOddNamesIntact)
{
    TempHome home;
    const QString app = home.makeDir("Applications/Lumen Notes.app");
    const QString script = home.writeFile("bin/start me.sh", "#!/bin/sh\n");
    // The execute permission decides below whether the file is started itself or handed to
    // xdg-open.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // "%41" would turn into "A" if the path were decoded as a URL, and the quotes, backticks,
    // dollar and backslash each need escaping in an Exec line.
    const QString odd = home.writeFile("Documents/a%41 \"q\" `x` $HOME \\ 100%.txt", "odd");
    const QString twoLines = home.writeFile("Documents/two\nlines.txt", "odd");
    // Names that end in a space other than ASCII's, each beside the file named without it.
    home.writeFile("bin/tool", "#!/bin/sh\n");
    const QString spaced = home.writeFile("bin/tool\u00a0", "#!/bin/sh\n");
    for (const QString& path : {home.file("bin/tool"), spaced})
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    home.writeFile("Documents/notes", "notes");
    const QString ideographic = home.writeFile("Documents/notes\u3000", "notes");
    const QString formFeed = home.writeFile("Documents/notes\f", "notes");
    AutostartLoginItemList list(home.file(".config/autostart"));
    PlainDoor door;
    // The folder must be missing here, since the first insertion has to create it and its
    // permissions are checked afterwards.
    ASSERT_FALSE(QFileInfo::exists(list.folder()));

    for (const QString& path : {app, script, odd, twoLines, app, spaced, ideographic, formFeed})
        EXPECT_TRUE(list.insertItemLast(QUrl::fromLocalFile(path))) << path.toStdString();
    // Qt's permission flags are hexadecimal digits, not the octal mode: 0x0070 is the group's
    // share and 0x0007 that of others, so the mask finds every right beyond the owner's.
    EXPECT_EQ(QFileInfo(list.folder()).permissions() & 0x0077, 0); // a new folder is the user's alone

    const QList<Item> items = *list.snapshot();
    QStringList paths = pathsOf(items);
    // Both lists are sorted, so this compares which items are there and how often, not their
    // order. The application was added twice and is expected twice: each insertion makes an entry
    // of its own.
    paths.sort();
    QStringList expected = {app, app, script, odd, twoLines, spaced, ideographic, formFeed};
    expected.sort();
    EXPECT_EQ(paths, expected);
    // An executable is started itself, anything else opened.
    for (const Item& item : items) {
        // An item's id is the name of its file in the autostart folder.
        QFile file(list.folder() + "/" + item.id);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList arguments = AutostartLoginItemList::parseEntry(file.readAll())->arguments;
        const QString path = item.url.toLocalFile();
        // Only these two were added as executable files. The application is a folder, whose
        // execute permission merely lets it be entered, so it is opened with xdg-open.
        const bool started = path == script || path == spaced;
        const QStringList expectedArguments = started ? QStringList{path} : QStringList{"xdg-open", path};
        EXPECT_EQ(arguments, expectedArguments);
    }

    // The items come from one snapshot taken before the first removal; taking one entry away must
    // not spoil the others, not even the second entry for the same application.
    for (const Item& item : items)
        EXPECT_TRUE(list.removeItem(item, throughDoor(*door.door))) << item.id.toStdString();
    EXPECT_EQ(list.snapshot()->size(), 0);
    // Removal takes the entry's file and never what it opens. The two files named without the
    // trailing space must be left as well, as they would be the ones hit if a name were trimmed.
    for (const QString& path : {app, script, odd, twoLines, spaced, ideographic, formFeed})
        EXPECT_TRUE(exists(path));
    EXPECT_TRUE(exists(home.file("bin/tool")));
    EXPECT_TRUE(exists(home.file("Documents/notes")));
}

TEST(AutostartLoginItems, OthersEntriesAreListedAsTheyStandAndRemovedOnlyAsListed)
{
    TempHome home;
    const QString folder = home.makeDir("autostart");
    const QString tool = home.writeFile("bin/tray", "#!/bin/sh\n");
    home.writeFile("autostart/a-tray.desktop", "[Desktop Entry]\nType=Application\nExec=" + tool.toUtf8() + " %U\n");
    home.writeFile("autostart/b-off.desktop", "[Desktop Entry]\nExec=" + tool.toUtf8() + "\nHidden=true\n");
    home.writeFile("autostart/c-gone.desktop", "[Desktop Entry]\nExec=/nowhere/tool\n");
    home.writeFile("autostart/readme.txt", "not an entry");
    // The link points to a valid entry, so it would resolve to the tool if it were read through.
    ASSERT_TRUE(QFile::link(folder + "/a-tray.desktop", folder + "/d-link.desktop"));
    AutostartLoginItemList list(folder);
    PlainDoor door;

    const QList<Item> items = *list.snapshot();
    // Of the files in the folder the hidden entry and the text file are left out, which leaves a,
    // c and d. The checks by index below rely on the list being in the order of the file names.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).id, QStringLiteral("a-tray.desktop"));
    EXPECT_EQ(items.at(0).url.toLocalFile(), tool);
    // An entry opening nothing that exists, and a link (never read through), do not resolve.
    EXPECT_EQ(items.at(1).id, QStringLiteral("c-gone.desktop"));
    EXPECT_TRUE(items.at(1).url.isEmpty());
    EXPECT_EQ(items.at(2).id, QStringLiteral("d-link.desktop"));
    EXPECT_TRUE(items.at(2).url.isEmpty());
    EXPECT_FALSE(list.removeItem(items.at(2), throughDoor(*door.door)));
    EXPECT_TRUE(exists(folder + "/d-link.desktop"));

    // The entry now opens something else: it stays.
    home.writeFile("autostart/a-tray.desktop", "[Desktop Entry]\nExec=/bin/sh\n");
    // The item still says the tool, while the file now starts /bin/sh. The entry is read again at
    // removal, so an old snapshot cannot take away an entry that was changed since.
    EXPECT_FALSE(list.removeItem(items.at(0), throughDoor(*door.door)));
    EXPECT_TRUE(exists(folder + "/a-tray.desktop"));
    // Seen from the autostart folder this id leads to the tool itself. An id must be a plain file
    // name in that folder, even when the item's address is right.
    EXPECT_FALSE(list.removeItem(Item{"../bin/tray", QUrl::fromLocalFile(tool)}, throughDoor(*door.door)));
    EXPECT_TRUE(exists(tool));
}

TEST(AutostartLoginItems, TheEntryGoesThroughTheDoorOnlyAsTheFileThatWasChecked)
{
    TempHome home;
    const QString folder = home.makeDir("autostart");
    const QString tool = home.writeFile("bin/tray", "#!/bin/sh\n");
    // The same text serves for the old and the new file, so both open the same tool and only the
    // file's identity tells them apart.
    const QByteArray entry = "[Desktop Entry]\nExec=" + tool.toUtf8() + "\n";
    home.writeFile("autostart/tray.desktop", entry);
    AutostartLoginItemList list(folder);
    PlainDoor door;
    // One item is used for all the removals below; it holds an id and an address, not the identity
    // of the file.
    const Item item = list.snapshot()->first();

    // The file is put back in another's place after the list read it: the door keeps the new one.
    const LoginItemList::EntryRemover swapFirst = [&](const OpenFolder& open, const QByteArray& name,
                                                      const ItemIdentity& identity) {
        // Written beside it first, so that it cannot take the old file's number.
        home.writeFile("autostart/tray.new", entry + "X-Put-Back=true\n");
        // The rename puts the new file in place in one step. It existed beside the old one, so the
        // two have different inode numbers.
        EXPECT_EQ(::rename(QFile::encodeName(folder + "/tray.new"), QFile::encodeName(folder + "/tray.desktop")), 0);
        // The identity passed on is still that of the file the list had read, and the door
        // compares it with what now bears the name.
        return throughDoor(*door.door)(open, name, identity);
    };
    EXPECT_FALSE(list.removeItem(item, swapFirst));
    // The added line proves that the file left in place is the new one.
    EXPECT_EQ(TempHome::readFileAt(folder + "/tray.desktop"), entry + "X-Put-Back=true\n");

    // Without a remover nothing goes; with the door's, the file the list checked goes.
    EXPECT_FALSE(list.removeItem(item, {}));
    EXPECT_TRUE(exists(folder + "/tray.desktop"));
    // The same item works now: the list takes the file's identity anew at each removal, and the
    // added key does not change what the entry opens.
    EXPECT_TRUE(list.removeItem(item, throughDoor(*door.door)));
    EXPECT_FALSE(exists(folder + "/tray.desktop"));
    EXPECT_TRUE(exists(tool));
}

TEST(AutostartLoginItems, TheFolderComesFromTheEnvironment)
{
    TempHome home;
    // The variable belongs to the whole process, so it is put back at the end. Whether it was set
    // is kept apart, because qgetenv's empty result does not tell a variable set to nothing from
    // one that is unset.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(AutostartLoginItemList().folder(), home.file(".config/autostart"));
    qputenv("XDG_CONFIG_HOME", "relative/config"); // not absolute: ignored
    EXPECT_EQ(AutostartLoginItemList().folder(), home.file(".config/autostart"));
    qputenv("XDG_CONFIG_HOME", home.file("config").toLocal8Bit());
    // The variable is read when the list is made, and a new list is therefore built for each
    // check.
    EXPECT_EQ(AutostartLoginItemList().folder(), home.file("config/autostart"));
    if (hadConfigHome)
        qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TEST(AutostartLoginItems, ObserversHearOfEntriesComingAndGoingAndOfTheFolderAppearing)
{
    TempHome home;
    const QString tool = home.writeFile("bin/tray", "#!/bin/sh\n");
    // Neither the folder nor its parent exists, so the list has to notice two levels appearing.
    AutostartLoginItemList list(home.file("config/autostart"));
    int changes = 0;
    const int token = list.addObserver([&] { ++changes; });

    // The folder does not exist yet: its appearance is heard.
    home.writeFile("config/autostart/tray.desktop", "[Desktop Entry]\nExec=" + tool.toUtf8() + "\n");
    // More than zero and not exactly one: creating the folders and the file can be told in several
    // notices.
    ASSERT_TRUE(spinUntil([&] { return changes > 0; }));
    // Takes in what is left of those notices before the count is noted; a late one would otherwise
    // pass for the removal below.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    // Then its entries.
    const int before = changes;
    QFile::remove(home.file("config/autostart/tray.desktop"));
    EXPECT_TRUE(spinUntil([&] { return changes > before; }));

    list.removeObserver(token);
    const int after = changes;
    // A change of the kind that was heard before must leave the count alone once the observer is
    // gone.
    home.writeFile("config/autostart/again.desktop", "[Desktop Entry]\nExec=" + tool.toUtf8() + "\n");
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(changes, after);
}

// The watcher let go of with the last observer goes later; a change it saw must not reach the list,
// which may be gone by then (the address sanitizer's build reports the use of the gone list).
TEST(AutostartLoginItems, AChangeSeenAfterTheListIsGoneReachesNothing)
{
    TempHome home;
    const QString tool = home.writeFile("bin/tray", "#!/bin/sh\n");
    home.writeFile("config/autostart/tray.desktop", "[Desktop Entry]\nExec=" + tool.toUtf8() + "\n");
    // Declared outside the block, so that the counter is still there should a late notice reach
    // the observer.
    int changes = 0;
    {
        auto list = std::make_unique<AutostartLoginItemList>(home.file("config/autostart"));
        // Adding an observer starts the watching and removing it at once lets go of the watcher,
        // while the list still exists. The list then goes at the end of the block, before the
        // event loop has run again.
        list->removeObserver(list->addObserver([&] { ++changes; }));
    }
    // Gives a watcher that is still there something to report, now that its list is gone.
    QFile::remove(home.file("config/autostart/tray.desktop"));
    QElapsedTimer timer;
    timer.start();
    // There is no event to wait for when nothing should happen, so the loop runs its full 300
    // milliseconds to let a pending notice or deletion take place.
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(changes, 0);
}
