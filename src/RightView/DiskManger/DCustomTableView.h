#pragma once

#include <QListWidget>
#include <functional>

// The volume table: every row filled near-white, the highlighted row (rowNum) in the list's
// selection colour; the platform's own selection highlight is off. setSelectNum highlights a row
// and redraws; setRowNum only stores. A right click goes to the listener, if any, and nowhere else.
class DCustomTableView : public QListWidget
{
    Q_OBJECT

public:
    explicit DCustomTableView(QWidget* parent = nullptr);

    int rowNum() const { return m_rowNum; }
    void setRowNum(int row) { m_rowNum = row; }
    void setSelectNum(int row);

    void setListRightMouseDown(std::function<void(QMouseEvent*)> listener) { m_rightMouseDown = std::move(listener); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void drawRowBackgrounds(QPainter& painter);
    void paintEvent(QPaintEvent* event) override;

private:
    int m_rowNum = -1;
    std::function<void(QMouseEvent*)> m_rightMouseDown;
};
