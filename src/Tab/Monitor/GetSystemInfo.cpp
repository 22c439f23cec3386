/*
 * Measures CPU load, memory, temperature and battery, and keeps them as display texts. The
 * measuring goes through a set of services, each of which may be unset and is checked before use.
 * sample gathers everything into a separate value and changes no stored text. The two take methods
 * copy that value in afterwards, so slow work and the update of the texts can run on different
 * threads.
 */
#include "Tab/Monitor/GetSystemInfo.h"

#include "Platform/ProcessRunner.h"
#include "Public/AppServices.h"
#include "Tab/LiSd/MenuMeterDefaults.h"
#include "Tab/LiSd/TemperatureReader.h"
#include "Tab/Monitor/HqCpuMonitor.h"
#include "Tab/Monitor/HqMemoryMonitor.h"

#include <algorithm>

GetSystemInfo::Services GetSystemInfo::Services::from(const AppServices& app)
{
    Services services;
    services.cpuMonitor = app.cpuMonitor;
    services.memoryMonitor = app.memoryMonitor;
    // The sensor the user chose, or the reader's default; nothing while it cannot be read.
    if (TemperatureReader* temperatures = app.temperatures) {
        // The function keeps plain pointers, so the reader and the defaults must outlive it. The
        // chosen sensor is looked up at each call, so a changed setting counts from the next
        // sample.
        services.cpuTemperature = [temperatures, defaults = app.defaults]() -> std::optional<float> {
            QString sensor = defaults ? MenuMeterDefaults(*defaults).cpuTemperatureSensor() : MenuMeterDefaults::kDefaultSensor;
            if (sensor == MenuMeterDefaults::kDefaultSensor)
                sensor = temperatures->defaultSensor();
            const float degrees = temperatures->temperatureOfSensorWithName(sensor);
            // The exact comparison works because the reader returns this very constant, while a
            // real reading is a multiple of 1/256 and cannot equal it.
            if (degrees == TemperatureReader::kUnreadable)
                return std::nullopt;
            return degrees;
        };
    }
    services.runTool = [](const QString& program, const QStringList& arguments, int timeoutMs) {
        return runProcess(program, arguments, OutputChannels::Separate, {}, timeoutMs, kToolOutputBytes);
    };
    return services;
}

GetSystemInfo::GetSystemInfo(Services services) : m_services(std::move(services))
{
    if (m_services.cpuMonitor)
        m_cpuCount = m_services.cpuMonitor->getNumCPUs();
}

QString GetSystemInfo::percentText(double percent) { return QString::asprintf("%.1f%%", percent); }

std::optional<QString> GetSystemInfo::cpuText(const std::optional<QList<CpuShare>>& shares, unsigned cpuCount)
{
    if (!shares || cpuCount == 0 || shares->isEmpty() || shares->size() != qsizetype(cpuCount))
        return std::nullopt;
    float sum = 0;
    for (const CpuShare& share : *shares)
        sum += float(share.user) + float(share.system);
    // Two processors with user plus system of 0.3 and 0.2 sum to 0.5; the mean 0.25 becomes
    // "25.0%".
    const float mean = std::clamp(sum / float(cpuCount), 0.0f, 1.0f);
    return percentText(double(mean * 100.0f));
}

GetSystemInfo::Sample GetSystemInfo::sample() const
{
    Sample sample;
    const std::optional<float> temperature = m_services.cpuTemperature ? m_services.cpuTemperature() : std::nullopt;
    // The temperature text is set even without a reading: the fallback prints as "-273.1°C", since
    // the float lies just under 273.15 in size.
    sample.cpuTemp = QString::asprintf("%.1f°C", double(temperature.value_or(-273.15f)));

    if (m_services.cpuMonitor) {
        // Measured by the sample's own processors: one going offline or coming back does not stop
        // the figure.
        const std::optional<QList<CpuShare>> shares = m_services.cpuMonitor->monitorCPU();
        // Missing shares pass a count of 0, for which cpuText returns nothing.
        sample.cpuB = cpuText(shares, shares ? unsigned(shares->size()) : 0);
    }
    if (m_services.memoryMonitor) {
        if (const std::optional<double> percent = m_services.memoryMonitor->usagePercent().usedPercent())
            sample.memoryB = percentText(double(float(*percent)));
    }

    if (m_services.runTool) {
        // Blocks the calling thread until the tool ends or the time-out passes.
        const ProcessResult result = m_services.runTool(QStringLiteral("/usr/bin/pmset"),
                                                        {QStringLiteral("-g"), QStringLiteral("batt")}, kToolTimeoutMs);
        // A tool that could not start or had to be stopped (late, or writing far more than a
        // report) says nothing.
        if (result.started && !result.timedOut && !result.outputTooLarge)
            sample.batteryReport = QString::fromUtf8(result.output);
    }
    return sample;
}

void GetSystemInfo::takeBatteryAndTemperature(const Sample& sample)
{
    m_cpuTemp = sample.cpuTemp;
    // An empty report contains none of the words searched for, so the battery texts stay as they
    // were.
    m_battery.readReport(sample.batteryReport);
}

void GetSystemInfo::takeLoad(const Sample& sample)
{
    // An unset text means no new figure, and the previous one stays on show.
    if (sample.cpuB)
        m_cpuB = sample.cpuB;
    if (sample.memoryB)
        m_memoryB = sample.memoryB;
}
