#pragma once

#include <QString>

// The comparison a file browser sorts names with: by the user's language, case-insensitive, and
// with runs of digits compared by value ("File 9" before "File 10").
namespace LocalizedCompare {

// Negative, zero or positive as a sorts before, with or after b. Any thread: each thread keeps its
// own collator, since one collator must not be shared between threads.
int localizedStandardCompare(const QString& a, const QString& b);

} // namespace LocalizedCompare
