#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// A system version as major, minor and bug-fix numbers (10.14.6 is {10, 14, 6}).
struct SystemVersionTriple {
    int major = 10;
    int minor = 13;
    int bugFix = 6;

    friend bool operator==(const SystemVersionTriple&, const SystemVersionTriple&) = default;
};

// The version of the running system. In a Mac-shaped root it is the "ProductVersion" of
// /System/Library/CoreServices/SystemVersion.plist; anywhere else (or when that file cannot be
// read) it is 10.13.6, the oldest system the program supports.
namespace SystemVersion {

// The file the version is read from.
QString systemVersionPlistPath(); // "/System/Library/CoreServices/SystemVersion.plist"

// The running system's version (read once, then remembered), or the override when one is set.
SystemVersionTriple current();

// Tests fix the version; std::nullopt restores the real one.
void setOverride(std::optional<SystemVersionTriple> version);

// "10.14.6", "11.2" or "13" as a triple (missing parts are 0); nothing when the text is not one to
// three dot-separated numbers.
std::optional<SystemVersionTriple> parseProductVersion(const QString& text);

// The "ProductVersion" of a SystemVersion.plist file; nothing when the file, the key or the value
// is missing or malformed.
std::optional<SystemVersionTriple> readProductVersion(const QString& plistPath);

// The classic selector-based version query. 'sysv' answers the version in binary-coded decimal
// (0xMMmb: two major digits, then minor and bug fix each capped at 9, so 10.13.6 gives 0x1096);
// 'sys1', 'sys2' and 'sys3' answer the major, minor and bug-fix numbers. Any other selector
// answers false and leaves *response alone.
bool gestalt(quint32 selector, qint32* response);

constexpr quint32 selector(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8)
        | quint32(quint8(code[3]));
}

} // namespace SystemVersion
