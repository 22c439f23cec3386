// The administrator removal on a Mac-shaped disk, as the junk cleaner uses the guarded deleter: one
// cleanup session per clean, one removal per item, on a worker. The system's polkit is the run's
// broker (scripts/macroot-enter): the pkexec, pkcheck and pkaction stand-ins ask it, it knows the
// program's own action as the build lays it out, its authentication agent answers as each test
// tells it, and what it grants runs as root. The logs are root's, in tests/macroot/root.txt.

#include "Platform/AdministratorScript.h"
#include "Platform/AlertPresenter.h"
#include "Platform/AuthorizationService.h"
#include "Platform/PlatformFolders.h"
#include "Platform/MountedVolumes.h"
#include "Platform/ProcessRunner.h"
#include "Platform/UserDefaults.h"
#include "Program/ProgramServices.h"
#include "Door/GetAuthorization.h"
#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/WorkerThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program's deleter, as main builds it: made once per test process, inside the test's root.
GetAuthorization* programDeleter()
{
    return &programWithInstalledAlerts<ProgramServices>().deleter();
}

const QString installer = QStringLiteral("/Library/Logs/Installer/");
// The program's resources as the build lays them out, the removal program among them, by the path
// the program finds them at: its own, every link resolved (inside the root a checkout under /tmp
// is at /private/tmp/...).
const QString resources = QFileInfo(QStringLiteral(POMVEX_BINARY_DIR "/app/Resources")).canonicalFilePath();
const QString removalProgram = resources + QStringLiteral("/remove-entry");

