#include "Platform/OutputVolume.h"
#include "Platform/ProcessRunner.h"
#include "Public/AppServices.h"
#include "Tab/Monitor/GetSystemInfo.h"
#include "support/TempHome.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A script that writes a mebibyte of blanks, then the answer a well-behaved tool would give.
QString floodThen(const char* answer)
{
    return QStringLiteral("head -c 1048576 /dev/zero | tr '\\0' ' '; printf '%s\\n' '%1'").arg(QLatin1String(answer));
}

} // namespace

// The power manager's report as the program runs it: a tool that floods its output is stopped
// after a few KiB, and what it would have said after that counts for nothing.
TEST(GetSystemInfo, APowerManagerThatFloodsItsOutputIsStoppedAndSaysNothing)
{
    const auto programsRunner = GetSystemInfo::Services::from(AppServices{}).runTool;
    GetSystemInfo::Services services;
    services.runTool = [&](const QString&, const QStringList&, int timeoutMs) {
        return programsRunner(QStringLiteral("/bin/sh"),
                              {QStringLiteral("-c"), floodThen(" -InternalBattery-0\t85%; discharging; 3:12 remaining")},
                              timeoutMs);
    };
    GetSystemInfo info(services);
    info.takeBatteryAndTemperature(info.sample());
    EXPECT_EQ(info.batteryB(), std::nullopt);
    EXPECT_EQ(info.batteryT(), std::nullopt);

    const ProcessResult run = programsRunner(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), floodThen("")}, 2000);
    EXPECT_TRUE(run.outputTooLarge);
    EXPECT_LE(run.output.size(), GetSystemInfo::kToolOutputBytes);
}

// The sound server's client: one that floods its answer gives no volume and sets nothing.
TEST(LinuxOutputVolume, AClientThatFloodsItsOutputIsStopped)
{
    TempHome home;
    const QString wpctl = home.writeFile(QStringLiteral("bin/wpctl"),
                                         ("#!/bin/sh\n" + floodThen("Volume: 0.40")).toUtf8() + "\n");
    QFile::setPermissions(wpctl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LinuxOutputVolume volume({home.file(QStringLiteral("bin"))});
    EXPECT_EQ(volume.defaultDeviceVolume(), std::nullopt);
    EXPECT_FALSE(volume.setDefaultDeviceVolume(0.5f));

    // The same client answering in a line is read.
    home.writeFile(QStringLiteral("bin/wpctl"), "#!/bin/sh\necho 'Volume: 0.40'\n");
    EXPECT_EQ(volume.defaultDeviceVolume(), std::optional<float>(0.4f));
    EXPECT_TRUE(volume.setDefaultDeviceVolume(0.5f));
}
