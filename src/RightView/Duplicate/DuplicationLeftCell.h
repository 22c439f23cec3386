#pragma once

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class NotificationCenter;

// One category cell of the duplicate result: background, icon, title and a size badge. A click
// posts "refViewBgColor" with the cell's row number under "rowNum" to the centre given.
class DuplicationLeftCell : public QWidget
{
    Q_OBJECT
public:
    DuplicationLeftCell(const QRect& frame, const QPixmap& image, const QString& title, const QString& size,
                        qint32 rowNumber, NotificationCenter& notifications, QWidget* parent = nullptr);

    qint32 rowViewNum() const { return m_rowViewNum; }
    bool isSelected() const { return m_isSelected; }
    void setHiglightImage(bool on);
    void setSizeTextFieldString(const QString& size);
    // The first cell is named after the searched folder, which changes with each search.
    void setTitle(const QString& title) { m_title->setText(title); }
    QString sizeText() const { return m_sizeF->text(); }
    QString title() const { return m_title->text(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    NotificationCenter& m_notifications;
    qint32 m_rowViewNum;
    bool m_isSelected = false;
    QPointer<QLabel> m_imageView;
    QPointer<QLabel> m_title;
    QPointer<QLabel> m_sizeF;
};
