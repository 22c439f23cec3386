#include "RightView/FileErase/FileShareController.h"

int FileShareController::getViewID() { return 6; }

bool FileShareController::isCanClick() { return m_isCanClick; }

void FileShareController::viewDidLoad() { m_isCanClick = true; }
