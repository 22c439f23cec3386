#pragma once

#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

// A shared library loaded at run time (lazy binding), unloaded when the object goes.
class SharedLibrary
{
public:
    // A data symbol of the library: where it lies and how many bytes the library declares for it
    // (0 when the library does not say).
    struct Symbol {
        const unsigned char* address = nullptr;
        std::size_t size = 0;
    };

    // The library at path, or nothing when it cannot be loaded.
    static std::unique_ptr<SharedLibrary> open(const QString& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    std::optional<Symbol> dataSymbol(const char* name) const;

private:
    explicit SharedLibrary(void* handle) : m_handle(handle) {}
    void* m_handle;
};
