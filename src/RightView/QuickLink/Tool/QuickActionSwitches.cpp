#include "RightView/QuickLink/Tool/QuickActionSwitches.h"

#include "Platform/DesktopSwitches.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PreferenceDomains.h"
#include "Platform/ProcessRunner.h"
#include "Platform/PropertyList.h"
#include "Public/AppServices.h"
#include "Public/CommUti.h"

#include <QLocale>
#include <QTimeZone>

namespace {

using Host = PreferenceDomains::Host;

const QString kGlobalDomain = QStringLiteral("Apple Global Domain");
const QString kInterfaceStyle = QStringLiteral("AppleInterfaceStyle");
const QString kSwitchesAutomatically = QStringLiteral("AppleInterfaceStyleSwitchesAutomatically");
const QString kDoNotDisturbDate = QStringLiteral("doNotDisturbDate");

// A boolean, or a number (non-zero is true); nothing for any other type or no value.
std::optional<bool> truthOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    default:
        return std::nullopt;
    }
}

bool isDarkStyle(const QVariant& value)
{
    return value.typeId() == QMetaType::QString
        && value.toString().compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0;
}

} // namespace

QuickActionSwitches::Services QuickActionSwitches::Services::from(const AppServices& app)
{
    Services services;
    services.preferences = app.preferences;
    services.desktop = std::make_shared<LinuxDesktopSwitches>();
    services.settingsFile = [] { return CommUti::stringMessagePlistPath(); };
    services.startProgram = [](const QString& program, const QStringList& arguments) {
        return startDetachedProcess(program, arguments);
    };
    services.glowsetPath = PlatformFolders::resourcePath(QStringLiteral("glowset"));
    services.systemVersion = [] { return CommUti::getSystemVersion(); };
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    return services;
}

QuickActionSwitches::QuickActionSwitches(Services services) : m_services(std::move(services)) {}

