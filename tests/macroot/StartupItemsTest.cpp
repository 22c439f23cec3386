// The startup items on a Mac-shaped disk, as the user "demo": what the four sources list of the
// items tests/macroot/root.txt lays out, what removing each kind leaves on disk and in the
// desktop's autostart entries, and adding a login item.

#include "Program/ProgramServices.h"
#include "RightView/StarupItems/Tool/StartupItemRemover.h"
#include "RightView/StarupItems/Tool/StartupItemSources.h"
#include "support/MacRootDisk.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const QString autostart = QStringLiteral("/Users/demo/.config/autostart");

// name | kind | path of each record, in the order given.
QStringList lines(const JtLoginStartItemList& records)
{
    QStringList result;
    for (const JtLoginStartItemPtr& record : records)
        result.append(record->name + QStringLiteral(" | ") + record->subName + QStringLiteral(" | ") + record->path);
    return result;
}

bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QStringList autostartEntries() { return QDir(autostart).entryList(QDir::Files | QDir::System, QDir::Name); }

// The shown list of the real sources: login items in their order, then agents and then daemons
// and helper tools, each source sorted by path (folders list their entries in no set order).
QStringList shownLines(StartupItemSources& sources)
{
    const JtLoginStartItemList shown = sources.refreshedList().value_or(JtLoginStartItemList());
    QStringList result;
    for (const JtLoginStartItem::Source source :
         {JtLoginStartItem::Source::LoginItem, JtLoginStartItem::Source::LaunchAgent, JtLoginStartItem::Source::LaunchDaemon,
          JtLoginStartItem::Source::PrivilegedHelperTool}) {
        JtLoginStartItemList ofSource;
        for (const JtLoginStartItemPtr& record : shown) {
            if (record->source == source)
                ofSource.append(record);
        }
        if (source != JtLoginStartItem::Source::LoginItem)
            std::sort(ofSource.begin(), ofSource.end(), [](const auto& a, const auto& b) { return a->path < b->path; });
        result += lines(ofSource);
    }
    return result;
}

} // namespace

TEST(StartupItems, ListsLoginItemsAgentsDaemonsAndHelperToolsOfTheDisk)
{
    ProgramServices program;
    auto sources = std::make_shared<StartupItemSources>(StartupItemSources::Services::from(program.services()));
    sources->scanLaunchAgents();
    sources->scanLaunchDaemons();
    EXPECT_EQ(shownLines(*sources),
              QStringList({
                  // The autostart entries in name order; the one whose file is not there is left out.
                  "Lumen Notes | app | /Applications/Lumen Notes.app",
                  "settings.plist | plist | /Users/demo/Documents/settings.plist",
                  // Named after their application, else from their label; the link is not read
                  // through and the broken one cannot be read.
                  "Orbit Player | 启动代理 | /Applications/Orbit Player.app/Contents/Library/LoginItems/com.orbitsoft.player.login.plist",
                  "Tray | 启动代理 | /Library/LaunchAgents/com.vendor.tray.plist",
                  "Lumen Notes | 启动代理 | /Users/demo/Library/LaunchAgents/com.lumenworks.notes.helper.plist",
                  "Player | 启动代理 | /Users/demo/Library/LaunchAgents/com.orbitsoft.player.plist",
                  "Sync | 启动代理 | /Users/demo/Library/LaunchAgents/io.quillpad.sync.agent.plist",
                  "Broken | 启动代理 | /Users/demo/Library/LaunchAgents/org.broken.plist",
                  "Backupd | 系统服务 | /Library/LaunchDaemons/com.vendor.backupd.plist",
                  "com.vendor.backupd | 特权帮助工具 | /Library/PrivilegedHelperTools/com.vendor.backupd",
              }));
}

