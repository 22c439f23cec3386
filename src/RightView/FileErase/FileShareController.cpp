#include "RightView/FileErase/FileShareController.h"

#include "LeftView/PageIds.h"

int FileShareController::getViewID() { return PageId::FileShare; }

bool FileShareController::isCanClick() { return m_isCanClick; }

void FileShareController::viewDidLoad() { m_isCanClick = true; }
