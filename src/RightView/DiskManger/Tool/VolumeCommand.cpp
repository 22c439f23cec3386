/*
 * Guards and runs the disk utility's commands on one listed volume. runOnVolume has checkVolume
 * fetch the volume's present description and compare it with the listed identity; only the answer
 * Same lets the commands start. They run in order until one fails, and failureOf then words the
 * reason for the result.
 */
#include "RightView/DiskManger/Tool/VolumeCommand.h"

#include "Platform/Log.h"
#include "Platform/ProcessRunner.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"

namespace {

// Why a run of the disk utility failed: what it said on its standard error, else on its standard
// output, else how it ended.
QString failureOf(const DiskUtilResult& run)
{
    if (!run.started)
        return QStringLiteral("无法运行磁盘工具。");
    // Text that is blank after trimming counts as nothing said, so a lone newline on standard
    // error still lets standard output speak.
    for (const QByteArray* said : {&run.standardError, &run.standardOutput}) {
        const QString text = QString::fromUtf8(*said).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("磁盘工具异常结束（状态 %1）。").arg(run.crashed ? QStringLiteral("signal")
                                                                           : QString::number(run.exitStatus));
}

} // namespace

VolumeCheck checkVolume(const CVolumeMgr& engine, const VolumeIdentity& expected, bool changesVolume)
{
    if (expected.deviceIdentifier.isEmpty())
        return VolumeCheck::Gone;
    if (changesVolume && expected.isStartVolume())
        return VolumeCheck::StartVolume;
    bool timedOut = false;
    const std::optional<QVariantMap> info = engine.EUGetDiskInfo(expected.deviceIdentifier, &timedOut);
    // Missing information has two causes that only the flag tells apart.
    if (!info)
        return timedOut ? VolumeCheck::NoAnswer : VolumeCheck::Gone;
    const VolumeIdentity current = VolumeIdentity::of(CVolumeMgr::MakeVolumeInfo(*info));
    // Tested again on the fresh data, and before the comparison: a volume listed elsewhere but now
    // mounted at "/" would otherwise be reported as Changed.
    if (changesVolume && current.isStartVolume())
        return VolumeCheck::StartVolume;
    return current == expected ? VolumeCheck::Same : VolumeCheck::Changed;
}

VolumeCommandResult runOnVolume(const CVolumeMgr& engine, const VolumeIdentity& expected, const VolumeAction& action,
                                const VolumeCommandOutput& output)
{
    VolumeCommandResult result;
    result.check = checkVolume(engine, expected, action.changesVolume);
    if (result.check != VolumeCheck::Same) {
        writeLog(QStringLiteral("diskutil: %1 is not the volume chosen, nothing done").arg(expected.deviceIdentifier));
        return result;
    }
    // True from the outset, so an action with no commands, or only empty ones, succeeds with ran
    // still false.
    result.succeeded = true;
    for (qsizetype i = 0; i < action.commands.size(); ++i) {
        const QStringList& arguments = action.commands.at(i);
        if (arguments.isEmpty())
            continue;
        result.ran = true;
        // The index counts skipped entries too: of three commands only index 2 can be detached,
        // and if that one is empty, none is.
        if (action.detachLast && i == action.commands.size() - 1) {
            result.succeeded = startDetachedProcess(engine.diskUtility(), arguments);
            if (!result.succeeded)
                result.failure = QStringLiteral("无法运行磁盘工具。");
            break;
        }
        const DiskUtilResult run = engine.run(arguments, output.chunk, output.stop);
        result.succeeded = run.succeeded();
        if (!result.succeeded) {
            result.failure = failureOf(run);
            break;
        }
    }
    return result;
}
