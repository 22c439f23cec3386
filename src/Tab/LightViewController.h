#pragma once

#include "Platform/BackgroundWork.h"
#include "Tab/PopBaseView.h"

#include <QStringList>
#include <functional>

struct ProcessResult;

// The brightness pop-over: a slider of the displays' brightness (0 to 1) and a button that turns
// it down to 0, both through the application's "brightness" program: "-l" to read, the value
// ("%f", C locale) to set. One program runs at a time, the latest value last, and each is waited
// for off the main thread. Where the program lists no display the slider stays as it is and is
// switched off. Tells the panel when the pointer leaves it.
class LightViewController : public PopBaseView
{
    Q_OBJECT
public:
    using RunTool = std::function<ProcessResult(const QString&, const QStringList&, int)>;
    LightViewController(QString brightnessTool, RunTool runTool, QWidget* parent = nullptr);

    void changeLightValue();
    void changeLight(double value) { setLightValue(value); }
    void closeLightButtonAction();
    void setLightValue(double value);

    static constexpr int kToolTimeoutMs = 2000;

private:
    QString m_tool;
    RunTool m_runTool;
    LatestOnlyRunner m_setter;
    LifeToken m_life;
};
