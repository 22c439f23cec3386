#include "RightView/Duplicate/DuplicateViewController.h"

#include "LeftView/PageIds.h"

int DuplicateViewController::getViewID() { return PageId::Duplicate; }

bool DuplicateViewController::isCanClick() { return m_isCanClick; }

void DuplicateViewController::viewDidLoad() { m_isCanClick = true; }
