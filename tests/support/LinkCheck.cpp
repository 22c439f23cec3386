// Linked with one library's whole archive and nothing but what that library declares it needs: it
// builds only while no object of the library needs a symbol from elsewhere.
#include <cstdio>

int main()
{
    std::puts(POMVEX_LINK_CHECK " links with only what it declares");
    return 0;
}
