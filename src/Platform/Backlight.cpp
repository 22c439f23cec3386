/*
 * Converts between the raw numbers a backlight's files hold and a share of its maximum. displays()
 * reads the folder and keeps the entries whose two numbers are usable; listing() formats such a
 * list as text, and setAll() reads the list afresh before it writes to each display. Nothing is
 * kept between calls: the files hold the state.
 */
#include "Platform/Backlight.h"

#include "Platform/ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

long readNumber(const QString& path, bool* ok)
{
    // Cleared before the open, so a file that can't be opened is told apart from one that holds 0.
    QFile file(path);
    *ok = false;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    // The trim drops the newline that ends a sysfs value; toLong then sets ok, to false for empty
    // or non-numeric text.
    return QString::fromLatin1(file.read(64)).trimmed().toLong(ok);
}

bool writeNumber(const QString& path, long value)
{
    // The attribute file itself, never through a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray text = QByteArray::number(qlonglong(value));
    // The number must go out in a single write: a short count is a failure, just like -1.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

} // namespace

QList<Backlight::Display> Backlight::displays(const QString& folder)
{
    QList<Display> found;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        Display display;
        display.name = name;
        bool ok = false;
        display.brightness = readNumber(folder + QLatin1Char('/') + name + QStringLiteral("/brightness"), &ok);
        if (!ok)
            continue;
        display.maxBrightness = readNumber(folder + QLatin1Char('/') + name + QStringLiteral("/max_brightness"), &ok);
        // listing() divides by the maximum, so an entry with zero or less must not get into the
        // list.
        if (!ok || display.maxBrightness <= 0)
            continue;
        found.append(display);
    }
    return found;
}

QString Backlight::listing(const QList<Display>& displays)
{
    QString text;
    for (int i = 0; i < displays.size(); ++i)
        text += QString::asprintf("display %d: brightness %f\n", i,
                                  double(displays[i].brightness) / double(displays[i].maxBrightness));
    return text;
}

bool Backlight::setAll(double share, const QString& folder)
{
    const QList<Display> all = displays(folder);
    // Checked before the clamp, because std::clamp lets a NaN through and std::lround has no
    // meaningful result for one.
    if (all.isEmpty() || !std::isfinite(share))
        return false;
    share = std::clamp(share, 0.0, 1.0);
    bool every = true;
    for (const Display& display : all) {
        // Rounds to the nearest raw step: 0.5 of 255 is 127.5 and gives 128, while 0.001 of 255
        // gives 0.
        const long raw = std::lround(share * double(display.maxBrightness));
        if (writeNumber(folder + QLatin1Char('/') + display.name + QStringLiteral("/brightness"), raw))
            continue;
        const ProcessResult result = runProcess(
            QStringLiteral("/usr/bin/busctl"),
            {QStringLiteral("call"), QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1/session/auto"),
             QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetBrightness"), QStringLiteral("ssu"),
             QStringLiteral("backlight"), display.name, QString::number(raw)},
            OutputChannels::Separate, {}, 2000, 4096);
        // A failure decides the answer but doesn't end the loop, so the displays after it are
        // still set.
        if (!result.started || result.timedOut || result.exitCode != 0)
            every = false;
    }
    return every;
}
