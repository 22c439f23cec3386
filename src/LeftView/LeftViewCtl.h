#pragma once

#include "LeftView/LeftCellViewDelegate.h"

#include <QPointer>
#include <QRect>
#include <memory>
#include <vector>

class LeftView;
class QLabel;
class QWidget;
struct LeftCellItem;

// The navigation pane: ten cells in three groups, one per feature page. A click on a cell asks
// the page registry whether navigation may leave the current page; when it may, the clicked cell
// becomes the selected one and its page is shown.
class LeftViewCtl : public LeftCellViewDelegate
{
public:
    LeftViewCtl();
    ~LeftViewCtl() override;
    LeftViewCtl(const LeftViewCtl&) = delete;
    LeftViewCtl& operator=(const LeftViewCtl&) = delete;

    // The pane's view ("LeftViewCtl"); the first call builds it with its group headers and cells.
    LeftView* view();

    // Gives every text field under view, at any depth, the pane's text colour and no background.
    static void styleSidebarLabelsInView(QWidget* view);

    // Builds the ten cells, cell 0 selected.
    void createCellView();

    // The rectangle of the cell after the one just placed at current with id iID. The first cell
    // of a group starts 5 points below its group header's bottom edge; the next cell of the same
    // group starts 2 points below the one before. Every cell is 36 high and takes its x and width
    // from the first group's header, inset by 10 on each side.
    QRect getNextRect(const QRect& current, int iID) const;

    // Selects the clicked cell, un-selects the others and shows the cell's page.
    void selectCellView(LeftCellItem* item) override;

    // Selects the cell with this id and un-selects the others; the visible page stays as it is
    // (callers show the page themselves).
    void setSelectCellWithID(int cellId);

    const std::vector<std::unique_ptr<LeftCellItem>>& cellObjs() const { return m_cellObjs; }

    QWidget* cleanupView() const { return m_cleanupView; }
    QWidget* viewTools() const { return m_viewTools; }
    QWidget* privacyView() const { return m_privacyView; }
    QLabel* cleanupLabel() const { return m_cleanupLabel; }
    QLabel* toolLabel() const { return m_toolLabel; }
    QLabel* privacyLabel() const { return m_privacyLabel; }

    // The pane's size as its layout gives it.
    static constexpr int kPaneWidth = 200;
    static constexpr int kPaneHeight = 640;

private:
    void loadView();
    void awakeFromNib();
    // The first cell's rectangle below a group header.
    static QRect firstCellRectBelow(const QRect& header, const QRect& current);

    std::vector<std::unique_ptr<LeftCellItem>> m_cellObjs;
    QPointer<LeftView> m_view;
    QWidget* m_cleanupView = nullptr;
    QWidget* m_viewTools = nullptr;
    QWidget* m_privacyView = nullptr;
    QLabel* m_cleanupLabel = nullptr;
    QLabel* m_toolLabel = nullptr;
    QLabel* m_privacyLabel = nullptr;
};
