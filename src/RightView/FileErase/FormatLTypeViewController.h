#pragma once

#include "Public/SortSelectBgView.h"

#include <QList>
#include <QObject>
#include <QPointer>

class FormatLTypeVCDelegate;
class QLabel;
class UserDefaults;
class QWidget;

// The erase-method menu of the shred window: eight rows, one per method, each row's identifier
// (its object name) holding the method's tag "0" to "7". A click on a row stores the method in the
// user defaults ("WipeTimes" and "WipeTimesTag" together) and tells the delegate; the pointer
// entering or leaving the menu is told too. The controller owns its view until someone takes it
// (the pop-up window that shows it); main thread only. The method is stored in defaults, which
// outlive the controller.
class FormatLTypeViewController : public QObject, public SortSelectBgViewDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 28;
    static constexpr int kWidth = 260;

    explicit FormatLTypeViewController(UserDefaults& defaults);
    ~FormatLTypeViewController() override;

    QWidget* view() const { return m_view; }
    // The rows view_1 to view_8 and their texts text_1 to text_8, in tag order.
    const QList<QPointer<SortSelectBgView>>& rows() const { return m_rows; }
    const QList<QPointer<QLabel>>& texts() const { return m_texts; }

    FormatLTypeVCDelegate* delegate() const { return m_delegate; }
    void setDelegate(FormatLTypeVCDelegate* delegate) { m_delegate = delegate; }

    // A row was clicked: its identifier read as a tag (not a number: tag 0), stored, then told.
    void selectSortType(SortSelectBgView* view) override;
    // Stores a tag: its passes under "WipeTimes" and the tag under "WipeTimesTag", synchronised.
    void delegateMouseEntered(int tag);
    void delegateMouseExited() {}

    void mouseEntered();
    void mouseExited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    UserDefaults& m_defaults;
    QPointer<QWidget> m_view;
    QList<QPointer<SortSelectBgView>> m_rows;
    QList<QPointer<QLabel>> m_texts;
    FormatLTypeVCDelegate* m_delegate = nullptr;
};
