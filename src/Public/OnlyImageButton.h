#pragma once

#include "Public/StateImageButton.h"

#include <QPixmap>
#include <QRect>
#include <QString>

// A button that is only its images (back, refresh, add and detail buttons): normal, pressed, hover
// and disabled, with no title. Setting the images makes the button the normal image's size at its
// present place. Only QWidget's enabled state counts here; the action is the clicked() signal.
class OnlyImageButton : public StateImageButton
{
    Q_OBJECT

public:

    explicit OnlyImageButton(QWidget* parent = nullptr);

    // Loads the four state images by name (a name without an image gives no image) and takes the
    // normal image's size, keeping the button's position. Without a normal image the size stays and
    // Qt's own push-button face is drawn.
    void setImageFromFileNormalName(const QString& normalName, const QString& activeName,
                                    const QString& hoverName, const QString& disableName);

    // The state image shown: disabled beats pressed, pressed beats hover.
    static StateImage stateImageFor(bool enabled, bool pressed, bool hover);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_dstRect;
    QRect m_srcRect;
};
