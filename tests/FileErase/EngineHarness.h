#pragma once

// The shredder's engine over a fixture folder: the real file operations and erase calls, its own
// user defaults, and a secure overwrite that the test scripts (recording what it was asked).

#include "support/DeleterHarness.h"
#include "support/TempHome.h"

#include "Platform/EraseCalls.h"
#include "Platform/FileOperations.h"
#include "Platform/OpenFolder.h"
#include "Platform/UserDefaults.h"
#include "RightView/FileErase/Tool/RemoveFileAndFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

struct EngineRun {
    std::vector<float> progress;
    QStringList progressPaths;
    QStringList done; // "<name> <failStr>"
    int failWipes = 0;
    std::optional<RemoveFileAndFolder::Result> end;
};

// The real erase calls, except that the flush at the end of a run is only recorded.
class SyncRecordingCalls : public LinuxEraseCalls
{
public:
    bool syncFileSystem(const OpenFolder& folder) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_synced << QFile::decodeName(folder.path());
        return true;
    }
    QStringList synced() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_synced;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_synced;
};

class EngineHarness
{
public:
    TempHome home;
    SyncRecordingCalls calls;
    UserDefaults defaults{home.file("Library/Preferences/test.plist")};
    PlainDoor door;

    // What the overwrite was asked, in order: "<name> x<passes>".
    QStringList eraseCalls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_eraseCalls;
    }
    // How the scripted overwrite answers (default: erased, and the file removed for real).
    std::function<SecureEraser::Result(const ListedItem& item, int passes)> eraseAnswer;

    std::shared_ptr<RemoveFileAndFolder> makeEngine()
    {
        RemoveFileAndFolder::Services services;
        services.files = &FileOperations::shared();
        services.calls = &calls;
        services.defaults = &defaults;
        services.door = door.door.get();
        services.securelyEraseFile = [this](const ListedItem& item, int passes) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_eraseCalls << QStringLiteral("%1 x%2").arg(QFile::decodeName(item.path).section('/', -1)).arg(passes);
            }
            if (eraseAnswer)
                return eraseAnswer(item, passes);
            SecureEraser::Result result;
            result.found = result.complete = true;
            result.removed = QFile::remove(QFile::decodeName(item.path));
            return result;
        };
        return RemoveFileAndFolder::create(services);
    }

    // Runs the engine over items until its end (onTick runs on the main thread between events).
    EngineRun run(const std::shared_ptr<RemoveFileAndFolder>& engine, std::vector<FileObjPtr> items,
                  const std::function<void()>& onTick = {})
    {
        EngineRun run;
        RemoveFileAndFolder::Sink sink;
        sink.removeProgress = [&run](float percent, const QString& path) {
            run.progress.push_back(percent);
            run.progressPaths << path.section('/', -1);
        };
        sink.itemDone = [&run](const FileObjPtr& item) { run.done << item->name + ' ' + item->failStr; };
        sink.haveFailWipe = [&run] { ++run.failWipes; };
        sink.removeObjEnd = [&run](const RemoveFileAndFolder::Result& result) { run.end = result; };
        if (!engine->benginToTraskWithArr(std::move(items), sink))
            return run;
        QElapsedTimer clock;
        clock.start();
        while (!run.end && clock.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (onTick)
                onTick();
        }
        return run;
    }

    FileObjPtr file(const QString& relative, const QByteArray& bytes = "data")
    {
        return FileObj::make(home.writeFile(relative, bytes), false);
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_eraseCalls;
};