// The agent's answers for this run, one word per prompt, the last for every later prompt.
void answerPrompts(const QByteArray& answers)
{
    QFile file(QStringLiteral("/run/macroot/agent/answers"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(answers), answers.size());
}

// The broker's log so far, line by line.
QStringList brokerLog()
{
    QFile file(QStringLiteral("/run/macroot/broker/log"));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no broker log)")};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The prompts the agent answered, as the broker logged them.
QStringList prompts() { return brokerLog().filter(QRegularExpression(QStringLiteral("^prompt "))); }

bool entryExists(const QString& path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString deviceAndInode(const QString& path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
}

// One clean, as the junk cleaner runs it: the items removed in turn inside one cleanup session, on
// a worker, the main loop serving the prompts. Each item's outcome: "removed", or the error as
// "domain code message".
QStringList clean(GetAuthorization* deleter, const QStringList& paths)
{
    QStringList outcomes;
    onWorker([&] {
        deleterInside(deleter).beginCleanupAuthorizationSession();
        for (const QString& path : paths) {
            Error error;
            outcomes.append(deleterInside(deleter).deleteItemAtPath(path, &error)
                                ? QStringLiteral("removed")
                                : QStringLiteral("%1 %2 %3").arg(error.domain()).arg(error.code()).arg(error.localizedDescription()));
        }
        deleterInside(deleter).endCleanupAuthorizationSession();
    });
    return outcomes;
}

// The administrator removal with something done to the disk first: after the deleter examined the
// item and before the command runs.
class MeddledScript : public AdministratorScript
{
public:
    explicit MeddledScript(std::function<void()> meddle) : m_meddle(std::move(meddle)) {}

    bool executeOpen(const QStringList& values, QVariantMap* errorInfo) override
    {
        if (m_meddle)
            m_meddle();
        return m_script.executeOpen(values, errorInfo);
    }

private:
    std::function<void()> m_meddle;
    PkexecAdministratorScript m_script{PkexecAdministratorScript::pkexecPath, PkexecAdministratorScript::removalProgram()};
};

// The program finds its resources where the build puts them.
class AdministratorRemoval : public ::testing::Test
{
protected:
    void SetUp() override { PlatformFolders::setResourcesDirectory(resources); }
    void TearDown() override { PlatformFolders::setResourcesDirectory(QString()); }
};

} // namespace

TEST_F(AdministratorRemoval, OneGrantCoversTheWholeClean)
{
    answerPrompts("grant refuse");
    FakeAlertPresenter alerts;
    const QStringList logs = {installer + "install.log", installer + "update.log", installer + "old install.log"};
    EXPECT_EQ(clean(programDeleter(), logs), QStringList({"removed", "removed", "removed"}));

    for (const QString& log : logs)
        EXPECT_FALSE(entryExists(log)) << qPrintable(log);
    EXPECT_TRUE(entryExists(installer + "old"));
    EXPECT_TRUE(QFileInfo(installer).isDir());
    // The password once, for the program's own action; its grant is kept for the removals.
    EXPECT_EQ(brokerLog(), QStringList({
        "prompt 1: pkcheck for uid 501 (com.velmora.kvz.pomvex.remove-entry): grant",
        "pkexec for uid 501 (com.velmora.kvz.pomvex.remove-entry): kept from an earlier grant, no prompt",
        "pkexec for uid 501: the removal of 'install.log' in '/Library/Logs/Installer' as root: exit status 0",
        "pkexec for uid 501 (com.velmora.kvz.pomvex.remove-entry): kept from an earlier grant, no prompt",
        "pkexec for uid 501: the removal of 'update.log' in '/Library/Logs/Installer' as root: exit status 0",
        "pkexec for uid 501 (com.velmora.kvz.pomvex.remove-entry): kept from an earlier grant, no prompt",
        "pkexec for uid 501: the removal of 'old install.log' in '/Library/Logs/Installer' as root: exit status 0",
    }));
    EXPECT_TRUE(alerts.requests().isEmpty());

    // The grant is kept for this process alone: another one is asked.
    const QString other = installer + "old";
    const ProcessResult result = runProcess(
        "/bin/sh", {"-c", "/usr/bin/pkexec \"$@\"; exit $?", "sh", removalProgram, "/Library/Logs/Installer", "old",
                    deviceAndInode(installer), deviceAndInode(other)});
    EXPECT_EQ(result.exitCode, 127);
    EXPECT_TRUE(entryExists(other));
    EXPECT_EQ(prompts(), QStringList({"prompt 1: pkcheck for uid 501 (com.velmora.kvz.pomvex.remove-entry): grant",
                                      "prompt 2: pkexec for uid 501 (com.velmora.kvz.pomvex.remove-entry): refuse"}));
}

TEST_F(AdministratorRemoval, NamesReachTheCommandWhole)
{
    // Names a shell would split, expand, glob or take for options; beside them the names a split
    // would reach.
    answerPrompts("grant");
    FakeAlertPresenter alerts;
    const QStringList names = {"old install.log", "--help", "-r", "it's \"quoted\".log", "two\nlines.log", "*",
                               "$(touch pwned) `id`;.log"};
    QStringList paths;
    for (const QString& name : names)
        paths.append(installer + name);
    EXPECT_EQ(clean(programDeleter(), paths), QStringList(names.size(), "removed"));

    EXPECT_EQ(QDir(installer).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"install.log", "lines.log", "old", "two", "update.log"}));
    EXPECT_TRUE(brokerLog().contains(
        "pkexec for uid 501: the removal of 'two\\nlines.log' in '/Library/Logs/Installer' as root: exit status 0"));
    EXPECT_TRUE(alerts.requests().isEmpty());
}

TEST_F(AdministratorRemoval, RefusalsKeepNothingAndTheNextRemovalAsksAgain)
{
    answerPrompts("refuse cancel grant");
    FakeAlertPresenter alerts;
    EXPECT_EQ(clean(programDeleter(),
                    {installer + "install.log", installer + "install.log", installer + "install.log",
                     installer + "update.log"}),
              QStringList({"OvAuthorizationError 1003 授权失败: -60005", "OvAuthorizationError 1003 用户取消了授权",
                           "removed", "removed"}));

    EXPECT_FALSE(entryExists(installer + "install.log"));
    EXPECT_FALSE(entryExists(installer + "update.log"));
    // A refused right, or a dismissed one, is asked for again; only a grant is kept.
    EXPECT_EQ(prompts(), QStringList({"prompt 1: pkcheck for uid 501 (com.velmora.kvz.pomvex.remove-entry): refuse",
                                      "prompt 2: pkcheck for uid 501 (com.velmora.kvz.pomvex.remove-entry): cancel",
                                      "prompt 3: pkcheck for uid 501 (com.velmora.kvz.pomvex.remove-entry): grant"}));
}

