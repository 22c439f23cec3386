#pragma once

#include <QString>
#include <optional>

// The brightness the "brightness -l" program reports: the number after the first "brightness" in
// its output (blanks and line ends dropped, and every later "brightness", so that a second
// display's value never joins the first); 0 when no number follows; nothing when the output has
// no "brightness" at all.
std::optional<double> brightnessFromListing(const QString& output);
