#include "RightView/Uninstall/UninstallViewController.h"

int UninstallViewController::getViewID() { return 2; }

bool UninstallViewController::isCanClick() { return true; }
