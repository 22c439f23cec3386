#pragma once

#include "Public/ListOutlineView.h"

class NewOutlineViewDelegate;

// The outline list with the shared header and one highlighted row (rowNum, from 0) that reports
// right clicks to its delegate. A right click neither selects nor moves anything: the press is
// swallowed and the release goes to the delegate alone.
class NewOutlineView : public ListOutlineView
{
    Q_OBJECT
public:
    explicit NewOutlineView(QWidget* parent = nullptr);

    // Puts the shared header over the columns; a header that already is one is kept.
    void _setupHeaderCell();

    // Not owned; the owner clears it before it goes away.
    NewOutlineViewDelegate* aDelegate() const { return m_aDelegate; }
    void setADelegate(NewOutlineViewDelegate* delegate) { m_aDelegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    NewOutlineViewDelegate* m_aDelegate = nullptr;
};
