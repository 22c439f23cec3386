#include "RightView/DiskManger/Tool/VolumeCommand.h"

#include "Platform/Log.h"
#include "Platform/ProcessRunner.h"
#include "RightView/DiskManger/Tool/CVolumeMgr.h"

namespace {

std::optional<VolumeIdentity> currentIdentity(const CVolumeMgr& engine, const QString& deviceIdentifier)
{
    const std::optional<QVariantMap> info = engine.EUGetDiskInfo(deviceIdentifier);
    if (!info)
        return std::nullopt;
    return VolumeIdentity::of(volumeObjFromVolumeInfo(CVolumeMgr::MakeVolumeInfo(*info)));
}

} // namespace

VolumeCheck checkVolume(const CVolumeMgr& engine, const VolumeIdentity& expected)
{
    const std::optional<VolumeIdentity> current = currentIdentity(engine, expected.deviceIdentifier);
    if (!current)
        return VolumeCheck::Gone;
    if (current->isStartVolume())
        return VolumeCheck::StartVolume;
    return *current == expected ? VolumeCheck::Same : VolumeCheck::Changed;
}

VolumeCheck checkBeforeCommand(const CVolumeMgr& engine, const VolumeIdentity& expected, bool destructive)
{
    if (expected.deviceIdentifier.isEmpty())
        return VolumeCheck::Gone;
    if (destructive && expected.isStartVolume())
        return VolumeCheck::StartVolume;
    const std::optional<VolumeIdentity> current = currentIdentity(engine, expected.deviceIdentifier);
    if (!current)
        return VolumeCheck::Gone;
    if (current->isStartVolume() && (destructive || !expected.isStartVolume()))
        return VolumeCheck::StartVolume;
    return *current == expected ? VolumeCheck::Same : VolumeCheck::Changed;
}

VolumeCommandResult runOnVolume(const CVolumeMgr& engine, const VolumeIdentity& expected,
                                const QList<QStringList>& commands, bool destructive, bool detachLast)
{
    VolumeCommandResult result;
    result.check = checkBeforeCommand(engine, expected, destructive);
    if (result.check != VolumeCheck::Same) {
        writeLog(QStringLiteral("diskutil: %1 is not the volume chosen, nothing done").arg(expected.deviceIdentifier));
        return result;
    }
    result.succeeded = true;
    for (int i = 0; i < commands.size(); ++i) {
        const QStringList& arguments = commands.at(i);
        if (arguments.isEmpty())
            continue;
        result.ran = true;
        if (detachLast && i == commands.size() - 1) {
            result.succeeded = startDetachedProcess(engine.diskUtility(), arguments);
        } else {
            result.succeeded = engine.run(arguments).succeeded();
        }
        if (!result.succeeded)
            break;
    }
    return result;
}
