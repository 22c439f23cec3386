#pragma once

#include "Platform/ProcessRunner.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// Runs a program (CompatibilityTools::programFor(program)) with an argument vector on the calling
// thread and hands its standard output over chunk by chunk as it arrives, the rest of it before the
// call returns. Its standard error is collected (its first 64 KiB) in the result. Waits for the
// program to end; when *stop becomes true meanwhile, the program is killed and reaped, and so is a
// program that writes more than kDefaultOutputLimitBytes in all (outputTooLarge). Any thread;
// blocks it for the whole run.
ProcessResult runStreamingProcess(const QString& program, const QStringList& arguments,
                                  const std::function<void(const QByteArray& chunk)>& output,
                                  const std::atomic<bool>* stop = nullptr);
