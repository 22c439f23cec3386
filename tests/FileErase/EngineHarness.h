#pragma once

// The shredder's engine over a fixture folder: the real file operations and erase calls, its own
// user defaults, and a secure overwrite that the test scripts (recording what it was asked). A run
// goes as the page drives it: on a worker, its reports relayed to the main thread as they come.

#include "support/DeleterHarness.h"
#include "support/SystemBackends.h"
#include "support/TempHome.h"

#include "Platform/BackgroundWork.h"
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

    // The stop flag of the runs of run().
    std::atomic<bool> stop{false};

    std::shared_ptr<RemoveFileAndFolder> makeEngine()
    {
        RemoveFileAndFolder::Services services;
        services.files = &systemFiles();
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
        return std::make_shared<RemoveFileAndFolder>(services);
    }

    // Starts a run of engine over items on a worker; its reports land in *run on the main thread,
    // in order, the end last. Answers false, with nothing started, when items is empty.
    bool start(const std::shared_ptr<RemoveFileAndFolder>& engine, std::vector<FileObjPtr> items, EngineRun* run)
    {
        if (items.empty())
            return false;
        const LifeWatch watch = m_life.watch();
        RemoveFileAndFolder::Sink sink;
        sink.removeProgress = [watch, run](float percent, const QString& path) {
            watch.deliverOnMain([run, percent, path] {
                run->progress.push_back(percent);
                run->progressPaths << path.section('/', -1);
            });
        };
        sink.itemDone = [watch, run](const FileObjPtr& item) {
            watch.deliverOnMain([run, item] { run->done << item->name + ' ' + item->failStr; });
        };
        sink.haveFailWipe = [watch, run] { watch.deliverOnMain([run] { ++run->failWipes; }); };
        m_life.runInBackground([this, engine, items = std::move(items), sink] { return engine->run(items, stop, sink); },
                               [run](const RemoveFileAndFolder::Result& result) { run->end = result; });
        return true;
    }

    // Runs the engine over items until its end (onTick runs on the main thread between events).
    EngineRun run(const std::shared_ptr<RemoveFileAndFolder>& engine, std::vector<FileObjPtr> items,
                  const std::function<void()>& onTick = {})
    {
        EngineRun run;
        if (!start(engine, std::move(items), &run))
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
        return FileObj::make(home.writeFile(relative, bytes), false, systemFiles());
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_eraseCalls;
    LifeToken m_life;
};
