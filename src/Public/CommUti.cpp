/*
 * Turns byte counts into size texts and back, and answers questions about the system, the user's
 * folders and the settings file. Its functions share no variables, so each call stands alone. The
 * size texts come in two families, 1024-based with two decimals and 1000-based with trailing zeros
 * removed; volSpaceFromString reads the first by its suffix. Version queries all pass through
 * getSystemVersionMajorMinorBugFix, which falls back to 10, 0, 0. The settings path is built
 * first, its folder made if needed, and only then is a missing file seeded.
 */
#include "Public/CommUti.h"

#include "Platform/FileOperations.h"
#include "Platform/FileTree.h"
#include "Platform/NetworkReachability.h"
#include "Platform/OwnFile.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Platform/SystemVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace {

// ---- Size texts ----

// The leading decimal number of a text (after white space; an optional sign, digits, a fraction
// and an exponent), read in the C locale whatever the user's language; 0 when there is none.
double leadingNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    // Bounds are checked inside the lambda, so the scans below can ask about the position just
    // past the end.
    auto isDigit = [&](qsizetype k) { return k < n && bytes.at(k) >= '0' && bytes.at(k) <= '9'; };
    while (i < n && (bytes.at(i) == ' ' || bytes.at(i) == '\t' || bytes.at(i) == '\n'))
        ++i;
    const qsizetype start = i;
    if (i < n && (bytes.at(i) == '+' || bytes.at(i) == '-'))
        ++i;
    bool digits = false;
    while (isDigit(i)) {
        ++i;
        digits = true;
    }
    if (i < n && bytes.at(i) == '.') {
        ++i;
        while (isDigit(i)) {
            ++i;
            digits = true;
        }
    }
    // A lone sign or point is not a number; at least one digit before or after the point is
    // needed.
    if (!digits)
        return 0;
    if (i < n && (bytes.at(i) == 'e' || bytes.at(i) == 'E')) {
        qsizetype k = i + 1;
        if (k < n && (bytes.at(k) == '+' || bytes.at(k) == '-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    return bytes.mid(start, i - start).toDouble(); // QByteArray::toDouble always uses the C locale
}

} // namespace

// ---- Size texts ----

QString CommUti::convertVolSpace(quint64 bytes)
{
    // The float keeps 24 significant bits, so large counts are rounded here. The factors below are
    // exact powers of two and add no further rounding in the normal range: 1572864 times 2^-20 is
    // 1.5, shown as "1.50 MB".
    const float value = float(bytes);
    if (bytes < 0x100000ULL)
        return QString::asprintf("%0.2f KB", double(value * 0x1p-10f));
    if (bytes < 0x40000000ULL)
        return QString::asprintf("%0.2f MB", double(value * 0x1p-20f));
    return QString::asprintf("%0.2f GB", double(value * 0x1p-30f));
}

QString CommUti::longlongConvertVolSpace(qint64 bytes)
{
    const double value = double(bytes);
    // Negative counts also satisfy this test, so -5 gives "-5 byte" and the larger units only ever
    // see 1024 or more.
    if (bytes < 1024)
        return QString::asprintf("%.0f byte", double(float(bytes)));
    if (bytes < 0x100000LL)
        return QString::asprintf("%0.2f KB", double(float(value / 1024.0)));
    if (bytes < 0x40000000LL)
        return QString::asprintf("%0.2f MB", double(float(value / 1048576.0)));
    if (bytes < 0x10000000000LL)
        return QString::asprintf("%0.2f GB", double(float(value / 1073741824.0)));
    return QString::asprintf("%0.2f TB", double(float(value / 1099511627776.0)));
}

QString CommUti::longlongDiskSize(qint64 bytes) { return longlongConvertVolSpace(bytes); }

quint64 CommUti::volSpaceFromString(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // Three characters are dropped for the space and the two-letter unit, so "1.50 MB" leaves
    // "1.50"; with the MB unit the result is 1572864.
    const float value = float(leadingNumber(text.left(text.size() - 3)));
    if (value == 0.0f)
        return 0;
    double unit = 0;
    if (text.endsWith(QLatin1String("KB")))
        unit = 1024.0;
    else if (text.endsWith(QLatin1String("MB")))
        unit = 1048576.0;
    else if (text.endsWith(QLatin1String("GB")))
        unit = 1073741824.0;
    else if (text.endsWith(QLatin1String("TB")))
        unit = 1099511627776.0;
    else
        return 0;
    const double product = double(value) * unit;
    // Negative and out-of-range values are no size text; keep the conversion defined for them.
    if (!(product > 0))
        return 0;
    // 2^64 does not fit in a quint64, and converting it would be undefined, so the largest value
    // is given. "16777216.00 TB" is 2^24 times 2^40 and lands exactly on this limit.
    if (product >= 18446744073709551616.0)
        return ~quint64(0);
    return quint64(product);
}

QString CommUti::convertLeftoverSpace(quint64 bytes)
{
    if (bytes < 1000)
        return QString::asprintf("%llu Byte", static_cast<unsigned long long>(bytes));
    // 1000-based, as file sizes are shown to users: whole kilobytes, then one and two decimals.
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    // Decimals for each entry of units, in the same order; the two arrays and lastUnit must change
    // together.
    static const int decimals[] = {0, 1, 2, 2, 2, 2};
    constexpr int lastUnit = 5;
    double value = double(bytes) / 1000.0;
    int unit = 0;
    // 1600000 bytes start as 1600 KB and become 1.6 MB after one step. The unit limit keeps the
    // index inside both arrays.
    while (value >= 1000.0 && unit < lastUnit) {
        value /= 1000.0;
        ++unit;
    }
    QString number = QString::number(value, 'f', decimals[unit]);
    // The rounded text is tested, not the value, because the loop above sees only the unrounded
    // one. 999600 bytes are 999.6 KB, which rounds to "1000"; dividing once more gives 0.9996 MB,
    // printed as "1.0" and then trimmed to "1 MB".
    if (number.toDouble() >= 1000.0 && unit < lastUnit) {
        // Rounding reached the next unit ("1000 KB" is "1 MB").
        value /= 1000.0;
        ++unit;
        number = QString::number(value, 'f', decimals[unit]);
    }
    // Zeros are dropped only after a decimal point. Without this test "100" KB, which has no
    // decimals, would be cut to "1".
    if (number.contains(QLatin1Char('.'))) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char('.')))
            number.chop(1);
    }
    return number + QLatin1Char(' ') + QLatin1String(units[unit]);
}

