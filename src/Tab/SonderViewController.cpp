/*
 * Connects the pop-over's slider and button to the output's volume. Changes by the user go through
 * m_setter to the sound server, while the slider and icon are updated at once without waiting for
 * the result. changeSondValue goes the other way: it reads the volume in the background and then
 * shows it.
 */
#include "Tab/SonderViewController.h"

#include "Platform/OutputVolume.h"
#include "Public/TemplateImage.h"
#include "Tab/CustomSlider.h"
#include "Tab/Monitor/GqMasterVolume.h"

#include <QPushButton>

SonderViewController::SonderViewController(OutputVolume& output, QWidget* parent)
    : PopBaseView(QStringLiteral("sound"), 100, parent)
    , m_output(output)
{
    showImage(QStringLiteral("ic_volume"));
    connect(m_slider, &CustomSlider::changedByUser, this, &SonderViewController::changeSound);
    connect(m_closeButton, &QPushButton::clicked, this, &SonderViewController::closeSoundButtonAction);
}

void SonderViewController::showImage(const QString& name)
{
    m_closeImage = name;
    m_closeButton->setIcon(QIcon(imageNamed(name)));
}

void SonderViewController::changeSondValue()
{
    // The background step captures the output alone and touches no widget; the widgets are changed
    // in the second function.
    m_life.runInBackground([output = &m_output] { return GqMasterVolume::getMasterVolume(*output); },
                           [this](double volume) {
                               const double percent = GqMasterVolume::percentShown(volume);
                               showImage(percent == 0 ? QStringLiteral("ic_volume_disable") : QStringLiteral("ic_volume"));
                               m_slider->setDoubleValue(percent);
                           });
}

void SonderViewController::changeSound(double percent)
{
    double volume = percent / 100;
    // setMasterVolume mutes below 0.001, so the slider's 0 is raised to that limit: silent, but
    // not muted. A slider at 50 gives 0.5.
    if (volume == 0)
        volume = 0.001;
    m_setter.submit([output = &m_output, volume] { GqMasterVolume::setMasterVolume(*output, volume); });
    m_slider->setDoubleValue(percent);
    // The exact comparison works because the same literal was assigned above.
    showImage(volume == 0.001 ? QStringLiteral("ic_volume_disable") : QStringLiteral("ic_volume"));
}

void SonderViewController::closeSoundButtonAction()
{
    m_setter.submit([output = &m_output] { GqMasterVolume::setMasterVolume(*output, 0.001); });
    m_slider->setDoubleValue(0.001);
    showImage(QStringLiteral("ic_volume_disable"));
}
