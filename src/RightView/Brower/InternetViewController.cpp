#include "RightView/Brower/InternetViewController.h"

#include "LeftView/PageIds.h"

int InternetViewController::getViewID() { return PageId::Internet; }

bool InternetViewController::isCanClick() { return m_isCanClick; }

void InternetViewController::viewDidLoad() { m_isCanClick = true; }
