#include "RightView/StarupItems/StartupItemsViewController.h"

int StartupItemsViewController::getViewID() { return 7; }

bool StartupItemsViewController::isCanClick() { return true; }
