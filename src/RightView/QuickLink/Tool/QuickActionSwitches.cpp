/*
 * Turns a row of the switch table into a read or a change of the setting behind it: in preference
 * domains where the system reads them, through the desktop's own switches elsewhere, and for night
 * shift in the program's settings file plus a helper program. read answers whether the switch can
 * act and, where there is one, its state. press makes the change and yields the state to show
 * next, or nothing, with a reason in words, when it did not take. No switch state is kept here
 * between calls; it comes from the setting, the desktop or the caller.
 */
#include "RightView/QuickLink/Tool/QuickActionSwitches.h"

#include "Platform/DesktopSwitches.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PreferenceDomains.h"
#include "Platform/ProcessRunner.h"
#include "Platform/PropertyList.h"
#include "Public/AppServices.h"
#include "Public/CommUti.h"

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
    // Text such as "1" decides nothing, which leaves the choice to the caller's value_or.
    default:
        return std::nullopt;
    }
}

bool isDarkStyle(const QVariant& value)
{
    // A missing value is no string and so counts as not dark.
    return value.typeId() == QMetaType::QString
        && value.toString().compare(QLatin1String("Dark"), Qt::CaseInsensitive) == 0;
}

} // namespace

QuickActionSwitches::Services QuickActionSwitches::Services::from(const AppServices& app)
{
    Services services;
    services.preferences = app.preferences;
    services.desktop = std::make_shared<LinuxDesktopSwitches>();
    // The path is asked for at each use, not fixed when the services are made.
    services.settingsFile = [files = app.files] { return CommUti::stringMessagePlistPath(*files); };
    services.startProgram = [](const QString& program, const QStringList& arguments) {
        return startDetachedProcess(program, arguments);
    };
    services.glowsetPath = PlatformFolders::resourcePath(QStringLiteral("glowset"));
    services.systemVersion = [] { return CommUti::getSystemVersion(); };
    services.now = [] { return QDateTime::currentDateTimeUtc(); };
    return services;
}

QuickActionSwitches::QuickActionSwitches(Services services) : m_services(std::move(services)) {}

bool QuickActionSwitches::systemReadsDomains() const
{
    // True implies that preferences is set, so code behind this check can use it without testing
    // the pointer again.
    return m_services.preferences && m_services.preferences->systemReadsDomains();
}

bool QuickActionSwitches::nightShiftAvailable()
{
    // The version limit applies just where the system reads domains; elsewhere the version is not
    // asked and the desktop alone decides.
    if (systemReadsDomains() && m_services.systemVersion() < 1014)
        return false;
    return m_services.desktop->nightLightAvailable();
}

QuickSwitchState QuickActionSwitches::read(QuickSwitchId id)
{
    const QuickSwitch& entry = quickSwitch(id);
    // The pair is availability, then state: this switch is shown off and disabled.
    if (entry.onlyWhereSystemReadsDomains && !systemReadsDomains())
        return {false, false};
    // A state the desktop answers tells that the switch can act: nothing means it cannot.
    const auto fromDesktop = [](std::optional<bool> on) { return QuickSwitchState{on.has_value(), on.value_or(false)}; };
    switch (entry.read) {
    case QuickSwitchRead::Preference:
        return {true, readPreference(entry)};
    case QuickSwitchRead::DoNotDisturb:
        if (systemReadsDomains())
            return {true, readPreference(entry)};
        return fromDesktop(m_services.desktop->doNotDisturb());
    case QuickSwitchRead::DarkLook:
        if (systemReadsDomains())
            return {true, isDarkModeEnabled()};
        return fromDesktop(m_services.desktop->darkLook());
    case QuickSwitchRead::NightShiftSetting:
        if (!nightShiftAvailable())
            return {false, false};
        return {true, readNightShift(entry)};
    case QuickSwitchRead::BluetoothPower:
        return fromDesktop(m_services.desktop->bluetoothPowered());
    case QuickSwitchRead::PageFlag: // sleep prevention
        // The state is left out on purpose: the page remembers it, and a false here would
        // overwrite what it shows.
        return {m_services.desktop->displaySleepHoldAvailable(), std::nullopt};
    case QuickSwitchRead::Nothing: // the screen saver
        return {m_services.desktop->screenSaverAvailable(), std::nullopt};
    }
    return {};
}

std::optional<bool> QuickActionSwitches::readPreference(const QuickSwitch& entry) const
{
    const QVariant value = m_services.preferences->value(QString::fromLatin1(entry.domain),
                                                         QString::fromLatin1(entry.key), entry.host);
    // The stored value is settled first, then turned into the button's sense. With a missing key,
    // keyMissingMeans true and onWhenKeyTrue false, the key counts as true and the button is off.
    const bool keyTrue = truthOf(value).value_or(entry.keyMissingMeans);
    return entry.onWhenKeyTrue ? keyTrue : !keyTrue;
}