QString QuickActionSwitches::doNotDisturbDateText(const QDateTime& time)
{
    return QLocale::c().toString(time.toTimeZone(QTimeZone::utc()), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(" +000");
}

bool QuickActionSwitches::systemReadsDomains() const
{
    return m_services.preferences && m_services.preferences->systemReadsDomains();
}

bool QuickActionSwitches::isAvailable(QuickSwitchId id) const
{
    const QuickSwitch& entry = quickSwitch(id);
    if (entry.onlyWhereSystemReadsDomains && !systemReadsDomains())
        return false;
    if (id == QuickSwitchId::NightShift && systemReadsDomains() && m_services.systemVersion() < 1014)
        return false;
    return true;
}

std::optional<bool> QuickActionSwitches::read(QuickSwitchId id)
{
    const QuickSwitch& entry = quickSwitch(id);
    if (!isAvailable(id))
        return false;
    switch (entry.read) {
    case QuickSwitchRead::Preference:
        return readPreference(entry);
    case QuickSwitchRead::DarkLook:
        return isDarkModeEnabled();
    case QuickSwitchRead::NightShiftSetting:
        return readNightShift(entry);
    case QuickSwitchRead::BluetoothPower:
        return m_services.desktop->bluetoothPowered().value_or(false);
    case QuickSwitchRead::PageFlag:
    case QuickSwitchRead::Nothing:
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<bool> QuickActionSwitches::readPreference(const QuickSwitch& entry) const
{
    const QVariant value = m_services.preferences->value(QString::fromLatin1(entry.domain),
                                                         QString::fromLatin1(entry.key), entry.host);
    const bool keyTrue = truthOf(value).value_or(entry.keyMissingMeans);
    return entry.onWhenKeyTrue ? keyTrue : !keyTrue;
}

std::optional<bool> QuickActionSwitches::press(QuickSwitchId id, bool shownOn)
{
    if (!isAvailable(id))
        return std::nullopt;
    const QuickSwitch& entry = quickSwitch(id);
    switch (entry.toggle) {
    case QuickSwitchToggle::FlipPreference:
    case QuickSwitchToggle::SetFromButton:
        return flipPreference(entry, shownOn);
    case QuickSwitchToggle::DoNotDisturb:
        return flipDoNotDisturb(entry);
    case QuickSwitchToggle::DarkMode:
        return switchDarkMode();
    case QuickSwitchToggle::NightShift:
        return flipNightShift(entry);
    case QuickSwitchToggle::BluetoothPower:
        if (!m_services.desktop->setBluetoothPowered(!shownOn))
            return std::nullopt;
        return !shownOn;
    case QuickSwitchToggle::SleepHold:
        if (shownOn) {
            m_services.desktop->releaseDisplaySleep();
            return false;
        }
        if (!m_services.desktop->preventDisplaySleep())
            return std::nullopt;
        return true;
    case QuickSwitchToggle::ScreenSaver:
        if (!m_services.desktop->startScreenSaver())
            return std::nullopt;
        return false; // nothing to show: the screen saver has no state
    }
    return std::nullopt;
}

std::optional<bool> QuickActionSwitches::flipPreference(const QuickSwitch& entry, bool shownOn)
{
    const QString domain = QString::fromLatin1(entry.domain);
    const QString key = QString::fromLatin1(entry.key);
    bool newKey = false;
    if (entry.toggle == QuickSwitchToggle::SetFromButton) {
        // The key follows the button: on when it showed off.
        newKey = entry.onWhenKeyTrue ? !shownOn : shownOn;
    } else {
        const std::optional<QVariantMap> all = m_services.preferences->entries(domain, entry.host);
        if (!all)
            return std::nullopt;
        newKey = !truthOf(all->value(key)).value_or(entry.keyMissingMeans);
    }
    if (!m_services.preferences->setValues(domain, {{key, newKey}}, entry.host))
        return std::nullopt;
    m_services.desktop->relaunchApplication(QString::fromLatin1(entry.relaunchName),
                                            QString::fromLatin1(entry.relaunchBundleId));
    return entry.onWhenKeyTrue ? newKey : !newKey;
}

std::optional<bool> QuickActionSwitches::flipDoNotDisturb(const QuickSwitch& entry)
{
    // The state to invert comes from exactly this host's file of the domain; a file that is there
    // but cannot be read decides nothing and is left alone. No file yet means off.
    const QString domain = QString::fromLatin1(entry.domain);
    const QString key = QString::fromLatin1(entry.key);
    const std::optional<QVariantMap> all = m_services.preferences->entries(domain, Host::Current);
    if (!all)
        return std::nullopt;
    const bool on = truthOf(all->value(key)).value_or(false);
    QVariantMap change{{key, !on}};
    if (!on)
        change.insert(kDoNotDisturbDate, doNotDisturbDateText(m_services.now()));
    if (!m_services.preferences->setValues(domain, change, Host::Current))
        return std::nullopt;
    return !on;
}

bool QuickActionSwitches::isDarkModeEnabled()
{
    if (systemReadsDomains()) {
        if (isDarkStyle(m_services.preferences->value(kGlobalDomain, kInterfaceStyle, Host::Any))
            || isDarkStyle(m_services.preferences->value(kGlobalDomain, kInterfaceStyle, Host::Current)))
            return true;
        if (m_services.systemVersion() < 1014)
            return false;
    }
    return m_services.desktop->darkLook().value_or(false);
}

std::optional<bool> QuickActionSwitches::switchDarkMode()
{
    const bool dark = isDarkModeEnabled();
    if (!systemReadsDomains()) {
        // The desktop's own look is the setting.
        if (!m_services.desktop->setDarkLook(!dark))
            return std::nullopt;
        return !dark;
    }
    if (m_services.systemVersion() < 1014)
        return !dark; // before 10.14 there is no dark look to switch; the button still shows the inverse
    m_services.desktop->setDarkLook(!dark); // the desktop follows where it can; its answer is not needed
    const QVariantMap change{{kInterfaceStyle, dark ? QVariant() : QVariant(QStringLiteral("Dark"))},
                             {kSwitchesAutomatically, false}};
    m_services.preferences->setValues(kGlobalDomain, change, Host::Any);
    m_services.preferences->setValues(kGlobalDomain, change, Host::Current);
    return !dark;
}

std::optional<bool> QuickActionSwitches::readNightShift(const QuickSwitch& entry) const
{
    const std::optional<QVariantMap> settings = PropertyList::readDictionary(m_services.settingsFile());
    return settings && truthOf(settings->value(QString::fromLatin1(entry.key))).value_or(false);
}

std::optional<bool> QuickActionSwitches::flipNightShift(const QuickSwitch& entry)
{
    const QString path = m_services.settingsFile();
    const QString key = QString::fromLatin1(entry.key);
    std::optional<QVariantMap> settings = PropertyList::readDictionary(path);
    const bool on = settings && truthOf(settings->value(key)).value_or(false);
    // The file holds the program's other settings too: one that cannot be read is not replaced.
    if (settings) {
        settings->insert(key, !on);
        PropertyList::writeFile(path, *settings);
    }
    m_services.startProgram(m_services.glowsetPath, {on ? QStringLiteral("0") : QStringLiteral("50")});
    return !on;
}
