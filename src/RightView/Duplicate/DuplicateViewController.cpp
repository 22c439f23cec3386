#include "RightView/Duplicate/DuplicateViewController.h"

int DuplicateViewController::getViewID() { return 4; }

bool DuplicateViewController::isCanClick() { return m_isCanClick; }

void DuplicateViewController::viewDidLoad() { m_isCanClick = true; }