quint64 CommUti::sizeOfFileRef(const QString& path)
{
    // An empty path names no file and is answered here without starting a walk.
    if (path.isEmpty())
        return 0;
    return FileTree::logicalSize(QFile::encodeName(path));
}

// ---- System version ----

int CommUti::getSystemVersion()
{
    int major = 0;
    int minor = 0;
    getSystemVersionMajorMinorBugFix(&major, &minor, nullptr);
    // The minor is padded to two digits so that joined versions compare in order: 10.9 gives "10"
    // and "09", so 1009, which stays below 1013 for 10.13.
    QString minorText = QString::asprintf("%u", unsigned(minor));
    if (minor < 10)
        minorText = QString::asprintf("0%u", unsigned(minor));
    return (QString::asprintf("%u", unsigned(major)) + minorText).toInt();
}

void CommUti::getSystemVersionMajorMinorBugFix(int* major, int* minor, int* bugFix)
{
    // These defaults stay in place unless an answer below is complete.
    int parts[3] = {10, 0, 0};
    qint32 answer = 0;
    if (SystemVersion::gestalt(SystemVersion::selector("sysv"), &answer)) {
        // The packed answer has one hexadecimal digit each for minor and bug fix, so it cannot
        // express a number above 15. Answers up to 0x103F are decoded directly; for later ones the
        // three separate selectors are asked.
        if (answer <= 0x103F) {
            decodeSystemVersionBcd(quint32(answer), &parts[0], &parts[1], &parts[2]);
        } else {
            // The numbers are gathered apart from parts and copied only when all three queries
            // succeed, so a partial failure cannot mix real numbers with the defaults.
            qint32 numbers[3] = {0, 0, 0};
            if (SystemVersion::gestalt(SystemVersion::selector("sys1"), &numbers[0])
                && SystemVersion::gestalt(SystemVersion::selector("sys2"), &numbers[1])
                && SystemVersion::gestalt(SystemVersion::selector("sys3"), &numbers[2])) {
                parts[0] = numbers[0];
                parts[1] = numbers[1];
                parts[2] = numbers[2];
            }
        }
    }
    if (major)
        *major = parts[0];
    if (minor)
        *minor = parts[1];
    if (bugFix)
        *bugFix = parts[2];
}

