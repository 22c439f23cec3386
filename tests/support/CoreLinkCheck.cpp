// Linked with the whole Core archive and nothing but Qt Core, Qt Network, libplist and SQLite: it
// builds only while no Core object needs a symbol of the UI libraries.
#include <cstdio>

int main()
{
    std::puts("PomvexCore links without the UI libraries");
    return 0;
}
