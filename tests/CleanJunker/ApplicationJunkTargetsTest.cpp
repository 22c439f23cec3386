/*
 * Lays out small temporary homes and checks which of their folders and files are offered as
 * application junk, in what order and under which owner. Most tests turn the targets into rows
 * with paths relative to the home and compare complete lists, so an extra, missing or moved entry
 * fails. A home brings its own temporary folder, so a test that needs one under /var/folders
 * creates it after the home and before it asks for the targets. Registering a default application
 * makes owners count as installed; without one, an owner with no bundle turns its folders into
 * leftovers.
 */
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "RightView/CleanJunker/Tool/FindJunkerPath.h"
#include "support/JunkServices.h"
#include "support/ApplicationJunkHome.h"
#include "support/BundleFixture.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Target = ApplicationJunkTarget;

// What a user sees of a target: where, whose, under which name, what kind.
struct Row {
    // Relative to the home if it lies inside it, otherwise absolute, unless the test shortens it
    // further.
    QString path;
    // A bundle identifier where one is known, otherwise a key such as the folder's name: "Slack"
    // stays "Slack" when no bundle of that name is installed.
    QString owner;
    // The same text as the owner when no better name is known, as for com.example.box.
    QString name;
    QString kind;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// It makes a failed comparison print the four texts and not raw bytes.
void PrintTo(const Row& row, std::ostream* os)
{
    *os << "{" << row.path.toStdString() << ", " << row.owner.toStdString() << ", " << row.name.toStdString() << ", "
        << row.kind.toStdString() << "}";
}

// The rows of the targets, with paths under prefix written relative to it.
QList<Row> rowsOf(const ApplicationJunkTargets& targets, const QString& prefix)
{
    QList<Row> rows;
    // The slash is part of the test, so with the prefix /tmp/home the path /tmp/home2/x is left
    // whole, while /tmp/home/Library/Logs becomes Library/Logs. The order of the targets is kept,
    // because the tests compare it.
    for (const Target& t : targets)
        rows.append({t.path.startsWith(prefix + "/") ? t.path.mid(prefix.size() + 1) : t.path, t.owner, t.name, t.kind});
    return rows;
}

// A per-user temporary folder laid out as the platform lays it out, under "/var/folders".
class VarFoldersTemporary
{
public:
    // Creates a uniquely named folder with the subfolders T and C and makes T the temporary
    // folder. Only T is handed over; the cases that expect rows under C show that the cache folder
    // is found as its sibling.
    VarFoldersTemporary()
    {
        // Asked before the folder is created, so that the destructor removes the shared parent
        // only if it did not exist at the start.
        m_created = !QFileInfo::exists(QStringLiteral("/var/folders"));
        // Another test process may remove the shared parent between the two steps: try again.
        for (int attempt = 0; attempt < 5 && !(m_dir && m_dir->isValid()); ++attempt) {
            QDir().mkpath(QStringLiteral("/var/folders"));
            // QTemporaryDir replaces the X's with random characters, so test processes running at
            // once do not share a folder. After five failed attempts the object exists but is
            // invalid, which isValid() reports.
            m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/var/folders/pomvex-XXXXXX"));
        }
        QDir().mkpath(m_dir->path() + QStringLiteral("/T"));
        QDir().mkpath(cacheFolder());
        PlatformFolders::setPerUserTemporaryDirectory(m_dir->path() + QStringLiteral("/T/"));
    }
    ~VarFoldersTemporary()
    {
        // Deleted explicitly, because members are destroyed only after this body has run and the
        // parent cannot be removed while the folder is still in it.
        m_dir.reset();
        if (m_created)
            QDir().rmdir(QStringLiteral("/var/folders")); // only while empty
    }
    // A test has to check this before it uses the folder. The pointer is never null here, since
    // the constructor's loop runs at least once.
    bool isValid() const { return m_dir->isValid(); }
    QString cacheFolder() const { return m_dir->path() + QStringLiteral("/C"); }

private:
    bool m_created = false;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace

// Each case is one small home; every owner is registered to an existing application, so the
// marking leaves the builder's owners, names and kinds as they are.
TEST(ApplicationJunkTargetsTest, BuilderRulesOnOneFolderHomes)
{
    // setUp fills a fresh home and the per-user cache folder it is given. The expected rows are in
    // the builder's order, and the name identifies the case when it fails.
    struct Case {
        const char* name;
        std::function<void(ApplicationJunkHome&, const QString& perUserCache)> setUp;
        QList<Row> expected;
    };
    const Case cases[] = {
        {"updater folder belongs to its application",
         [](ApplicationJunkHome& h, const QString&) { h.makeDir("Library/Caches/com.microsoft.VSCode.ShipIt"); },
         {{"Library/Caches/com.microsoft.VSCode.ShipIt", "com.microsoft.VSCode", "Visual Studio Code", "cache"}}},
        {"folder owner table; package managers and dot folders skipped",
         [](ApplicationJunkHome& h, const QString&) {
             // Of the three folders only Google gives a row, and the table changes both its owner,
             // to Chrome's identifier, and its kind, to "browser".
             h.makeDir("Library/Caches/Google");
             h.makeDir("Library/Caches/Homebrew");
             h.makeDir("Library/Caches/.hidden.cache");
         },
         {{"Library/Caches/Google", "com.google.Chrome", "Google Chrome", "browser"}}},
        {"chat data only from the per-user cache folder",
         [](ApplicationJunkHome& h, const QString& perUserCache) {
             // The same folder name is created in both places, so the single expected row shows
             // which of the two is used.
             h.makeDir("Library/Caches/com.tencent.xinWeChat");
             QDir().mkpath(perUserCache + "/com.tencent.xinWeChat");
         },
         {{"C/com.tencent.xinWeChat", "com.tencent.xinWeChat", "com.tencent.xinWeChat", "cache"}}},
        {"saved state cut at the tilde; other extensions skipped",
         [](ApplicationJunkHome& h, const QString&) {
             // The owner is the folder name without its extension and without everything from the
             // tilde on: com.example.app~beta.savedState gives com.example.app. The path keeps the
             // full name.
             h.makeDir("Library/Saved Application State/com.example.app~beta.savedState");
             h.makeDir("Library/Saved Application State/com.example.other");
         },
         {{"Library/Saved Application State/com.example.app~beta.savedState", "com.example.app", "com.example.app", "state"}}},
        {"Spark container keeps its Caches",
         [](ApplicationJunkHome& h, const QString&) {
             // The container is called only "spark"; its owner comes from the identifier in the
             // metadata file written below. Its Caches folder is created but not expected, whereas
             // the ordinary container com.example.box in a later test does have its Caches listed.
             const QString base = "Library/Containers/spark/Data/Library/";
             h.makeDir(base + "Caches");
             h.makeDir(base + "Logs");
             h.makeDir(base + "WebKit/NetworkCache");
             PropertyList::writeFile(h.file("Library/Containers/spark/.com.apple.containermanagerd.metadata.plist"),
                                     QVariantMap{{"MCMMetadataIdentifier", "com.readdle.SparkDesktop.appstore"}});
         },
         {{"Library/Containers/spark/Data/Library/Logs", "com.readdle.SparkDesktop.appstore",
           "com.readdle.SparkDesktop.appstore", "logs"},
          {"Library/Containers/spark/Data/Library/WebKit/NetworkCache", "com.readdle.SparkDesktop.appstore",
           "com.readdle.SparkDesktop.appstore", "cache"}}},
        {"Chromium profiles",
         [](ApplicationJunkHome& h, const QString&) {
             // GrShaderCache lies beside the profiles and is listed too. "Profile 3" counts as a
             // profile; "Profile3", without the space, and "System Profile" do not, so their Cache
             // folders give no rows.
             const QString data = "Library/Application Support/Google/Chrome/";
             h.makeDir(data + "GrShaderCache");
             h.makeDir(data + "Profile 3/Cache");
             h.makeDir(data + "Profile3/Cache");
             h.makeDir(data + "System Profile/Cache");
         },
         {{"Library/Application Support/Google/Chrome/GrShaderCache", "com.google.Chrome", "Google Chrome", "browser"},
          {"Library/Application Support/Google/Chrome/Profile 3/Cache", "com.google.Chrome", "Google Chrome", "browser"}}},
        {"crash reports and simulator logs are not application logs",
         [](ApplicationJunkHome& h, const QString&) {
             h.makeDir("Library/Logs/DiagnosticReports");
             h.makeDir("Library/Logs/CoreSimulator");
             h.makeDir("Library/Logs/Mailer");
         },
         {{"Library/Logs/Mailer", "Mailer", "Mailer", "logs"}}},
        {"files only from the per-user cache folder",
         [](ApplicationJunkHome& h, const QString& perUserCache) {
             // A plain file directly in Library/Caches gives no row, while one in the per-user
             // folder does. Opening it for writing is enough to create it, and the temporary QFile
             // closes it at the end of the statement.
             h.writeFile("Library/Caches/com.example.file");
             QFile(perUserCache + "/org.llvm.clang").open(QIODevice::WriteOnly);
         },
         {{"C/org.llvm.clang", "__developer_tool_caches__", "开发工具缓存", "developerCache"}}},
        {"nothing reached through a symbolic link",
         [](ApplicationJunkHome& h, const QString&) {
             // Covers two shapes: here the candidate folder is itself a link, and below only its
             // parent is. Code/Cache would be listed if Code were a real folder, as the test of
             // the source order shows.
             h.link("Library/Caches/com.example.linked", h.makeDir("outside/linked"));
             h.makeDir("outside/Code/Cache");
             h.link("Library/Application Support/Code", h.file("outside/Code"));
         },
         {}},
        {"this program's own caches",
         [](ApplicationJunkHome& h, const QString&) { h.makeDir("Library/Caches/com.velmora.Pomvex"); }, {}},
        {"application name keeps its key without a bundle of that name",
         [](ApplicationJunkHome& h, const QString&) { h.makeDir("Library/Application Support/Slack/Cache"); },
         {{"Library/Application Support/Slack/Cache", "Slack", "Slack", "cache"}}},
    };

    for (const Case& c : cases) {
        // Each case gets a new home, so nothing created for one can appear in the rows of another.
        ApplicationJunkHome home;
        home.registry.setDefaultApplication(home.makeDir("Registered.app"));
        // Created after the home, so that this temporary folder replaces the home's own.
        VarFoldersTemporary temporary;
        // A failure here ends the whole test, because no case can run without the folder. The
        // comparison at the end of the loop only records a failure, so one wrong case does not
        // hide the following ones.
        ASSERT_TRUE(temporary.isValid()) << "needs a writable /var/folders";
        c.setUp(home, temporary.cacheFolder());
        // The parent of C has a random name, so it is cut off to make the rows comparable with
        // fixed text: <parent>/C/org.llvm.clang becomes C/org.llvm.clang.
        const QString perUserRoot = QFileInfo(temporary.cacheFolder()).path();
        QList<Row> rows = rowsOf(FindJunkerPath::applicationJunkTargetsForHomeDirectory(JunkServices(home.platform()).paths(), home.path()), home.path());
        for (Row& row : rows)
            if (row.path.startsWith(perUserRoot + "/"))
                row.path = row.path.mid(perUserRoot.size() + 1);
        EXPECT_EQ(rows, c.expected) << c.name;
    }
}

TEST(ApplicationJunkTargetsTest, PerUserCacheFolderOnlyUnderVarFolders)
{
    ApplicationJunkHome home; // its temporary folder is <home>/tmp/T/
    home.registry.setDefaultApplication(home.makeDir("Registered.app"));
    // This is the sibling of the home's temporary folder, just where the cache folder would be
    // looked for. It gives no target because it does not lie under /var/folders.
    home.makeDir("tmp/C/com.example.cache");
    EXPECT_TRUE(FindJunkerPath::applicationJunkTargetsForHomeDirectory(JunkServices(home.platform()).paths(), home.path()).isEmpty());
}

TEST(ApplicationJunkTargetsTest, ResolvesAnApplicationNameToItsInstalledBundle)
{
    ApplicationJunkHome home;
    // No default application is registered here, so the identity can only come from this bundle.
    // The folder below is called just "Figma", and the bundle turns that into com.figma.Desktop.
    writeBundle(home.file("Applications/Figma.app"), "com.figma.Desktop", "Figma");
    home.makeDir("Library/Application Support/Figma/Cache");
    const ApplicationJunkTargets targets = FindJunkerPath::applicationJunkTargetsForHomeDirectory(JunkServices(home.platform()).paths(), home.path());
    ASSERT_EQ(targets.size(), 1);
    EXPECT_EQ(targets[0].owner, "com.figma.Desktop");
    EXPECT_EQ(targets[0].name, "Figma");
    // The target also records what its owner was derived from, here the bundle's Info.plist.
    EXPECT_EQ(targets[0].identityEvidence, Target::InfoPlistEvidence);
}

// One home with an entry for most sources: the order of the sources, the plain sort of
// Library/Caches, and a folder reached by two sources listed once, under the first.
TEST(ApplicationJunkTargetsTest, SourcesInOrderAndEachFolderOnce)
{
    ApplicationJunkHome home;
    home.registry.setDefaultApplication(home.makeDir("Registered.app"));
    VarFoldersTemporary temporary;
    ASSERT_TRUE(temporary.isValid()) << "needs a writable /var/folders";
    QDir().mkpath(temporary.cacheFolder() + "/com.google.Chrome");
    // Package managers are skipped in the per-user folder as well: this folder appears in no
    // expected row.
    QDir().mkpath(temporary.cacheFolder() + "/Homebrew");
    // Created out of order on purpose. A plain sort puts capitals before small letters, so Alpha,
    // Zulu, beta is expected; a sort that ignores case would put beta before Zulu.
    for (const char* name : {"beta", "Zulu", "Alpha", "com.operasoftware.Opera"})
        home.makeDir(QStringLiteral("Library/Caches/") + name);
    home.makeDir("Library/Logs/com.example.logs");
    home.makeDir("Library/Saved Application State/com.example.state.savedState");
    home.makeDir("Library/Containers/com.example.box/Data/Library/Caches");
    home.makeDir("Library/Application Support/Microsoft Edge/Cache");
    home.makeDir("Library/Application Support/Firefox/Profiles/abc.default/cache2");
    // A network cache is found directly in an application's WebKit folder, as here, and also one
    // level deeper under WebsiteData, as in the next line.
    home.makeDir("Library/WebKit/com.apple.Safari/NetworkCache");
    home.makeDir("Library/WebKit/com.example.web/WebsiteData/NetworkCache");
    home.makeDir("Library/Application Support/Code/Cache");
    home.makeDir("Library/Application Support/Code/logs");
    home.makeDir("Library/Application Support/Steam/logs");
    home.makeDir("Library/Application Support/Adobe/Common/Media Cache");
    // This cache lies directly in the home, outside Library, and comes last in the expected order.
    home.makeDir("Dropbox/.dropbox.cache");

    QList<Row> rows = rowsOf(FindJunkerPath::applicationJunkTargetsForHomeDirectory(JunkServices(home.platform()).paths(), home.path()), home.path());
    ASSERT_FALSE(rows.isEmpty());
    // Checked separately and then removed, because it lies outside the home and its absolute path
    // contains the random folder name.
    EXPECT_EQ(rows[0].path, temporary.cacheFolder() + "/com.google.Chrome");
    rows.removeFirst();
    const QList<Row> expected = {
        {"Library/Caches/Alpha", "Alpha", "Alpha", "cache"},
        {"Library/Caches/Zulu", "Zulu", "Zulu", "cache"},
        {"Library/Caches/beta", "beta", "beta", "cache"},
        {"Library/Caches/com.operasoftware.Opera", "com.operasoftware.Opera", "Opera", "browser"},
        {"Library/Logs/com.example.logs", "com.example.logs", "com.example.logs", "logs"},
        {"Library/Saved Application State/com.example.state.savedState", "com.example.state", "com.example.state", "state"},
        {"Library/Containers/com.example.box/Data/Library/Caches", "com.example.box", "com.example.box", "cache"},
        {"Library/Application Support/Microsoft Edge/Cache", "com.microsoft.edgemac", "Microsoft Edge", "browser"},
        {"Library/Application Support/Firefox/Profiles/abc.default/cache2", "org.mozilla.firefox", "Firefox", "browser"},
        {"Library/WebKit/com.apple.Safari/NetworkCache", "com.apple.Safari", "Safari", "browser"},
        {"Library/WebKit/com.example.web/WebsiteData/NetworkCache", "com.example.web", "com.example.web", "cache"},
        {"Library/Application Support/Code/Cache", "com.microsoft.VSCode", "Visual Studio Code", "cache"},
        {"Library/Application Support/Code/logs", "com.microsoft.VSCode", "Visual Studio Code", "logs"},
        {"Library/Application Support/Steam/logs", "com.valvesoftware.steam", "Steam", "logs"},
        {"Library/Application Support/Adobe/Common/Media Cache", "Adobe", "Adobe", "cache"},
        {"Dropbox/.dropbox.cache", "com.getdropbox.dropbox", "com.getdropbox.dropbox", "cache"},
    };
    EXPECT_EQ(rows, expected);
}

// A removed application's container caches are a builder target turned leftover, and are not
// appended a second time as a leftover candidate.
TEST(ApplicationJunkTargetsTest, RemovedApplicationsCachesBecomeLeftoversOnce)
{
    // Neither a bundle nor a default application is registered, so com.gone.app counts as removed.
    ApplicationJunkHome home;
    home.makeDir("Library/Containers/com.gone.app/Data/Library/Caches");
    home.makeDir("Library/Containers/com.gone.app/Data/Library/Preferences");
    const ApplicationJunkTargets targets = FindJunkerPath::applicationJunkTargetsForHomeDirectory(JunkServices(home.platform()).paths(), home.path());
    // The size is asserted first, since the lines below index the list. Two targets for two
    // folders also show that Caches was not added again.
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0].path, home.file("Library/Containers/com.gone.app/Data/Library/Caches"));
    // The kind changes from "cache" to leftover, while residualType still tells what sort of data
    // the folder holds and sourceOwner which application left it.
    EXPECT_EQ(targets[0].kind, Target::Residual);
    EXPECT_EQ(targets[0].residualType, Target::CacheType);
    EXPECT_EQ(targets[0].sourceOwner, "com.gone.app");
    EXPECT_EQ(targets[1].path, home.file("Library/Containers/com.gone.app/Data/Library/Preferences"));
    EXPECT_EQ(targets[1].residualType, Target::PreferencesType);
}
