#pragma once

#include <QString>
#include <functional>

// Diagnostics: one formatted line each to the system log, with no levels. The line is always
// passed as a "%s" argument, so a path or a remote text is never taken as a format.
void writeLog(const QString& line);

// Tests capture the lines instead; an empty sink restores the system log.
void setLogSink(std::function<void(const QString&)> sink);

// Sends Qt's own diagnostics (a library's warnings, even those printed while the program ends) to the
// system log instead of the standard error: for a helper program whose standard error is the report
// the application shows its user.
void sendQtMessagesToLog();
