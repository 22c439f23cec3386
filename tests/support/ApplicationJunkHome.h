#pragma once

#include "Platform/ApplicationRegistry.h"
#include "Platform/PlatformFolders.h"
#include "Program/PlatformServices.h"
#include "support/FakeApplicationRegistry.h"
#include "support/FakeCodeSigning.h"
#include "support/FakeRunningApplications.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// A fixture home for the application-junk rules, cut off from the machine: the system's
// application folders, the registry, the running applications, the signatures and the per-user
// temporary folder all come from the fixture (the folders while the object lives, the services
// through platform()).
struct ApplicationJunkHome {
    TempHome home;
    FakeApplicationRegistry registry;
    FakeRunningApplications running;
    FakeCodeSigning signing;

    ApplicationJunkHome()
    {
        ApplicationRegistry::setSystemRoot(home.makeDir(QStringLiteral("system-root")));
        PlatformFolders::setPerUserTemporaryDirectory(home.makeDir(QStringLiteral("tmp/T")) + QLatin1Char('/'));
    }
    ~ApplicationJunkHome()
    {
        ApplicationRegistry::setSystemRoot(QString());
        PlatformFolders::setPerUserTemporaryDirectory(QString());
    }

    // The fixture's registry, running applications and signatures, for what a test builds over them.
    PlatformServices platform() { return {.running = &running, .applications = &registry, .codeSigning = &signing}; }

    QString path() const { return home.path(); }
    QString file(const QString& relative) const { return home.file(relative); }
    QString makeDir(const QString& relative) const { return home.makeDir(relative); }
    QString writeFile(const QString& relative, const QByteArray& bytes = {}) const { return home.writeFile(relative, bytes); }
    // A symbolic link at relative pointing to target.
    QString link(const QString& relative, const QString& target) const
    {
        QDir().mkpath(QFileInfo(home.file(relative)).absolutePath());
        QFile::link(target, home.file(relative));
        return home.file(relative);
    }
};
