#pragma once

// What the close dialog tells its owner: the user chose "关闭".
class CloseBrowerWindowControllerDelegate
{
public:
    virtual ~CloseBrowerWindowControllerDelegate() = default;
    virtual void closeBrowerButtonAction() = 0;
};