TEST(StartupItems, RemovingEachKindTouchesOnlyWhatItsSourceAllows)
{
    ProgramServices program;
    auto sources = std::make_shared<StartupItemSources>(StartupItemSources::Services::from(program.services()));
    sources->scanLaunchAgents();
    sources->scanLaunchDaemons();
    const JtLoginStartItemList shown = *sources->refreshedList();
    StartupItemRemover::Services removal = StartupItemRemover::Services::from(program.services());
    removal.sources = sources.get();
    StartupItemRemover remover(removal);
    const QSet<QString> before = diskEntries({"/Users/demo", "/Library", "/Applications"});

    const StartupItemRemover::Result result = remover.removeItems(shown);
    QStringList removed = lines(result.removed);
    removed.sort();
    EXPECT_EQ(removed, QStringList({
                           "Broken | 启动代理 | /Users/demo/Library/LaunchAgents/org.broken.plist",
                           "Lumen Notes | app | /Applications/Lumen Notes.app",
                           "Lumen Notes | 启动代理 | /Users/demo/Library/LaunchAgents/com.lumenworks.notes.helper.plist",
                           "Sync | 启动代理 | /Users/demo/Library/LaunchAgents/io.quillpad.sync.agent.plist",
                           "settings.plist | plist | /Users/demo/Documents/settings.plist",
                       }));
    QStringList failed = lines(result.failed);
    failed.sort();
    EXPECT_EQ(failed, QStringList({
                          "Backupd | 系统服务 | /Library/LaunchDaemons/com.vendor.backupd.plist",
                          "Orbit Player | 启动代理 | /Applications/Orbit Player.app/Contents/Library/LoginItems/com.orbitsoft.player.login.plist",
                          "Player | 启动代理 | /Users/demo/Library/LaunchAgents/com.orbitsoft.player.plist",
                          "Tray | 启动代理 | /Library/LaunchAgents/com.vendor.tray.plist",
                          "com.vendor.backupd | 特权帮助工具 | /Library/PrivilegedHelperTools/com.vendor.backupd",
                      }));
    // On disk: the login items' entries went, never their files; the user's own agents went; the
    // rules keep what lies in /Library and /Applications, and a link that leads into an application.
    QStringList gone = sorted(before - diskEntries({"/Users/demo", "/Library", "/Applications"}));
    EXPECT_EQ(gone, QStringList({
                        "/Users/demo/.config/autostart/lumen-notes.desktop",
                        "/Users/demo/.config/autostart/settings.desktop",
                        "/Users/demo/Library/LaunchAgents/com.lumenworks.notes.helper.plist",
                        "/Users/demo/Library/LaunchAgents/io.quillpad.sync.agent.plist",
                        "/Users/demo/Library/LaunchAgents/org.broken.plist",
                    }));
    EXPECT_EQ(autostartEntries(), QStringList({"later.desktop"}));
    // What went does not come back; what failed is still listed.
    QStringList listed = lines(*sources->refreshedList());
    listed.sort();
    EXPECT_EQ(listed, failed);
}

TEST(StartupItems, AnAddedLoginItemIsAnAutostartEntryThatOpensIt)
{
    ProgramServices program;
    auto sources = std::make_shared<StartupItemSources>(StartupItemSources::Services::from(program.services()));
    EXPECT_EQ(sources->addLoginItems({QUrl::fromLocalFile(QStringLiteral("/Applications/Quillpad.app"))}), 1);
    EXPECT_EQ(autostartEntries(), QStringList({"Quillpad.app.desktop", "later.desktop", "lumen-notes.desktop",
                                               "settings.desktop"}));
    QFile entry(autostart + QStringLiteral("/Quillpad.app.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(entry.readAll(), QByteArray("[Desktop Entry]\nType=Application\nName=Quillpad.app\n"
                                          "Exec=xdg-open /Applications/Quillpad.app\n"));
    EXPECT_EQ(lines(*sources->loginItems()), QStringList({"Quillpad | app | /Applications/Quillpad.app",
                                                          "Lumen Notes | app | /Applications/Lumen Notes.app",
                                                          "settings.plist | plist | /Users/demo/Documents/settings.plist"}));
    EXPECT_TRUE(entryExists(QStringLiteral("/Applications/Quillpad.app")));
}
