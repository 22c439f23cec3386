#include "RightView/QuitApps/TaskManagerViewController.h"

#include "LeftView/PageIds.h"

int TaskManagerViewController::getViewID() { return PageId::TaskManager; }

bool TaskManagerViewController::isCanClick() { return true; }