std::optional<bool> QuickActionSwitches::press(QuickSwitchId id, bool shownOn, QString* whyNot)
{
    const QuickSwitch& entry = quickSwitch(id);
    const std::optional<bool> now = runPress(entry, shownOn);
    // The text is written just for a press that did not take; otherwise the caller's string is
    // left untouched.
    if (!now && whyNot)
        *whyNot = whyNotTaken(entry);
    return now;
}

QString QuickActionSwitches::whyNotTaken(const QuickSwitch& entry)
{
    // Follows the order of runPress, so the reason given belongs to the first test that stopped
    // the press. Availability is asked again here, after the failure, to tell a switch that cannot
    // act from one that refused.
    if (entry.onlyWhereSystemReadsDomains && !systemReadsDomains())
        return QStringLiteral("这项设置只有 macOS 的访达和程序坞会读取。");
    switch (entry.toggle) {
    case QuickSwitchToggle::FlipPreference:
    case QuickSwitchToggle::SetFromButton:
        return QStringLiteral("偏好设置文件无法读取或写入。");
    case QuickSwitchToggle::DoNotDisturb:
        return systemReadsDomains() ? QStringLiteral("通知中心的设置文件无法读取或写入。")
                                    : QStringLiteral("桌面的通知设置无法更改。");
    case QuickSwitchToggle::DarkMode:
        if (!systemReadsDomains())
            return QStringLiteral("桌面的外观设置无法更改。");
        return m_services.systemVersion() < 1014 ? QStringLiteral("此系统版本没有深色模式。")
                                                 : QStringLiteral("外观设置无法写入。");
    case QuickSwitchToggle::NightShift:
        return nightShiftAvailable() ? QStringLiteral("夜览程序无法启动，或程序的设置文件无法写入。")
                                     : QStringLiteral("桌面没有可以切换的夜间模式。");
    case QuickSwitchToggle::BluetoothPower:
        return QStringLiteral("蓝牙控制器没有响应。");
    case QuickSwitchToggle::SleepHold:
        return m_services.desktop->displaySleepHoldAvailable() ? QStringLiteral("登录管理器没有接受阻止休眠的请求。")
                                                               : QStringLiteral("没有可以阻止休眠的登录管理器（logind）。");
    case QuickSwitchToggle::ScreenSaver:
        return m_services.desktop->screenSaverAvailable() ? QStringLiteral("屏幕保护程序没有启动。")
                                                          : QStringLiteral("这台电脑上没有可以启动的屏幕保护程序。");
    }
    return QString();
}

std::optional<bool> QuickActionSwitches::runPress(const QuickSwitch& entry, bool shownOn)
{
    // Nothing means the change was not taken, while false is a success whose new state is off.
    // Callers must keep the two apart: a released sleep hold returns false.
    if (entry.onlyWhereSystemReadsDomains && !systemReadsDomains())
        return std::nullopt;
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
        // Bluetooth works from the state the button showed, without reading the controller first.
        if (!m_services.desktop->setBluetoothPowered(!shownOn))
            return std::nullopt;
        return !shownOn;
    case QuickSwitchToggle::SleepHold:
        if (shownOn) {
            // Letting go of the hold has no failure branch; the answer is off.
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
        // A flip starts from the stored value, not from the button, which may be out of date. If
        // the entries cannot be had, nothing is written, since there is no state to invert.
        const std::optional<QVariantMap> all = m_services.preferences->entries(domain, entry.host);
        if (!all)
            return std::nullopt;
        // A missing key is inverted from its default: with keyMissingMeans true, the first flip
        // writes false.
        newKey = !truthOf(all->value(key)).value_or(entry.keyMissingMeans);
    }
    if (!m_services.preferences->setValues(domain, {{key, newKey}}, entry.host))
        return std::nullopt;
    // Comes after the write has gone through, so the application starts up with the new value in
    // place.
    m_services.desktop->relaunchApplication(QString::fromLatin1(entry.relaunchName),
                                            QString::fromLatin1(entry.relaunchBundleId));
    // Translates the key back into the button's sense: with onWhenKeyTrue false, a key now true
    // means off.
    return entry.onWhenKeyTrue ? newKey : !newKey;
}

