/*
 * Parses the whole description before the builder gets it; the first step that fails ends the run
 * with its message on stderr.
 */
#include "MacRootBuilder.h"
#include "MacRootDescription.h"

#include <QString>
#include <cstdio>
#include <unistd.h>

// macroot-build DESCRIPTION ROOT: builds the Mac-shaped root that DESCRIPTION describes at ROOT.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: macroot-build DESCRIPTION ROOT\n", stderr);
        return 2;
    }
    // Returns 1 as the exit status, so callers can report and leave in one statement; a wrong
    // argument count exits with 2 instead.
    auto fail = [](const QString& message) {
        std::fprintf(stderr, "macroot-build: %s\n", message.toLocal8Bit().constData());
        return 1;
    };
    // Comes before either path is used, so a run without root privileges reads and builds nothing.
    if (geteuid() != 0)
        return fail(QStringLiteral("must run as root: the root's files belong to its users"));
    QString error;
    const std::optional<MacRootDescription> description =
        MacRootDescription::readFile(QString::fromLocal8Bit(argv[1]), &error);
    if (!description)
        return fail(error);
    MacRootBuilder builder(*description);
    if (!builder.build(QString::fromLocal8Bit(argv[2]), &error))
        return fail(error);
    return 0;
}
