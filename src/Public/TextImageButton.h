#pragma once

#include "Public/StateImageButton.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>

class QLabel;

// The action button of the pages and dialogs: a centred title over either a rounded face drawn in
// code or one of four state images (normal, pressed, hover, disabled). The name of the normal image
// picks the face: "btn_pri" and "new_btn_scan" draw the primary face, "btn_sec" the secondary one,
// any other name shows the images themselves. The images must still exist for the drawn faces, since
// a name that loads no image counts as no name.
//
// Besides QWidget's enabled state the button has its own click flag, isDisabled(), which is
// inverted: true means usable. Owners flip it with setButtonEnabled() to block the action while a
// scan or a clean runs, without touching the enabled state. The button is usable only when both are
// true; while the flag is false a press does nothing at all. The action is the clicked() signal.
//
// Sizes are screen points, which are Qt's device-independent pixels.
class TextImageButton : public StateImageButton
{
    Q_OBJECT

public:
    enum class Style { Primary, Secondary, Image };

    // The faces the program's buttons wear, each from its set of images (its name, the name with
    // "_press" for pressed and hover, the name with "_disable"): "btn_pri" (a dialog's main
    // button), "btn_sec" (a dialog's other buttons) and "new_btn_scan" (a page's main action).
    enum class Face { Primary, Secondary, PageAction };

    // What one paint shows. Platform: Qt's own push-button face (no normal image). Image: the state
    // image `image`. Drawn: a rounded face in `fill` edged with `stroke`. `title` is the title's
    // colour in every kind.
    struct Look {
        enum class Kind { Platform, Image, Drawn };
        Kind kind = Kind::Platform;
        StateImage image = StateImage::Normal;
        QColor fill;
        QColor stroke;
        QColor title;
    };

    // The button as the pages place theirs: not usable until its owner configures it with
    // setButtonEnabled() (as a rule with true).
    explicit TextImageButton(QWidget* parent = nullptr);
    // A button made in code at a frame: usable from the start.
    explicit TextImageButton(const QRect& frame, QWidget* parent = nullptr);
    // A dialog's button made in code at a frame: wearing face, with its title, usable.
    TextImageButton(const QRect& frame, Face face, const QString& title, QWidget* parent);

    // Loads the four state images by name (a name without an image gives no image) and keeps the
    // normal image's name for choosing the face. Images are drawn at the normal image's size from the
    // top-left corner.
    void setImageFromFileNormalName(const QString& normalName, const QString& activeName,
                                    const QString& hoverName, const QString& disableName);
    // Loads the four state images of one of the program's faces.
    void setFace(Face face);
    // Shows the title: 14-point semibold, centred, 17 high at y = (height - 20) / 2, over the whole
    // width. Call it once the button has its final size; the label does not follow later resizing.
    void setTextWithName(const QString& title);
    // Sets the click flag (true: usable) and redraws.
    void setButtonEnabled(bool usable);

    // The click flag: true means usable (see above).
    bool isDisabled() const { return m_isDisabled; }
    // Both the enabled state and the click flag allow a click.
    bool isUsable() const { return isEnabled() && m_isDisabled; }
    // The title label, or nullptr before setTextWithName().
    QLabel* textField() const { return m_textField; }
    // The name the normal image was loaded under; empty when it loaded no image.
    QString normalImageName() const { return m_normalImageName; }

    // The face a normal image name picks.
    static Style styleForImageName(const QString& normalImageName);
    // The look for a state: the face, whether a normal image exists, and whether the button is
    // usable, pressed (a press is being tracked) and hovered.
    static Look lookFor(Style style, bool hasNormalImage, bool usable, bool pressed, bool hover);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void stateLookChanged() override;
    void changeEvent(QEvent* event) override;

private:
    Look currentLook() const;
    // Gives the title the current look's colour and schedules a repaint.
    void refreshLook();

    QString m_normalImageName;
    QLabel* m_textField = nullptr;
    bool m_isDisabled;
    QRect m_dstRect;
};
