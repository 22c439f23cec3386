/*
 * Connects a slider and a button to an external brightness program. Reading runs the program in
 * the background, and its answer then moves the slider or disables both controls. A user's move or
 * the button passes a value to m_setter, which runs the program to set it.
 */
#include "Tab/LightViewController.h"

#include "Platform/ProcessRunner.h"
#include "Public/TemplateImage.h"
#include "Tab/CustomSlider.h"
#include "Tab/Monitor/BrightnessListing.h"

#include <QPushButton>

LightViewController::LightViewController(QString brightnessTool, RunTool runTool, QWidget* parent)
    : PopBaseView(QStringLiteral("light"), 1, parent)
    , m_tool(std::move(brightnessTool))
    , m_runTool(std::move(runTool))
{
    m_closeButton->setIcon(QIcon(imageNamed(QStringLiteral("ic_brightness"))));
    connect(m_slider, &CustomSlider::changedByUser, this, &LightViewController::changeLight);
    connect(m_closeButton, &QPushButton::clicked, this, &LightViewController::closeLightButtonAction);
}

void LightViewController::changeLightValue()
{
    // The first function works on copies of the path and the runner and touches no widget; only
    // the second uses this.
    m_life.runInBackground(
        [tool = m_tool, run = m_runTool]() -> std::optional<double> {
            const ProcessResult result = run(tool, {QStringLiteral("-l")}, kToolTimeoutMs);
            // A failed run counts the same as a listing without brightness.
            if (!result.started || result.timedOut || result.outputTooLarge)
                return std::nullopt;
            return brightnessFromListing(QString::fromUtf8(result.output));
        },
        [this](std::optional<double> value) {
            if (!value) {
                // No display whose brightness can be told: nothing to move.
                m_slider->setEnabled(false);
                m_closeButton->setEnabled(false);
                return;
            }
            m_slider->setDoubleValue(*value);
        });
}

void LightViewController::closeLightButtonAction()
{
    m_slider->setDoubleValue(0);
    setLightValue(0);
}

void LightViewController::setLightValue(double value)
{
    m_setter.submit([tool = m_tool, run = m_runTool, value] {
        // "%f" always writes a point and six decimals, so 0.5 is passed as "0.500000". The result
        // is ignored.
        run(tool, {QString::asprintf("%f", value)}, kToolTimeoutMs);
    });
}
