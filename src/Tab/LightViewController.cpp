#include "Tab/LightViewController.h"

#include "Platform/ProcessRunner.h"
#include "Public/TemplateImage.h"
#include "Tab/CustomSlider.h"
#include "Tab/Monitor/BrightnessListing.h"

#include <QPushButton>

LightViewController::LightViewController(QString brightnessTool, RunTool runTool, QWidget* parent)
    : PopBaseView(parent)
    , m_tool(std::move(brightnessTool))
    , m_runTool(std::move(runTool))
{
    resize(32, 130);
    m_slider = new CustomSlider(QStringLiteral("light"), 1, this);
    m_slider->setGeometry(int((width() - 20) * 0.5f), 10, 20, 85);
    m_closeButton = new QPushButton(this);
    m_closeButton->setFlat(true);
    m_closeButton->setGeometry(4, 100, 24, 24);
    m_closeButton->setIconSize(QSize(20, 20));
    m_closeButton->setStyleSheet(QStringLiteral("border: none;"));
    m_closeButton->setIcon(QIcon(imageNamed(QStringLiteral("ic_brightness"))));
    connect(m_slider, &CustomSlider::changedByUser, this, &LightViewController::changeLight);
    connect(m_closeButton, &QPushButton::clicked, this, &LightViewController::closeLightButtonAction);
    connect(this, &PopBaseView::mouseExitForPopView, this, &LightViewController::mouseExitForPopVC);
}

void LightViewController::changeLightValue()
{
    m_life.runInBackground(
        [tool = m_tool, run = m_runTool]() -> std::optional<double> {
            const ProcessResult result = run(tool, {QStringLiteral("-l")}, kToolTimeoutMs);
            if (!result.started || result.timedOut)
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
        run(tool, {QString::asprintf("%f", value)}, kToolTimeoutMs);
    });
}