TEST_F(AdministratorRemoval, ACancelEndsTheAdministratorRemovalsOfThatCleanOnly)
{
    // Items in the trash go to the administrator removal at once: its own prompt is the one asked.
    answerPrompts("cancel grant");
    FakeAlertPresenter alerts;
    GetAuthorization* deleter = programDeleter();
    const QString cancelled = QStringLiteral("GetAuthorizationError 1003 用户取消了管理员删除授权");
    const QStringList items = {"/Users/demo/.Trash/draft.txt", "/Volumes/Backup/.Trashes/501/old-notes.zip"};
    const auto cleanTrash = [&] {
        QStringList outcomes;
        onWorker([&] {
            deleterInside(deleter).beginCleanupAuthorizationSession();
            for (const QString& path : items) {
                Error error;
                outcomes.append(deleterInside(deleter).deleteTrashItemAsAdministrator(path, &error)
                                    ? QStringLiteral("removed")
                                    : QStringLiteral("%1 %2 %3").arg(error.domain()).arg(error.code()).arg(error.localizedDescription()));
            }
            deleterInside(deleter).endCleanupAuthorizationSession();
        });
        return outcomes;
    };

    // The password prompt dismissed once: the clean's later administrator removal asks nothing.
    EXPECT_EQ(cleanTrash(), QStringList({cancelled, cancelled}));
    EXPECT_TRUE(entryExists(items[0]));
    EXPECT_TRUE(entryExists(items[1]));
    EXPECT_EQ(prompts(), QStringList({"prompt 1: pkexec for uid 501 (com.velmora.kvz.pomvex.remove-entry): cancel"}));

    // The next clean asks again, once.
    EXPECT_EQ(cleanTrash(), QStringList({"removed", "removed"}));
    EXPECT_FALSE(entryExists(items[0]));
    EXPECT_FALSE(entryExists(items[1]));
    EXPECT_EQ(prompts(), QStringList({"prompt 1: pkexec for uid 501 (com.velmora.kvz.pomvex.remove-entry): cancel",
                                      "prompt 2: pkexec for uid 501 (com.velmora.kvz.pomvex.remove-entry): grant"}));
}

TEST_F(AdministratorRemoval, AnItemSwappedAfterItsExaminationIsRefusedByTheCommand)
{
    answerPrompts("grant");
    FakeAlertPresenter alerts;
    const auto move = [](const char* from, const char* to) { ASSERT_EQ(::rename(from, to), 0) << from; };
    const auto makeFolder = [](const char* path) { ASSERT_EQ(::mkdir(path, 0755), 0) << path; };
    const struct {
        const char* path;
        std::function<void()> swap; // none: the control, removed as examined
        QStringList kept;
    } cases[] = {
        {"/Library/Logs/Spool/sent", nullptr, {}},
        {"/Library/Logs/Spool/queue",
         [&] {
             move("/Library/Logs/Spool/queue", "/Library/Logs/Spool/queue.old");
             makeFolder("/Library/Logs/Spool/queue");
         },
         {"/Library/Logs/Spool/queue.old/job.log", "/Library/Logs/Spool/queue"}},
        {"/Library/Logs/Spool/outbox",
         [&] {
             move("/Library/Logs/Spool/outbox", "/Library/Logs/Spool/outbox.old");
             ASSERT_EQ(::symlink("/Library/Logs/Installer", "/Library/Logs/Spool/outbox"), 0);
         },
         {"/Library/Logs/Spool/outbox.old/job.log", "/Library/Logs/Spool/outbox", "/Library/Logs/Installer/install.log"}},
        {"/Library/Logs/Print/queue",
         [&] {
             move("/Library/Logs/Print", "/Library/Logs/Print.old");
             makeFolder("/Library/Logs/Print");
             makeFolder("/Library/Logs/Print/queue");
         },
         {"/Library/Logs/Print.old/queue/job.log", "/Library/Logs/Print/queue"}},
    };

    std::function<void()> swap;
    const PlatformServices system = PlatformServices::system();
    GetAuthorizationServices services = GetAuthorizationServices::forFiles(
        *system.files, *system.mounts, &alerts, *system.defaults, *system.authorization, *system.bookmarks);
    services.makeAdministratorScript = [&] { return std::make_unique<MeddledScript>(swap); };
    GetAuthorization deleter(services);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        swap = c.swap;
        const qsizetype logged = brokerLog().size();
        EXPECT_EQ(clean(&deleter, {c.path}),
                  QStringList(c.swap ? "GetAuthorizationError 1004 管理员删除失败" : "removed"));
        for (const QString& path : c.kept)
            EXPECT_TRUE(entryExists(path)) << qPrintable(path);
        if (!c.swap) {
            EXPECT_FALSE(entryExists(c.path));
        }
        // The command ran, as root, and its own checks refused the item.
        const QString name = QFileInfo(c.path).fileName();
        const QString folder = QFileInfo(c.path).path();
        const QStringList added = brokerLog().mid(logged);
        EXPECT_EQ(added.isEmpty() ? QString() : added.last(),
                  QStringLiteral("pkexec for uid 501: the removal of '%1' in '%2' as root: exit status %3")
                      .arg(name, folder, c.swap ? "1" : "0"));
    }
}

