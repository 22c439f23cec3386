#include "RightView/LagFiles/LagFileViewController.h"

int LagFileViewController::getViewID() { return 5; }

bool LagFileViewController::isCanClick() { return true; }
