#pragma once

#include "Public/StateImageButton.h"

#include <QColor>

class QLabel;

// The disk page's row button: four state images and a centred title whose colour follows the
// button's image set ("btn_format": green while usable, light grey when not). Usable is the
// button's own flag: an unusable button ignores clicks and draws its disabled image. The first
// title sets the font and the title's frame; later titles change only the text.
class DTextImageButton : public StateImageButton
{
    Q_OBJECT

public:
    // usable: a button made in code starts usable; one made as part of a fixed layout does not.
    explicit DTextImageButton(const QRect& frame, QWidget* parent = nullptr, bool usable = true);

    void setImageFromFileNormalName(const QString& normalName, const QString& activeName, const QString& hoverName,
                                    const QString& disableName);
    void setTextWithName(const QString& title, float fontSize);
    void setButtonEnabled(bool usable);

    bool isUsable() const { return m_isDisabled; }
    QString title() const;
    float titleFontSize() const { return m_fontSize; }
    QColor titleColor() const;

    // The title colour for an image set's normal image, usable or not.
    static QColor titleColorFor(const QString& normalImageName, bool usable);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_normalName;
    QLabel* m_textField = nullptr;
    float m_fontSize = 0;
    bool m_isDisabled; // true: the button works
};
