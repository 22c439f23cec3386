#pragma once

#include <QString>
#include <ostream>

// Lets test failures show Qt strings (and lists of them) as text instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
