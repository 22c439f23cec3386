/*
 * Makes and copies records, and keeps the size text and the measured byte count in step: the
 * setter called last decides both.
 */
#include "RightView/Uninstall/Tool/YbAppItem.h"

#include "Public/CommUti.h"

YbAppItem::YbAppItem() : date(QDateTime::currentDateTime()) {}

YbAppItemPtr YbAppItem::copy() const
{
    auto item = std::make_shared<YbAppItem>();
    item->name = name;
    item->executableName = executableName;
    item->path = path;
    item->bundleID = bundleID;
    item->bundleVersion = bundleVersion;
    item->date = date;
    item->isSystemAppStr = isSystemAppStr;
    item->listed = listed;
    // Copied field by field, since setSize would drop the measured byte count.
    item->m_size = m_size;
    item->m_measuredBytes = m_measuredBytes;
    return item;
}

void YbAppItem::setSize(const QString& text)
{
    m_size = text;
    m_measuredBytes.reset();
}

void YbAppItem::setMeasuredSize(quint64 bytes)
{
    m_size = CommUti::convertVolSpace(bytes);
    m_measuredBytes = bytes;
}
