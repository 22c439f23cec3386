#include "RightView/CleanJunker/CleanJunkerViewController.h"

int CleanJunkerViewController::getViewID() { return 0; }

bool CleanJunkerViewController::isCanClick() { return m_isCanClick; }

void CleanJunkerViewController::viewDidLoad() { m_isCanClick = true; }
