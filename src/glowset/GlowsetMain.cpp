#include "glowset/GlowsetMain.h"

#include "glowset/BlueLightClient.h"

#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The float value of text, as the user's locale cannot change it: a point is the only decimal
// separator, and only plain decimal notation counts ("inf", "nan" and hexadecimal read as 0, or
// as the digits before them). A value too large for a float reads as infinity.
float floatValue(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;

    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    const char* digits = p;
    while (isDigit(*p))
        ++p;
    bool sawDigit = p != digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (isDigit(*p))
            ++p;
        sawDigit = sawDigit || p != fraction;
    }
    if (!sawDigit)
        return 0.0f;

    // The exponent belongs to the number only when at least one digit follows its letter and sign.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (isDigit(*q)) {
            while (isDigit(*q))
                ++q;
            p = q;
        }
    }

    // Only the prefix just checked reaches the conversion, so its other forms never apply, and the
    // conversion uses the C locale's point whatever locale the process runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string number(start, p);
    return strtof_l(number.c_str(), nullptr, cLocale);
}

} // namespace

int glowsetMain(int argc, char** argv, BlueLightClient& client)
{
    if (argc <= 1)
        return 0;

    const float strength = float(floatValue(argv[1]) / 100.0);
    // A value that is not a number compares unequal to 0, so it switches the filter on.
    const bool on = strength != 0.0f;
    if (on)
        client.setStrength(strength, true);
    client.setEnabled(on);
    return 0;
}
