#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QLabel;

// A drawn button made of a plain widget: a rounded face in one of six colour types (0 to 5) and a
// centred title. On mouse release it calls its action, a slot or invokable method named by
// setButtonAction(), on its delegate. The delegate is any QObject and is not owned; a deleted delegate
// simply receives nothing.
//
// Its "enabled" property is QWidget's enabled state, which starts false: a new button is drawn and
// behaves as not usable until setButtonEnabled(true) or setIsEnabled(true). A second flag,
// isDisabled(), starts true and is inverted (true means a press is taken); the button is usable when
// both are true.
class CustemImageButton : public QWidget
{
    Q_OBJECT

public:
    explicit CustemImageButton(QWidget* parent = nullptr);

    // Stores the title, its font and the colour type, and adds an empty image view over the whole
    // button named `identifier` (its objectName), so owners can find it.
    void setTextWithName(const QString& title, const QFont& font, uint colorType, const QString& identifier);
    // Sets the enabled state, the click flag and the hover state alike; enabling therefore shows the
    // hover look until the mouse next leaves.
    void setButtonEnabled(bool enabled);

    // The width of text laid out in a box of the given size with the font, wrapped at word boundaries;
    // 0 for a null string.
    static double getStringWidthWith(const QString& text, const QFont& font, double width, double height);

    bool isFocus() const { return m_isFocus; }
    void setIsFocus(bool focus);
    void setIsEnabled(bool enabled);
    bool isDisabled() const { return m_isDisabled; }
    bool isTracking() const { return m_isTracking; }
    QObject* delegate() const { return m_delegate; }
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QByteArray buttonAction() const { return m_buttonAction; }
    // The name of a method without arguments (a slot or Q_INVOKABLE), e.g. "eraseAction".
    void setButtonAction(const QByteArray& method) { m_buttonAction = method; }
    qint64 butTag() const { return m_butTag; }
    void setButTag(qint64 tag) { m_butTag = tag; }
    uint colorType() const { return m_colorType; }
    QString title() const { return m_titleStr; }

    // The face's fill; none for a colour type above 5.
    static std::optional<QColor> fillColor(uint colorType, bool usable, bool pressed, bool hover);
    // The title's colour.
    static QColor titleColor(uint colorType);
    // The edge drawn over the face (types 2 and 3 only).
    static std::optional<QColor> outlineColor(uint colorType);
    // Where the title is drawn: centred, textWidth + 5 wide, 22 high for a font above 15 points (20
    // otherwise).
    static QRectF titleRect(const QSizeF& bounds, double textWidth, double fontSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_isTracking = false;
    bool m_isFocus = false;
    bool m_isDisabled = true;
    QByteArray m_buttonAction;
    uint m_colorType = 0;
    qint64 m_butTag = 0;
    QString m_titleStr;
    QFont m_titleFont;
    bool m_isBeginDraw = false;
    QPointer<QObject> m_delegate;
    QLabel* m_imageView = nullptr;
};

// Colours the title of any push button: its ButtonText colour becomes `color`.
void setTitleTextColor(QAbstractButton* button, const QColor& color);
// Answers white whatever colour was set: callers reading the title colour back always get white.
QColor titleTextColor(const QAbstractButton* button);
