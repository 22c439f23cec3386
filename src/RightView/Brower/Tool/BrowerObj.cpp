/*
 * Makes category records and keeps check marks moving both ways through the tree: a category's
 * click climbs through parObj to recount its entry, an entry's click is copied down through
 * chrArr.
 */
#include "RightView/Brower/Tool/BrowerObj.h"

BrowerObjPtr BrowerObj::makeCategory(BrowerObj* entry, const QString& key)
{
    auto category = std::make_shared<BrowerObj>();
    category->parObj = entry;
    category->name = key;
    if (entry)
        category->browserKey = entry->browserKey;
    return category;
}

void BrowerObj::clickCheckBox(BrowerObj& record)
{
    record.isSelect = record.isSelect == 1 ? 0 : 1;
    if (record.parObj) {
        recomputeState(*record.parObj);
        return;
    }
    for (const BrowerObjPtr& category : record.chrArr)
        category->isSelect = record.isSelect;
}

void BrowerObj::recomputeState(BrowerObj& entry)
{
    qsizetype checked = 0;
    for (const BrowerObjPtr& category : entry.chrArr) {
        if (category->isSelect == 1)
            ++checked;
    }
    // Zero is tested first, so an entry without categories is unchecked and not 0 == 0 checked.
    // With 5 categories, 2 checked gives state 2 and 5 give state 1.
    entry.isSelect = checked == 0 ? 0 : checked == entry.chrArr.size() ? 1 : 2;
}

std::pair<QString, QString> BrowerObj::titleAndSubtitle(const QString& name)
{
    QString shown = name;
    shown.remove(QStringLiteral(".app"));
    const qsizetype split = shown.indexOf(QStringLiteral(" - "));
    if (split < 0)
        return {shown, QString()};
    // The 3 is the length of " - ": "Opera.app - Work" gives "Opera" and "Work".
    return {shown.left(split).trimmed(), shown.mid(split + 3).trimmed()};
}
