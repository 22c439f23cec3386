#include "RightView/FileErase/Rules/EraseMethod.h"

#include "Platform/UserDefaults.h"

const QString EraseMethod::wipeTimesKey = QStringLiteral("WipeTimes");
const QString EraseMethod::wipeTimesTagKey = QStringLiteral("WipeTimesTag");

const QList<EraseMethod>& EraseMethod::table()
{
    static const QList<EraseMethod> methods{
        {0, QStringLiteral("HMG Infosec Standard 5 (1次)"), 1},
        {1, QStringLiteral("NIST 800-88 (1次)"), 1},
        {2, QStringLiteral("Velmora Secure Erase (1次)"), 1},
        {3, QStringLiteral("Peter Gutmann's algorithm 2 (2次)"), 2},
        {4, QStringLiteral("DoD 5220.22-M (3次)"), 3},
        {5, QStringLiteral("U.S. Army AR380-19 (3次)"), 3},
        {6, QStringLiteral("DoD 5220.22-M ECE (7次)"), 7},
        {7, QStringLiteral("Peter Gutmann's algorithm 35 (35次)"), 35},
    };
    return methods;
}

bool EraseMethod::isKnownTag(int tag) { return tag >= 0 && tag < table().size(); }

int EraseMethod::passesForTag(int tag) { return isKnownTag(tag) ? table().at(tag).passes : 1; }

QString EraseMethod::labelForTag(int tag) { return table().at(isKnownTag(tag) ? tag : 0).label; }

QString EraseMethod::labelForTagText(const QString& text)
{
    bool ok = false;
    const int tag = text.toInt(&ok);
    return labelForTag(ok ? tag : 0);
}

void EraseMethod::storeChoice(UserDefaults& defaults, int tag)
{
    defaults.setObjects({{wipeTimesKey, passesForTag(tag)}, {wipeTimesTagKey, tag}});
    defaults.synchronize();
}

QString EraseMethod::storedTagText(UserDefaults& defaults)
{
    const QVariant stored = defaults.objectForKey(wipeTimesTagKey);
    return stored.isValid() ? QString::number(stored.toLongLong()) : QStringLiteral("0");
}