TEST_F(AdministratorRemoval, TheBrokerRunsNothingButTheAdministratorRemoval)
{
    answerPrompts("grant");
    const QString log = QStringLiteral("/private/var/log/system.log");
    const QStringList values = {"/private/var/log", "system.log", deviceAndInode("/private/var/log"), deviceAndInode(log)};
    const QStringList removal = QStringList{"/bin/sh"} + AdministratorScript::shellArguments(values);
    const QStringList touch = {"/bin/sh", "-c", "touch /private/var/log/pwned"};
    // A copy of the removal program, byte for byte, is another program: its path is not the action's.
    const QString copy = QStringLiteral("/Users/demo/remove-entry");
    ASSERT_TRUE(QFile::copy(removalProgram, copy));
    ASSERT_TRUE(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QList<QStringList> refused = {
        touch,
        touch + QStringList{"sh"} + values,               // another command, the same values
        QStringList{"/bin/bash"} + removal.mid(1),        // another shell
        removal + QStringList{"/private/var/log/asl"},    // a fifth value
        QStringList{"/bin/sh"} + AdministratorScript::shellArguments(values.mid(0, 3)),
        QStringList{"--user", "root"} + removal,          // an option of pkexec's
        QStringList{"/usr/bin/env", "X=1"} + removal,     // through another program
        {"/bin/rm", "-f", log},
        {},
        QStringList{removalProgram} + values.mid(0, 3),   // the removal program with three values
        QStringList{removalProgram} + values + QStringList{"/private/var/log/asl"},
        QStringList{resources + "/glowset"} + values,     // another program of the application's
        QStringList{copy} + values,                       // the same bytes in another file
        QStringList{"remove-entry"} + values,             // a name, not a path
    };
    for (const QStringList& arguments : refused) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const ProcessResult result = runProcess(PkexecAdministratorScript::pkexecPath, arguments);
        EXPECT_EQ(result.exitCode, 127);
        EXPECT_EQ(result.errorOutput, "Error executing command as another user: Not authorized\n");
    }
    EXPECT_TRUE(entryExists(log));
    EXPECT_FALSE(entryExists("/private/var/log/pwned"));
    // Refused before any prompt, each logged.
    const QStringList lines = brokerLog();
    ASSERT_EQ(lines.size(), refused.size());
    EXPECT_EQ(lines.first(),
              "pkexec for uid 501: refused, not the administrator removal: ['/bin/sh', '-c', 'touch /private/var/log/pwned']");
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("pkexec for uid 501: refused, not the administrator removal: [")) << qPrintable(line);

    // The command itself, with the same values, runs; so does the removal program.
    const ProcessResult granted = runProcess(PkexecAdministratorScript::pkexecPath, removal);
    EXPECT_EQ(granted.exitCode, 0) << granted.errorOutput.constData();
    EXPECT_FALSE(entryExists(log));
    const QString asl = QStringLiteral("/private/var/log/asl");
    const ProcessResult program = runProcess(PkexecAdministratorScript::pkexecPath,
                                             {removalProgram, "/private/var/log", "asl", deviceAndInode("/private/var/log"),
                                              deviceAndInode(asl)});
    EXPECT_EQ(program.exitCode, 0) << program.errorOutput.constData();
    EXPECT_FALSE(entryExists(asl));
    // The program is the file the action names, however its path is written.
    const QString installLog = installer + "install.log";
    const ProcessResult spelled = runProcess(PkexecAdministratorScript::pkexecPath,
                                             {resources + "/../Resources/remove-entry", "/Library/Logs/Installer",
                                              "install.log", deviceAndInode(installer), deviceAndInode(installLog)});
    EXPECT_EQ(spelled.exitCode, 0) << spelled.errorOutput.constData();
    EXPECT_FALSE(entryExists(installLog));
    // Questions about actions other than the administrator's are no requests for it.
    EXPECT_EQ(runProcess("/usr/bin/pkcheck", {"--action-id", "org.example.other", "--process", "1,1,501"}).exitCode, 1);
    EXPECT_EQ(runProcess("/usr/bin/pkaction", {"--action-id", "org.example.other"}).exitCode, 1);
    EXPECT_EQ(runProcess("/usr/bin/pkaction", {"--action-id", PkexecAdministratorScript::removalActionId}).exitCode, 0);
}

