#pragma once

#include "RightView/DiskManger/DTextImageButton.h"
#include "RightView/DiskManger/DiskViewController.h"
#include "RightView/DiskManger/RepairDiskTableCellView.h"

#include <QCoreApplication>

// The button of that identifier ("rename", "format", "eject", "open", "mount", "firstaid") on the
// disk page's selected row, as the table shows it now; nullptr when it shows none.
inline DTextImageButton* rowButton(const DiskViewController& page, const char* id)
{
    RepairDiskTableCellView* cell = page.cellAt(page.selectIndex());
    return cell ? cell->findChild<DTextImageButton*>(QLatin1String(id)) : nullptr;
}

// Clicks it, and lets the page take the click; false when the row shows no such button.
inline bool clickRowButton(const DiskViewController& page, const char* id)
{
    DTextImageButton* button = rowButton(page, id);
    if (!button)
        return false;
    button->click();
    QCoreApplication::processEvents();
    return true;
}
