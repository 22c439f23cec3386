/*
 * Exercises a checkable table model through a small list built on it, together with its header
 * check box. The list supplies column descriptions and the rules for counting, showing and
 * choosing rows, while the base turns these into item data, header data and column widths. A
 * choice runs from chooseRow or a click on the header box into the list's rule; when the rule
 * reports a change, choiceChanged fires and the test has the header box show the new
 * headerState(). The rows stay in a vector owned by the test, which the model only points to.
 */
#include "Public/CheckedTableModel.h"
#include "Public/CustomTableView.h"
#include "Public/HeaderCheckBox.h"

#include "support/QtPrinters.h"
#include "support/UiEvents.h"

#include <QHeaderView>
#include <QSize>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A list of its own over the base: a box, a name with its path as tool tip, a kind of fixed
// width and a button column with a label tool tip. A locked row cannot be chosen; the header's box
// chooses every row that can be unless all of them are, then none.
struct Row {
    QString name;
    QString path;
    QString kind;
    bool chosen = false;
    bool locked = false;
};

class RowsModel : public CheckedTableModel
{
public:
    // The order matters: identifierOf indexes its array by these values, and ColumnCount has to
    // stay last to equal the number of columns.
    enum Column { BoxColumn, NameColumn, KindColumn, ButtonColumn, ColumnCount };

    explicit RowsModel(std::vector<Row>* rows) : CheckedTableModel(40), m_rows(rows)
    {
        // columnsWithBox fills in the box column and the identifiers; the lines below add only
        // what the other columns need.
        std::vector<TableColumn> columns = columnsWithBox(ColumnCount, BoxColumn, &identifierOf);
        TableColumn& name = columns[NameColumn];
        name.title = QStringLiteral("名称");
        // The callbacks look the row up at each call, so an edited Row shows its new text without
        // the columns being rebuilt.
        name.display = [this](int row) { return QVariant(m_rows->at(size_t(row)).name); };
        name.toolTipPath = [this](int row) { return m_rows->at(size_t(row)).path; };
        TableColumn& kind = columns[KindColumn];
        kind.title = QStringLiteral("类型");
        kind.width = 90;
        kind.display = [this](int row) { return QVariant(m_rows->at(size_t(row)).kind); };
        TableColumn& button = columns[ButtonColumn];
        button.width = 64;
        button.toolTip = [](int) { return QVariant(QStringLiteral("<b>移除</b>")); };
        setColumns(std::move(columns));
    }

    static QString identifierOf(int column)
    {
        static const char* const identifiers[] = {"box", "name", "kind", "button"};
        return QString::fromLatin1(identifiers[column]);
    }

protected:
    int rowTotal() const override { return int(m_rows->size()); }
    RowBox rowBox(int row) const override
    {
        const Row& shown = m_rows->at(size_t(row));
        // Locked is tested first, so a locked row shows the disabled box even if chosen is set.
        return shown.locked ? RowBox::Disabled : shown.chosen ? RowBox::Chosen : RowBox::Unchosen;
    }
    // The return value says whether anything changed; false for a locked row keeps choiceChanged
    // from firing.
    bool toggleRowChoice(int row) override
    {
        Row& shown = m_rows->at(size_t(row));
        if (shown.locked)
            return false;
        shown.chosen = !shown.chosen;
        return true;
    }
    bool chooseAllOrNoneRows() override
    {
        // Locked rows count as chosen here, otherwise one unchosen locked row would keep all false
        // for good and the header box could never clear the list. With a unchosen, b chosen and c
        // locked, all is false, so a is set and b is left; the next call finds all true and clears
        // both.
        const bool all = std::all_of(m_rows->begin(), m_rows->end(), [](const Row& r) { return r.locked || r.chosen; });
        bool changed = false;
        for (Row& row : *m_rows) {
            if (!row.locked && row.chosen == all) {
                row.chosen = !all;
                changed = true;
            }
        }
        return changed;
    }

private:
    // Has to outlive the model; after its rows are replaced, reload() is needed.
    std::vector<Row>* m_rows;
};

QString boxImage(const RowsModel& model, int row)
{
    return model.index(row, RowsModel::BoxColumn).data(CheckedTableModel::ImageNameRole).toString();
}

} // namespace

