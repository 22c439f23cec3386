#pragma once

#include "Platform/SmartPlatform.h"

#include <QHash>
#include <QList>
#include <QSet>

// A SMART interface answering canned blocks and codes; counts its calls.
class FakeSmartInterface : public SmartInterface
{
public:
    int enableResult = 0;
    int dataResult = 0;
    int thresholdsResult = 0;
    Block data{};
    int enables = 0;
    int dataReads = 0;

    int enableDisableOperations(bool) override
    {
        ++enables;
        return enableResult;
    }
    int readData(Block& block) override
    {
        ++dataReads;
        if (dataResult)
            return dataResult;
        block = data;
        return 0;
    }
    int readDataThresholds(Block& block) override
    {
        block.fill(0xAA);
        return thresholdsResult;
    }
};

// A device tree of named entries: BSD names and
// registry paths map to entries, each entry has a parent or none, capable entries have the
// "SMART Capable" property, and an entry may have an interface.
class FakeSmartPlatform : public SmartPlatform
{
public:
    QHash<QString, QString> bsdNames;      // "disk0" → entry
    QHash<QString, QString> registryPaths; // path → entry
    QHash<QString, QString> parents;       // entry → parent
    QSet<QString> capable;                 // entries with "SMART Capable"
    QHash<QString, int64_t> ataDevices;    // IOATABlockStorageDevice entries → "ATA Features"
    QHash<QString, std::shared_ptr<FakeSmartInterface>> interfaces;
    QStringList matched; // the BSD names asked for

    std::optional<Entry> matchBsdName(const QString& bsdName) override
    {
        matched.append(bsdName);
        return lookup(bsdNames, bsdName);
    }
    std::optional<Entry> registryEntryFromPath(const QString& path) override { return lookup(registryPaths, path); }
    std::optional<Entry> parent(const Entry& entry) override { return lookup(parents, entry); }
    bool hasProperty(const Entry& entry, const QString& name) override
    {
        return name == QLatin1String("SMART Capable") && capable.contains(entry);
    }
    bool conformsTo(const Entry& entry, const QString& className) override
    {
        return className == QLatin1String("IOATABlockStorageDevice") && ataDevices.contains(entry);
    }
    std::optional<int64_t> ataFeatures(const Entry& entry) override
    {
        if (!ataDevices.contains(entry))
            return std::nullopt;
        return ataDevices.value(entry);
    }
    std::shared_ptr<SmartInterface> smartInterface(const Entry& entry) override { return interfaces.value(entry); }

private:
    static std::optional<Entry> lookup(const QHash<QString, QString>& table, const QString& key)
    {
        const auto found = table.constFind(key);
        if (found == table.cend())
            return std::nullopt;
        return *found;
    }
};
