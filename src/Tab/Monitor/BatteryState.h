#pragma once

#include <QString>
#include <optional>

// The battery's charge and state texts as the status panel shows them, read from the power
// manager's report ("pmset -g batt"). A report that says nothing new leaves them as they were;
// both are unset until first read.
struct BatteryState {
    std::optional<QString> batteryB; // the charge in per cent, digits only ("85"), or "100"
    std::optional<QString> batteryT; // "剩余3小时12分", "charging", "discharging", "AC attached", "charged" or "Mac Mini"

    // One report: a machine drawing from the mains with no battery is "100" and "Mac Mini";
    // anything else goes through parseBatteryInfo.
    void readReport(const QString& report);

    // The charge, the state and the time left, from the report's substrings and patterns, each
    // step updating what it finds.
    void parseBatteryInfo(const QString& text);

private:
    void getTimeValue(const QString& time, const QString& charge);
    void getTimeValueWithpattern(const QString& pattern, const QString& text);
};