void CommUti::decodeSystemVersionBcd(quint32 bcd, int* major, int* minor, int* bugFix)
{
    // The major is two decimal digits held in two hexadecimal ones. 0x1068 gives 1 × 10 + 0 = 10,
    // then minor 6 and bug fix 8.
    if (major)
        *major = int((bcd >> 12) & 0xF) * 10 + int((bcd >> 8) & 0xF);
    if (minor)
        *minor = int((bcd >> 4) & 0xF);
    if (bugFix)
        *bugFix = int(bcd & 0xF);
}

// ---- User and folder tables ----

QString CommUti::userName() { return PlatformFolders::loginName(); }

QStringList CommUti::applicationPaths()
{
    const QString home = PlatformFolders::homeDirectory();
    return {home + QStringLiteral("/Applications"), QStringLiteral("/Applications"), home + QStringLiteral("/Desktop"),
            home + QStringLiteral("/Downloads")};
}

QStringList CommUti::widgetPaths()
{
    return {PlatformFolders::userLibraryDirectory() + QStringLiteral("/Widgets"),
            PlatformFolders::localLibraryDirectory() + QStringLiteral("/Widgets")};
}

QStringList CommUti::preferencePanePaths()
{
    return {PlatformFolders::userLibraryDirectory() + QStringLiteral("/PreferencePanes"),
            PlatformFolders::localLibraryDirectory() + QStringLiteral("/PreferencePanes")};
}

QStringList CommUti::pluginPaths()
{
    static const char* const pluginFolders[] = {
        "Address Book Plug-Ins", "Contextual Menu Items", "Dictionaries", "iTunes",            "Spotlight",
        "Screen Savers",         "QuickLook",             "QuickTime",    "Internet Plug-Ins", "Safari",
    };
    // The user's Library comes first, so the result lists ten user folders, ten local ones, then
    // the two Input Methods folders: 22 paths in a fixed order.
    const QString libraries[] = {PlatformFolders::userLibraryDirectory(), PlatformFolders::localLibraryDirectory()};
    QStringList paths;
    for (const QString& library : libraries)
        for (const char* folder : pluginFolders)
            paths.append(library + QLatin1Char('/') + QLatin1String(folder));
    for (const QString& library : libraries)
        paths.append(library + QStringLiteral("/Input Methods"));
    return paths;
}

// ---- Settings file ----

QString CommUti::userStringMessagePlistPath()
{
    const QString folder = PlatformFolders::applicationSupportDirectory() + QStringLiteral("/Pomvex");
    // The folder is created only when it is not there as a directory, so an ordinary call changes
    // nothing on disk.
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder); // a failure shows later as a settings file that cannot be read
    return folder + QStringLiteral("/StringMessage.plist");
}

QString CommUti::stringMessagePlistPath(FileOperations& files)
{
    const QString path = userStringMessagePlistPath();
    // Anything already there, a symbolic link included, is left alone: it is never written
    // through or replaced.
    // An entry of any kind counts, a link included: only "no such entry" lets the copy be made.
    if (!files.itemStatus(path, nullptr, nullptr)) {
        // A new file with the default permissions, whatever the resource's own are, so the
        // settings stay writable.
        const std::optional<QByteArray> bytes = OwnFile::readOwnFile(
            PlatformFolders::resourcePath(QStringLiteral("StringMessage.plist")), PropertyList::maxFileBytes);
        // Without readable resource bytes nothing is written here, and the check below supplies
        // the fallback.
        if (bytes)
            OwnFile::writeOwnFile(path, *bytes);
    }
    // The path is looked at again because the copy may have been skipped or have failed. An entry
    // that existed before or was just written is kept; otherwise an empty dictionary is written.
    if (!files.itemStatus(path, nullptr, nullptr))
        PropertyList::writeFile(path, QVariantMap());
    return path;
}

// ---- Network ----

bool CommUti::isCanBeUseNetWork() { return NetworkReachability::isDefaultRouteReachable(); }