std::optional<bool> QuickActionSwitches::flipDoNotDisturb(const QuickSwitch& entry)
{
    if (!systemReadsDomains()) {
        // The desktop's own setting, flipped from the state it is in.
        const std::optional<bool> on = m_services.desktop->doNotDisturb();
        // The missing state is tested first, so the value is read just when there is one, and the
        // desktop is not told to change from an unknown state.
        if (!on || !m_services.desktop->setDoNotDisturb(!*on))
            return std::nullopt;
        return !*on;
    }
    // The state to invert comes from exactly this host's file of the domain; a file that is there
    // but cannot be read decides nothing and is left alone. No file yet means off.
    const QString domain = QString::fromLatin1(entry.domain);
    const QString key = QString::fromLatin1(entry.key);
    const std::optional<QVariantMap> all = m_services.preferences->entries(domain, Host::Current);
    if (!all)
        return std::nullopt;
    const bool on = truthOf(all->value(key)).value_or(false);
    QVariantMap change{{key, !on}};
    // The date accompanies switching on; switching off hands over the flag alone.
    if (!on)
        // A date value, to the second, as the notification centre keeps it (and as an XML list can
        // hold it).
        change.insert(kDoNotDisturbDate, QDateTime::fromSecsSinceEpoch(m_services.now().toSecsSinceEpoch(), QTimeZone::utc()));
    if (!m_services.preferences->setValues(domain, change, Host::Current))
        return std::nullopt;
    return !on;
}

bool QuickActionSwitches::isDarkModeEnabled()
{
    // Reading and switching share this answer, so a press inverts the same look the page reads.
    // "Dark" in either of the two files settles it. Failing that, a version below 1014 is light,
    // and otherwise the desktop decides, with no answer counting as light.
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
    // The look is read afresh, so the press inverts the actual state even if the button showed
    // another.
    const bool dark = isDarkModeEnabled();
    if (!systemReadsDomains()) {
        // The desktop's own look is the setting.
        if (!m_services.desktop->setDarkLook(!dark))
            return std::nullopt;
        return !dark;
    }
    if (m_services.systemVersion() < 1014)
        return std::nullopt; // before 10.14 there is no dark look to switch
    // The new look counts once anything took it: the desktop, or either of the global domain's files.
    const bool desktopTook = m_services.desktop->setDarkLook(!dark);
    // Going light passes an invalid QVariant, not a style name, in keeping with isDarkStyle, which
    // takes anything but the text "Dark" as not dark. Automatic switching is set to false in both
    // directions, so a look chosen by hand is not changed again by the schedule.
    const QVariantMap change{{kInterfaceStyle, dark ? QVariant() : QVariant(QStringLiteral("Dark"))},
                             {kSwitchesAutomatically, false}};
    // The three writes are made before any result is tested. Joined in one || expression they
    // would stop at the first success and leave the other places on the old look.
    const bool anyHostTook = m_services.preferences->setValues(kGlobalDomain, change, Host::Any);
    const bool thisHostTook = m_services.preferences->setValues(kGlobalDomain, change, Host::Current);
    if (!desktopTook && !anyHostTook && !thisHostTook)
        return std::nullopt;
    return !dark;
}

std::optional<bool> QuickActionSwitches::readNightShift(const QuickSwitch& entry) const
{
    const std::optional<QVariantMap> settings = PropertyList::readDictionary(m_services.settingsFile());
    // A file that cannot be read, a missing key and a value of another type all give a definite
    // off, so the page gets a state to show in each case.
    return settings && truthOf(settings->value(QString::fromLatin1(entry.key))).value_or(false);
}

std::optional<bool> QuickActionSwitches::flipNightShift(const QuickSwitch& entry)
{
    if (!nightShiftAvailable())
        return std::nullopt;
    const QString path = m_services.settingsFile();
    const QString key = QString::fromLatin1(entry.key);
    const std::optional<QVariantMap> settings = PropertyList::readDictionary(path);
    // Read the same way as in readNightShift, so a file not there yet counts as off and the first
    // press switches on.
    const bool on = settings && truthOf(settings->value(key)).value_or(false);
    // The flag is the switch's state, beside the program's other settings: a file that cannot be
    // read or written back whole is left as it is, and the night light too.
    if (!PropertyList::updateDictionaryFile(path, {{key, !on}}))
        return std::nullopt;
    // The flag is already written at this point and the program comes second, with "50" for
    // switching on and "0" for switching off. If it does not start, the old flag is put back, so
    // that a later read does not report a change that never happened.
    if (!m_services.startProgram(m_services.glowsetPath, {on ? QStringLiteral("0") : QStringLiteral("50")})) {
        PropertyList::updateDictionaryFile(path, {{key, on}});
        return std::nullopt;
    }
    return !on;
}
