#include "Platform/Workspace.h"

#include "Platform/Dispatch.h"
#include "Platform/Log.h"
#include "Platform/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// How long the file manager may take to answer before the folder is opened instead.
constexpr int showItemsTimeoutMs = 10000;

// An absolute, clean path: the openers take an argument that starts with "-" for an option, and an
// absolute path never does.
QString absolutePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// A string literal of the session bus tools' value syntax, holding text.
QString variantStringLiteral(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

class DesktopWorkspace final : public Workspace
{
public:
    bool openUrl(const QUrl& url) override
    {
        // A link with a scheme never starts with "-", so the opener cannot take it for an option.
        if (!url.isValid() || url.scheme().isEmpty())
            return false;
        return startDetachedProcess(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    }

    bool openFile(const QString& path) override
    {
        if (path.isEmpty())
            return false;
        return startDetachedProcess(QStringLiteral("xdg-open"), {absolutePath(path)});
    }

    bool selectFile(const QString& path) override
    {
        if (path.isEmpty())
            return false;
        const QString item = absolutePath(path);
        const QString folder = QFileInfo(item).absolutePath();
        const QString gdbus = QStandardPaths::findExecutable(QStringLiteral("gdbus"));
        if (gdbus.isEmpty())
            return openFile(folder);
        // The file manager's interface takes URIs; QUrl percent-encodes the path, and the literal
        // is escaped as well, so every name stays one whole item.
        const QString uri = QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded);
        const QStringList arguments = {
            QStringLiteral("call"), QStringLiteral("--session"),
            QStringLiteral("--dest"), QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("--object-path"), QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("--method"), QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
            QLatin1Char('[') + variantStringLiteral(uri) + QLatin1Char(']'), QStringLiteral("\"\""),
        };
        // Waiting for the answer must not hold up the caller, which is usually the window.
        dispatchAsyncGlobal([gdbus, arguments, folder] {
            const ProcessResult result = runProcess(gdbus, arguments, OutputChannels::Separate, {}, showItemsTimeoutMs);
            if (result.started && !result.crashed && !result.timedOut && result.exitCode == 0)
                return;
            writeLog(QStringLiteral("The file manager could not show the item (%1); opening its folder.")
                          .arg(QString::fromLocal8Bit(result.errorOutput).trimmed()));
            startDetachedProcess(QStringLiteral("xdg-open"), {folder});
        });
        return true;
    }
};

} // namespace

std::unique_ptr<Workspace> makeDesktopWorkspace() { return std::make_unique<DesktopWorkspace>(); }
