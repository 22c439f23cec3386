#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// The system management controller's user client, cut at its one structure call: every command is
// an 80-byte parameter block in and an 80-byte block out (see Tab/LiSd/SmcParamBlock.h for the
// layout). Codes are kernel return codes, 0 on success.
//
// The Linux backend emulates the controller over the kernel's hardware monitors
// (/sys/class/hwmon): on a Mac running Linux the applesmc driver's monitor names its temperatures
// by their real keys ("TC0P", "TG0P", ...); on other machines the processor's package temperature
// (coretemp "Package id 0", k10temp "Tctl", else the first ACPI thermal zone) stands in for the
// key "TC0P". Every temperature answers as an "sp78" value (signed 8.8 fixed point, big-endian)
// read from its monitor file at the moment of the read command; "#KEY" answers the number of keys
// as "ui32". A machine without any of these monitors has no controller (open fails).
class SmcTransport
{
public:
    static constexpr uint32_t kNoDevice = 0xE00002C0; // no such service
    static constexpr uint32_t kError = 0xE00002BC;    // general error
    static constexpr int kBlockSize = 80;

    virtual ~SmcTransport() = default;

    // Opens the connection to the controller; kNoDevice when there is none.
    virtual uint32_t open() = 0;
    virtual void close() = 0;
    // One structure call with the given selector: in and out are kBlockSize bytes each.
    virtual uint32_t call(uint32_t selector, const uint8_t* in, uint8_t* out) = 0;
};

// The Linux backend over the hardware monitors below sysRoot ("/sys" on a running system). The
// monitors are looked for at the first open and kept; values are read at each read command.
class HwmonSmcTransport : public SmcTransport
{
public:
    explicit HwmonSmcTransport(QString sysRoot);
    ~HwmonSmcTransport() override;

    uint32_t open() override;
    void close() override;
    uint32_t call(uint32_t selector, const uint8_t* in, uint8_t* out) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
