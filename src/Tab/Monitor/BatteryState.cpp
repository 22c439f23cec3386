/*
 * Finds the charge and state in a power report by fixed words and patterns. readReport settles the
 * case without a battery itself and leaves the rest to parseBatteryInfo. The steps there run in
 * order, and a later one may overwrite what an earlier one stored, so their order matters. Both
 * texts persist between reports.
 */
#include "Tab/Monitor/BatteryState.h"

#include <QRegularExpression>

void BatteryState::readReport(const QString& report)
{
    // The missing percent sign is what tells a machine without a battery from one that is merely
    // plugged in.
    if (report.contains(QLatin1String("Now drawing from 'AC Power'")) && !report.contains(QLatin1Char('%'))) {
        batteryB = QStringLiteral("100");
        batteryT = QStringLiteral("Mac Mini");
        return;
    }
    parseBatteryInfo(report);
}

void BatteryState::getTimeValue(const QString& time, const QString& charge)
{
    // Stored before the colon is looked for, so the charge is updated even when the time is
    // unusable.
    batteryB = charge;
    const qsizetype colon = time.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return;
    // Converting to numbers drops leading zeros: "3:05" is shown as 3 hours and 5 minutes.
    const int hours = time.left(colon).toInt();
    const int minutes = time.mid(colon + 1).toInt();
    batteryT = QStringLiteral("剩余%1小时%2分").arg(hours).arg(minutes);
}

void BatteryState::getTimeValueWithpattern(const QString& pattern, const QString& text)
{
    const QRegularExpression expression(pattern);
    if (!expression.isValid())
        return;
    const QRegularExpressionMatch match = expression.match(text);
    // Patterns passed in must have the charge as their first group; without a match the old charge
    // stays.
    if (match.hasMatch())
        batteryB = match.captured(1);
}

void BatteryState::parseBatteryInfo(const QString& text)
{
    // The shortest run between the charge and the time: a greedy one would leave only the last
    // digit of the hours ("10:05" read as "0:05").
    static const QRegularExpression timePattern(QStringLiteral("(\\d+)%.*?(\\d+:\\d+)"));
    // "85%; discharging; 3:12 remaining" captures "85" and "3:12". The dot does not cross a line
    // end, so both must stand on one line.
    const QRegularExpressionMatch m = timePattern.match(text);
    const auto withMatch = [&] { getTimeValue(m.captured(2), m.captured(1)); };

    bool fromStepTwo = false;
    if (text.contains(QLatin1String("charging;"))) {
        // "discharging;" contains "charging;": a discharging report passes here too.
        if (m.hasMatch()) {
            withMatch();
            fromStepTwo = true;
        } else {
            getTimeValueWithpattern(QStringLiteral("(\\d+)%.*?charging; \\(no estimate\\)"), text);
            batteryT = QStringLiteral("charging");
            // The state set above is replaced here, since a discharging report enters this branch
            // as well.
            if (text.contains(QLatin1String("discharging;"))) {
                getTimeValueWithpattern(QStringLiteral("(\\d+)%.*?discharging; \\(no estimate\\)"), text);
                batteryT = QStringLiteral("discharging");
            }
        }
    }
    if (!text.contains(QLatin1String("charging;")) || fromStepTwo) {
        if (text.contains(QLatin1String("discharging;"))) {
            if (m.hasMatch()) {
                withMatch();
            } else {
                getTimeValueWithpattern(QStringLiteral("(\\d+)%.*?discharging; \\(no estimate\\)"), text);
                batteryT = QStringLiteral("discharging");
            }
        }
    }
    if (text.contains(QLatin1String("AC attached;"))) {
        if (m.hasMatch()) {
            withMatch();
        } else {
            getTimeValueWithpattern(QStringLiteral("(\\d+)(?=%)"), text);
            batteryT = QStringLiteral("AC attached");
        }
    }
    // Comes last so that it overrides the steps above: a full battery shows the fixed texts, not a
    // leftover time such as 0:00.
    if (text.contains(QLatin1String("charged;"))) {
        batteryB = QStringLiteral("100");
        batteryT = QStringLiteral("charged");
    }
}