TEST(CheckedTableModel, RowBoxesAndTheHeaderBoxChooseByTheListsRules)
{
    std::vector<Row> rows{{QStringLiteral("a"), QStringLiteral("/a"), QStringLiteral("x")},
                          {QStringLiteral("b"), QStringLiteral("/b"), QStringLiteral("x")},
                          {QStringLiteral("c"), QStringLiteral("/c"), QStringLiteral("x"), false, true}};
    RowsModel model(&rows);
    CustomTableView view;
    view.setModel(&model);
    view.resize(500, 300);
    view.show();
    auto* box = new HeaderCheckBox(view.horizontalHeader(), &model);
    EXPECT_EQ(box->geometry(), QRect(24, 5, 16, 16));
    // The owner shows the state after every change, as the pages do.
    QObject::connect(&model, &CheckedTableModel::choiceChanged, box, [&] { box->showState(model.headerState()); });
    int changes = 0;
    QObject::connect(&model, &CheckedTableModel::choiceChanged, [&changes] { ++changes; });

    EXPECT_EQ(model.headerState(), CheckBoxImage::State::None);
    EXPECT_EQ(boxImage(model, 0), QStringLiteral("checkbox-unsel"));
    EXPECT_EQ(boxImage(model, 2), QStringLiteral("checkbox-unsel-disable"));
    EXPECT_FALSE(model.index(0, RowsModel::BoxColumn).data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(model.index(0, RowsModel::BoxColumn).data(Qt::DecorationRole).value<QPixmap>().isNull());

    // A row: its box turns over; a locked row and a row that is not there change nothing.
    EXPECT_TRUE(model.chooseRow(1));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(rows[1].chosen);
    EXPECT_EQ(boxImage(model, 1), QStringLiteral("checkbox-checked"));
    // One of the two rows that can be chosen is chosen, hence the half-checked box.
    EXPECT_EQ(box->imageName(), QStringLiteral("checkbox-halfchecked"));
    EXPECT_FALSE(model.chooseRow(2));
    // Rows 3 and -1 have to be refused before toggleRowChoice, whose at() would throw for them.
    EXPECT_FALSE(model.chooseRow(3));
    EXPECT_FALSE(model.chooseRow(-1));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(rows[2].chosen);

    // The header's box: every row that can be chosen, then none.
    click(box);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(rows[0].chosen && rows[1].chosen);
    EXPECT_FALSE(rows[2].chosen);
    EXPECT_EQ(boxImage(model, 0), QStringLiteral("checkbox-checked"));
    EXPECT_EQ(box->imageName(), QStringLiteral("checkbox-checked"));
    click(box);
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(rows[0].chosen || rows[1].chosen);
    EXPECT_EQ(box->imageName(), QStringLiteral("checkbox-unsel"));

    // A list where the rule changes nothing tells nobody.
    rows = {{QStringLiteral("c"), QStringLiteral("/c"), QStringLiteral("x"), false, true}};
    // The vector was refilled without the model knowing, so it is told before the click. With only
    // a locked row, all is true from the start and no row flips, so the rule returns false.
    model.reload();
    click(box);
    EXPECT_EQ(changes, 3);
    // None, although all is true for this list: a lone locked row does not make the header look
    // checked.
    EXPECT_EQ(model.headerState(), CheckBoxImage::State::None);
}

TEST(CheckedTableModel, TheColumnTableGivesTextsToolTipsHeaderAndWidths)
{
    std::vector<Row> rows{{QStringLiteral("<b>bold</b>"), QStringLiteral("/Users/demo/<b>bold</b>&amp;.txt"),
                           QStringLiteral("txt")}};
    RowsModel model(&rows);

    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_EQ(model.index(0, RowsModel::NameColumn).data().toString(), QStringLiteral("<b>bold</b>"));
    EXPECT_EQ(model.index(0, RowsModel::KindColumn).data().toString(), QStringLiteral("txt"));
    // The height of 40 is the number RowsModel hands to the base constructor.
    EXPECT_EQ(model.index(0, RowsModel::KindColumn).data(Qt::SizeHintRole).toSize(), QSize(0, 40));
    // A path shows its own characters; a label is given as it is.
    EXPECT_EQ(shownToolTip(model.index(0, RowsModel::NameColumn).data(Qt::ToolTipRole).toString()),
              QStringLiteral("/Users/demo/<b>bold</b>&amp;.txt"));
    EXPECT_EQ(model.index(0, RowsModel::ButtonColumn).data(Qt::ToolTipRole).toString(), QStringLiteral("<b>移除</b>"));
    // What a column does not give, and a row that is not there, are nothing.
    EXPECT_FALSE(model.index(0, RowsModel::KindColumn).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(model.index(0, RowsModel::ButtonColumn).data().isValid());
    EXPECT_FALSE(model.index(1, RowsModel::NameColumn).data().isValid());
    EXPECT_EQ(model.flags(model.index(0, RowsModel::NameColumn)), Qt::ItemIsEnabled | Qt::ItemIsSelectable);

    const QStringList identifiers{"box", "name", "kind", "button"};
    const QStringList titles{"", "名称", "类型", ""};
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal, CheckedTableModel::ColumnIdentifierRole).toString(),
                  identifiers[column]);
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), titles[column]);
    }
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    int headerChanges = 0;
    QObject::connect(&model, &QAbstractItemModel::headerDataChanged, [&headerChanges] { ++headerChanges; });
    model.setColumnTitle(RowsModel::NameColumn, QStringLiteral("应用程序 (3)"));
    EXPECT_EQ(headerChanges, 1);
    EXPECT_EQ(model.headerData(RowsModel::NameColumn, Qt::Horizontal).toString(), QStringLiteral("应用程序 (3)"));

    CustomTableView view;
    view.setModel(&model);
    view.resize(500, 300);
    QHeaderView* header = view.horizontalHeader();
    // A stretched last section would take up the spare width, and the button column would not keep
    // its 64.
    header->setStretchLastSection(false);
    model.layOutColumns(header);
    EXPECT_EQ(header->sectionResizeMode(RowsModel::BoxColumn), QHeaderView::Fixed);
    // The 56 comes from columnsWithBox; RowsModel sets no width for this column.
    EXPECT_EQ(header->sectionSize(RowsModel::BoxColumn), 56);
    EXPECT_EQ(header->sectionSize(RowsModel::KindColumn), 90);
    EXPECT_EQ(header->sectionSize(RowsModel::ButtonColumn), 64);
    // The name column is given no width of its own, so it stretches over what the others leave.
    EXPECT_EQ(header->sectionResizeMode(RowsModel::NameColumn), QHeaderView::Stretch);
}
