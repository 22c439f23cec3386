#pragma once

#include "Platform/ProcessHandle.h"

#include <QString>
#include <memory>

// One row of the process manager: a running application of the user.
struct TaskManagerInfo {
    QString name;     // the name the desktop shows
    QString path;     // its application bundle, or its program file
    QString iconName; // a themed icon's name; "" to take the icon of the path
    qint64 pID = 0;
    quint64 startTime = 0; // with the id, which process the row was made for
    float memSize = 0;     // resident memory in MiB
    bool bIsSelected = true;
    // The process, pinned when it was listed: a signal reaches it and never a later process that
    // was given the same id.
    std::shared_ptr<ProcessHandle> handle;

    // Which process a row stands for: a process that ends and an id given again make another key.
    struct Key {
        qint64 pid = 0;
        quint64 startTime = 0;
        auto operator<=>(const Key&) const = default;
    };
    Key key() const { return {pID, startTime}; }
};
