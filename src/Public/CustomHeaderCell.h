#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPolygonF>
#include <QRectF>

class QTableView;
class QTreeView;

// The flat header the shared lists put over their columns: every section is filled near-white,
// carries a thin separator at its left edge when it is of a usual width, and shows its title in
// light 12-point black, left-aligned and 6 points down from the top. A pressed section looks like
// a normal one. Each section can show a white sort triangle, which stays invisible until its owner
// gives the section priority 0.
class CustomHeaderCell : public QHeaderView
{
    Q_OBJECT
public:
    // The height of the header over the shared lists.
    static constexpr int kHeaderHeight = 26;

    explicit CustomHeaderCell(QWidget* parent = nullptr);

    // Puts a CustomHeaderCell over the view's columns in place of its current header, keeping the
    // old header's column sizes, order and behaviour. A view that already has one keeps it, so
    // calling this again after every reload changes nothing.
    static void installOn(QTableView* view);
    static void installOn(QTreeView* view);

    // A section's sort state: ascending YES and priority 1 until set.
    void setSortAscending(int logicalIndex, bool ascending, qint64 priority);
    bool isSortAscending(int logicalIndex) const;
    qint64 sortPriority(int logicalIndex) const;

    // The drawing rules, for a section frame x, y, w, h in header coordinates.
    // A separator is drawn only for 45 < w < 400.
    static bool drawsSeparator(double sectionWidth);
    // The title's rectangle: the frame 6 lower, and 8 narrower at priority 0.
    static QRectF titleRect(const QRectF& sectionFrame, qint64 priority);
    // The sort triangle, base 8 and height 7, its left corner 12 from the right edge; the tip
    // points up when ascending.
    static QPolygonF sortIndicator(const QRectF& sectionFrame, bool ascending);
    // White at priority 0, otherwise clear, which leaves the triangle unseen.
    static QColor sortIndicatorColor(qint64 priority);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    struct SortState {
        bool ascending = true;
        qint64 priority = 1;
    };

    void takeSettingsFrom(const QHeaderView* old);
    void drawSeparatorOf(QPainter* painter, int logicalIndex) const;
    SortState sortState(int logicalIndex) const;

    QHash<int, SortState> m_sortStates;
};
