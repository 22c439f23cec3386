#pragma once

#include "Platform/SmartPlatform.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

struct AppServices;

// A disk's SMART values: its temperature (attribute 194), power-on hours (9) and power cycles (12).
// getSmartAttribute finds the SMART-capable device behind a disk's name, switches SMART on, reads
// and decodes once and arms the re-read; from then on reReadIfDue re-reads once a minute. The
// reader starts no timer and no thread of its own: its owner calls reReadIfDue from its own
// repeating work as often as it likes (or getThreaholds on its own minute), on any thread, one call
// at a time reaching the disk.
//
// A failed read keeps the values of the last good one.
class CSMARTAttribute
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds kReReadInterval{60};
    // The notice the program's reader posts on the program's notification centre after a re-read
    // that finds the temperature above 0, with the temperature as text ("%d") for its object.
    static constexpr const char* kUpdateTemperature = "updateTemperature";

    struct Services {
        SmartPlatform* platform = nullptr;
        Clock now; // the steady clock when empty
        // Called with the temperature as text ("%d") after a re-read that finds it above 0, on the
        // thread that re-reads; the program's posts kUpdateTemperature. May be empty.
        std::function<void(const QString& temperature)> updateTemperature;

        static Services from(const AppServices& app);
    };

    explicit CSMARTAttribute(Services services);
    CSMARTAttribute(const CSMARTAttribute&) = delete;
    CSMARTAttribute& operator=(const CSMARTAttribute&) = delete;

    // Locates the device of "/dev/<name>" ("disk0" when name is empty), prepares its SMART
    // interface, reads and decodes once and arms the re-read. A disk without a SMART-capable
    // device, or without an interface, stays unread and is never re-read.
    void getSmartAttribute(const QString& name = QString());
    // Re-reads and decodes (without switching SMART on again).
    void getThreaholds();
    // Re-reads when the re-read is armed and kReReadInterval has passed since it was armed or last
    // ran; answers whether it did.
    bool reReadIfDue();
    // Decodes attributes 194, 12 and 9 of a 512-byte data block into the values; a later record of
    // an id replaces an earlier one, an id the table lacks keeps its value.
    void printSMART(const uint8_t* block);

    int32_t getTemperature() const;      // 0 until read
    uint64_t getPowerOnHour() const;
    uint64_t getPowerCycleCount() const;
    // Whether a temperature was ever read: without one the disk's temperature is unavailable.
    bool hasTemperature() const;
    // Whether the re-read is armed.
    bool isReReading() const;

    // Whether a registry entry is a SMART-capable disk device.
    static bool is_smart_capable(SmartPlatform& platform, const SmartPlatform::Entry& entry);

private:
    std::chrono::steady_clock::time_point now() const;
    void printSMARTLocked(const uint8_t* block);
    void getThreaholdsLocked();

    Services m_services;
    mutable std::mutex m_mutex;
    int32_t m_iTemperature = 0;
    uint64_t m_u64PowerOnHour = 0;
    uint64_t m_u64PowerCycleCount = 0;
    bool m_temperatureRead = false;
    std::shared_ptr<SmartInterface> m_smartIf;
    bool m_reReading = false;
    std::chrono::steady_clock::time_point m_nextReRead{};
};
