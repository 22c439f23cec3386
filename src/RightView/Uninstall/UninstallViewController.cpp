#include "RightView/Uninstall/UninstallViewController.h"

#include "LeftView/PageIds.h"

int UninstallViewController::getViewID() { return PageId::Uninstall; }

bool UninstallViewController::isCanClick() { return true; }
