#pragma once

#include <QString>
#include <functional>

// Diagnostics: one formatted line each to the system log, with no levels. The line is always
// passed as a "%s" argument, so a path or a remote text is never taken as a format.
void writeLog(const QString& line);

// Tests capture the lines instead; an empty sink restores the system log.
void setLogSink(std::function<void(const QString&)> sink);
