#include "glowset/GnomeNightLightClient.h"
#include "glowset/GlowsetMain.h"

// The GNOME backend probes for its desktop on first use and does nothing where there is none, so
// it serves every Linux desktop; it is only asked when there is an argument to act on.
int main(int argc, char** argv)
{
    GnomeNightLightClient client;
    return glowsetMain(argc, argv, client);
}
