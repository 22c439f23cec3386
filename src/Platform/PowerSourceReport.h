#pragma once

#include <QString>

// The power manager's battery report ("pmset -g batt") on a system that has no such tool, made
// from the kernel's power-supply folders (/sys/class/power_supply/<name>/: "type", "online",
// "present", "capacity", "status", "energy_now"/"power_now" or "charge_now"/"current_now", and
// the "_full" values):
//
//   Now drawing from 'Battery Power'
//    -InternalBattery-0 (id=0)	85%; discharging; 3:12 remaining present: true
//
// The first line names the mains ("'AC Power'") while a mains supply is online or no battery is
// discharging; a machine without a battery gives that line alone. The state is "discharging;",
// "charging;", "charged;" (full) or "AC attached;" (not charging), then the time to empty or to
// full as "h:mm remaining", "(no estimate)" when the rates do not tell, "0:00 remaining" when
// charged, and "not charging" when the battery is held.
namespace PowerSourceReport {

QString fromPowerSupplyFolder(const QString& folder = QStringLiteral("/sys/class/power_supply"));

} // namespace PowerSourceReport
