#pragma once

// What the erase-method menu tells its window: the pointer left it (YES) or entered it (NO), and a
// method was chosen.
class FormatLTypeVCDelegate
{
public:
    virtual ~FormatLTypeVCDelegate() = default;
    virtual void mouseEixtView(bool exited) = 0;
    virtual void selectFormatbyType(int tag) = 0;
};
