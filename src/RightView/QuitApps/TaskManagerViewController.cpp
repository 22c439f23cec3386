#include "RightView/QuitApps/TaskManagerViewController.h"

int TaskManagerViewController::getViewID() { return 1; }

bool TaskManagerViewController::isCanClick() { return true; }
