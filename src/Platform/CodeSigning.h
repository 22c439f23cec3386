#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>
#include <memory>

// The signature of a bundle on disk, checked with basic validation only (neither the executable nor
// the resources are hashed), and the entitlements it carries. Linux has no code signatures for
// these bundles, so the Linux backend knows no entitlements; tests hand in canned ones.
class CodeSigning
{
public:
    virtual ~CodeSigning() = default;

    // The entitlements dictionary of a validly signed bundle; nothing when the bundle is unsigned,
    // its signature does not check out or it carries no entitlements.
    virtual std::optional<QVariantMap> entitlements(const QString& bundlePath) = 0;
};

// The Linux backend. PlatformServices::system() makes the program's one.
std::unique_ptr<CodeSigning> makeLinuxCodeSigning();
