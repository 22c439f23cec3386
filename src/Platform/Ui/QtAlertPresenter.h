#pragma once

#include "Platform/AlertPresenter.h"

// Shows alerts as application-modal QMessageBox dialogs.
class QtAlertPresenter : public AlertPresenter
{
public:
    int runModal(const AlertRequest& request) override;
};
