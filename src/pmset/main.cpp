// The battery report in the power manager's form, for a system that has no power manager tool:
// "pmset -g batt" prints it; anything else is refused.
#include "Platform/PowerSourceReport.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "-g") != 0 || std::strcmp(argv[2], "batt") != 0) {
        std::fputs("usage: pmset -g batt\n", stderr);
        return 64;
    }
    const QByteArray report = PowerSourceReport::fromPowerSupplyFolder().toUtf8();
    std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
    return 0;
}
