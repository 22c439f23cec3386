#include "RightView/StarupItems/StartupItemsViewController.h"

#include "LeftView/PageIds.h"

int StartupItemsViewController::getViewID() { return PageId::StartupItems; }

bool StartupItemsViewController::isCanClick() { return true; }
