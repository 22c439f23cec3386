#include "RightView/LagFiles/LagFileViewController.h"

#include "LeftView/PageIds.h"

int LagFileViewController::getViewID() { return PageId::LagFile; }

bool LagFileViewController::isCanClick() { return true; }