TEST_F(AdministratorRemoval, TheRemovalTakesOnePlainNameAndNothingElse)
{
    // What a name that is no plain name would reach, each given with the identity the command finds
    // under it: past the folder, into a folder inside it, through a link to a folder outside.
    answerPrompts("grant");
    const auto makeFile = [](const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << qPrintable(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        ASSERT_EQ(file.write("keep\n"), 5);
    };
    const QString base = QStringLiteral("/Users/demo/Removal");
    const QString folder = base + "/folder";
    const QStringList kept = {folder + "/sub/inner/file.txt", base + "/outside/victim/file.txt",
                              base + "/linked/file.txt", folder + "/plain.log"};
    for (const QString& path : kept)
        makeFile(path);
    ASSERT_EQ(::symlink(QFile::encodeName(base + "/linked").constData(), QFile::encodeName(folder + "/lnk").constData()), 0);
    const struct {
        const char* name;
        QString target; // the entry the name leads to
    } cases[] = {
        {"", folder},
        {".", folder},
        {"..", base},
        {"../outside/victim", base + "/outside/victim"},
        {"sub/../../outside/victim", base + "/outside/victim"},
        {"sub/inner", folder + "/sub/inner"},
        {"lnk/", base + "/linked"},
        {"plain.log/", folder + "/plain.log"},
    };
    // Both forms the administrator step runs: the removal program under the program's action, the
    // fixed shell command under the general one.
    const struct {
        const char* form;
        QString program;
    } forms[] = {{"removal program", removalProgram}, {"shell command", QString()}};
    for (const auto& form : forms) {
        PkexecAdministratorScript script(PkexecAdministratorScript::pkexecPath, form.program);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(form.form) + ": '" + c.name + "'");
            const qsizetype logged = brokerLog().size();
            QVariantMap info;
            EXPECT_FALSE(script.executeOpen({folder, c.name, deviceAndInode(folder), deviceAndInode(c.target)}, &info));
            EXPECT_EQ(info.value(AdministratorScript::errorNumberKey).toInt(), 1);
            EXPECT_EQ(info.value(AdministratorScript::errorMessageKey).toString(),
                      "refused: the name is no single name in the folder");
            // It ran as root, and refused.
            const QStringList added = brokerLog().mid(logged);
            EXPECT_TRUE(!added.isEmpty() && added.last().endsWith("as root: exit status 1")) << qPrintable(added.join('\n'));
            for (const QString& path : kept)
                EXPECT_TRUE(entryExists(path)) << qPrintable(path);
            EXPECT_TRUE(entryExists(folder + "/lnk"));
        }
    }

    // The same command removes an entry named plainly.
    PkexecAdministratorScript script(PkexecAdministratorScript::pkexecPath, removalProgram);
    QVariantMap info;
    EXPECT_TRUE(script.executeOpen({folder, "plain.log", deviceAndInode(folder), deviceAndInode(folder + "/plain.log")}, &info))
        << qPrintable(info.value(AdministratorScript::errorMessageKey).toString());
    EXPECT_FALSE(entryExists(folder + "/plain.log"));
}

TEST_F(AdministratorRemoval, TheRightsRequestChecksTheProgramsOwnActionWhenPolkitKnowsIt)
{
    EXPECT_EQ(PolkitAuthorizationService(PkexecAdministratorScript::removalActionId).actionToCheck(),
              "com.velmora.kvz.pomvex.remove-entry");
    // An action polkit does not know would refuse every request: the general one is checked instead.
    EXPECT_EQ(PolkitAuthorizationService("org.example.unknown").actionToCheck(), "org.freedesktop.policykit.exec");
    EXPECT_EQ(PolkitAuthorizationService().actionToCheck(), "org.freedesktop.policykit.exec");
    EXPECT_EQ(PkexecAdministratorScript::removalProgram(), removalProgram);
}
