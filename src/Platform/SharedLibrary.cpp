/*
 * Loads a shared library with dlopen and looks up its data symbols, taking their sizes from the
 * symbol table. An address handed out may be used only while the SharedLibrary lives, as its
 * destructor closes the handle.
 */
#include "Platform/SharedLibrary.h"

#include <QFile>
#include <dlfcn.h>
#include <elf.h>
#include <link.h>

std::unique_ptr<SharedLibrary> SharedLibrary::open(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle));
}

SharedLibrary::~SharedLibrary() { dlclose(m_handle); }

std::optional<SharedLibrary::Symbol> SharedLibrary::dataSymbol(const char* name) const
{
    void* address = dlsym(m_handle, name);
    if (!address)
        return std::nullopt;
    Symbol symbol;
    symbol.address = static_cast<const unsigned char*>(address);
    // The size stays 0 when no table entry is found.
    Dl_info info;
    void* entry = nullptr;
    if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) != 0 && entry)
        symbol.size = static_cast<const ElfW(Sym)*>(entry)->st_size;
    return symbol;
}
