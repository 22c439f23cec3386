#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

// What the image buttons share: their four state images (normal, pressed, hover, disabled), and
// whether the left button is held down on the button (tracking) and whether the pointer is over it
// (focus), both of which pick the state image. A press or an entry
// counts only while the button is enabled; a release or a leave always ends them. Each change asks
// the button to show its new look (stateLookChanged).
class StateImageButton : public QAbstractButton
{
    Q_OBJECT

public:
    enum class StateImage { Normal, Active, Hover, Disable };

    explicit StateImageButton(QWidget* parent = nullptr);

    bool isFocus() const { return m_isFocus; }
    void setIsFocus(bool focus);
    bool isTracking() const { return m_isTracking; }

protected:
    // Loads the four state images by name; a name without an image gives no image.
    void loadStateImages(const QString& normalName, const QString& activeName, const QString& hoverName,
                         const QString& disableName);
    const QPixmap& pixmapFor(StateImage image) const;
    const QPixmap& normalImage() const { return m_normalImage; }

    // Called after tracking or focus changed. The default repaints the button.
    virtual void stateLookChanged();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_normalImage;
    QPixmap m_activeImage;
    QPixmap m_hoverImage;
    QPixmap m_disableImage;
    bool m_isTracking = false;
    bool m_isFocus = false;
};
