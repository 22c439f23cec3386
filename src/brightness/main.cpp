// The displays' brightness: "brightness -l" lists every backlight as "display N: brightness
// 0.750000"; "brightness 0.500000" sets every backlight to that share of its maximum.
#include "Platform/Backlight.h"

#include <QString>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: brightness -l | brightness <0..1>\n", stderr);
        return 64;
    }
    if (std::strcmp(argv[1], "-l") == 0) {
        const QByteArray listing = Backlight::listing(Backlight::displays()).toUtf8();
        std::fwrite(listing.constData(), 1, size_t(listing.size()), stdout);
        return 0;
    }
    bool ok = false;
    const double share = QString::fromLatin1(argv[1]).toDouble(&ok); // C locale
    if (!ok) {
        std::fputs("brightness: not a number\n", stderr);
        return 64;
    }
    if (!Backlight::setAll(share)) {
        std::fputs("brightness: no display took the value\n", stderr);
        return 1;
    }
    return 0;
}
