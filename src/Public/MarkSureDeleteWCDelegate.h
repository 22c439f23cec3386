#pragma once

// Told by the delete confirmation window that the user confirmed.
class MarkSureDeleteWCDelegate
{
public:
    virtual ~MarkSureDeleteWCDelegate() = default;
    virtual void deleteFileButtonAction() = 0;
};
