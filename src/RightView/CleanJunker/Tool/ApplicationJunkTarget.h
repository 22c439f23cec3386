#pragma once

#include <QList>
#include <QString>

// One folder (or file) of the application-junk category: a cache, log, state or support item of an
// application, with the application it belongs to. Text fields that do not apply are empty.
struct ApplicationJunkTarget {
    QString path;             // absolute, standardized
    QString owner;            // bundle identifier, folder name or application name; or a pseudo owner
    QString name;             // the owner's display name
    QString kind;             // one of the kinds below
    QString residualType;     // only for kind "residual": "配置文件", "缓存", "支持文件", "日志" or "库"
    QString sourceOwner;      // the resolved owner before a pseudo owner replaced it (set by the marking)
    QString identityEvidence; // how the owner was resolved: "Info.plist", "signedEmbeddedBundle", "siblingComponent"

    bool operator==(const ApplicationJunkTarget&) const = default;

    // Kinds.
    static inline const QString Cache = QStringLiteral("cache");
    static inline const QString Logs = QStringLiteral("logs");
    static inline const QString State = QStringLiteral("state");
    static inline const QString Browser = QStringLiteral("browser");
    static inline const QString DeveloperCache = QStringLiteral("developerCache");
    static inline const QString Residual = QStringLiteral("residual");

    // Pseudo owners and their names.
    static inline const QString DeveloperToolCachesOwner = QStringLiteral("__developer_tool_caches__");
    static inline const QString DeveloperToolCachesName = QStringLiteral("开发工具缓存");
    static inline const QString SystemComponentsOwner = QStringLiteral("__macos_system_components__");
    static inline const QString SystemComponentsName = QStringLiteral("macOS 系统组件");
    static inline const QString OtherApplicationCachesOwner = QStringLiteral("__other_application_caches__");
    static inline const QString OtherApplicationCachesName = QStringLiteral("其他应用缓存");

    // Leftover types.
    static inline const QString PreferencesType = QStringLiteral("配置文件");
    static inline const QString CacheType = QStringLiteral("缓存");
    static inline const QString SupportType = QStringLiteral("支持文件");
    static inline const QString LogsType = QStringLiteral("日志");
    static inline const QString LibraryType = QStringLiteral("库");

    // Identity evidence.
    static inline const QString InfoPlistEvidence = QStringLiteral("Info.plist");
    static inline const QString EmbeddedBundleEvidence = QStringLiteral("signedEmbeddedBundle");
    static inline const QString SiblingComponentEvidence = QStringLiteral("siblingComponent");
};

using ApplicationJunkTargets = QList<ApplicationJunkTarget>;
