/*
 * Finds the system version and answers selector queries about it. current prefers the override and
 * otherwise uses a triple read once from the property list by way of readProductVersion and
 * parseProductVersion. gestalt asks current each time, so an override reaches its answers too.
 */
#include "Platform/SystemVersion.h"

#include "Platform/PropertyList.h"

#include <QStringList>
#include <algorithm>
#include <mutex>

namespace {

std::mutex overrideMutex;
// Returns a reference to the shared value, so callers must hold overrideMutex for as long as they
// use it.
std::optional<SystemVersionTriple>& overrideValue()
{
    static std::optional<SystemVersionTriple> value;
    return value;
}

} // namespace

namespace SystemVersion {

QString systemVersionPlistPath() { return QStringLiteral("/System/Library/CoreServices/SystemVersion.plist"); }

SystemVersionTriple current()
{
    {
        // The lock covers only the override, which is copied out while it is held; the file is
        // read without it.
        std::lock_guard lock(overrideMutex);
        if (overrideValue())
            return *overrideValue();
    }
    // The system does not change while the program runs; read the file once.
    static const SystemVersionTriple version =
        readProductVersion(systemVersionPlistPath()).value_or(SystemVersionTriple{});
    // The first reading stays for the whole run, even when it failed and gave the default triple.
    // An override set later does not disturb it.
    return version;
}

void setOverride(std::optional<SystemVersionTriple> version)
{
    std::lock_guard lock(overrideMutex);
    overrideValue() = version;
}

std::optional<SystemVersionTriple> parseProductVersion(const QString& text)
{
    // An empty text splits into one empty part, so it passes the count and is refused by the digit
    // check below, as is the last part of "10.".
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return std::nullopt;
    int numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // Only plain decimal digits: toInt alone would also take "+1" or " 1".
        if (part.isEmpty() || !std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
            return std::nullopt;
        bool ok = false;
        numbers[i] = part.toInt(&ok);
        // Digits alone can still be too large for an int, as in "99999999999".
        if (!ok)
            return std::nullopt;
    }
    return SystemVersionTriple{numbers[0], numbers[1], numbers[2]};
}

std::optional<SystemVersionTriple> readProductVersion(const QString& plistPath)
{
    const std::optional<QVariantMap> plist = PropertyList::readDictionary(plistPath);
    if (!plist)
        return std::nullopt;
    const QVariant value = plist->value(QStringLiteral("ProductVersion"));
    // Only a string is taken; a version stored as a number is refused, not converted.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return parseProductVersion(value.toString());
}

bool gestalt(quint32 code, qint32* response)
{
    const SystemVersionTriple version = current();
    qint32 answer = 0;
    if (code == selector("sysv")) {
        // The major number is split into two decimal digits of four bits each: 11.2.3 gives
        // 0x1000, 0x100, 0x20 and 3, together 0x1123. The clamps keep each part within its own
        // digits.
        const int major = std::clamp(version.major, 0, 99);
        answer = ((major / 10) << 12) | ((major % 10) << 8) | (std::clamp(version.minor, 0, 9) << 4)
            | std::clamp(version.bugFix, 0, 9);
    } else if (code == selector("sys1")) {
        answer = version.major;
    } else if (code == selector("sys2")) {
        answer = version.minor;
    } else if (code == selector("sys3")) {
        answer = version.bugFix;
    } else {
        return false;
    }
    // With a null response the caller learns only whether the selector is known.
    if (response)
        *response = answer;
    return true;
}

} // namespace SystemVersion
