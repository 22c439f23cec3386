#include "RightView/Brower/InternetViewController.h"

int InternetViewController::getViewID() { return 3; }

bool InternetViewController::isCanClick() { return m_isCanClick; }

void InternetViewController::viewDidLoad() { m_isCanClick = true; }
