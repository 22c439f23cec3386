/*
 * Tests an outline model that turns a tree of junk nodes into lines and cells, along with the
 * pixmaps behind its node images and file icons. Two fixtures build a node tree, put some of its
 * paths on disk in a temporary folder and pass the root to the model through setCategory(), whose
 * flag switches the application junk rules on or off. The tests go from node to index with
 * indexForNode() and from index to cell contents with data(). The model works on the fixture's own
 * nodes, so after their order changes reload() has to run before indexes are asked for again.
 */
#include "RightView/CleanJunker/JunkNodeImage.h"
#include "Public/UninstallIcon.h"
#include "RightView/CleanJunker/JunkOutlineModel.h"

#include "RightView/CleanJunker/Tool/JunkCategory.h"
#include "Public/LagImageATextCell.h"
#include "Public/TemplateImage.h"
#include "support/QtPrinters.h"
#include "support/SystemBackends.h"
#include "support/UiEvents.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QPixmap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Role = KwTreeNode::ResidualRole;

// Ownership of the new node moves into the parent, so the returned pointer is only a handle and is
// valid no longer than the tree. Without a path the node stands for a pure heading, and without a
// role it gets Role::None.
KwTreeNode* add(KwTreeNode* parent, const QString& title, const QString& path = {}, Role role = Role::None)
{
    auto node = std::make_unique<KwTreeNode>();
    node->setPath(path);
    node->setTitle(title);
    node->setResidualRole(role);
    return parent->appendChild(std::move(node));
}

// Every line the model can reach, depth first; checks on the way that each line's parent is the
// line it was reached from, which a view relies on.
void collectLines(const JunkOutlineModel& model, const QModelIndex& parent, QList<KwTreeNode*>& lines)
{
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex line = model.index(row, JunkOutlineModel::NameColumn, parent);
        // Index equality covers row, column, node and model, so this also fails when parent()
        // returns the right node at a wrong row or in a wrong column.
        EXPECT_EQ(model.parent(line), parent);
        // Cells of the last column must name the same parent as the name cell, which is the
        // parent's index in the name column.
        EXPECT_EQ(model.parent(model.index(row, JunkOutlineModel::OpenColumn, parent)), parent);
        EXPECT_EQ(model.indexForNode(model.nodeForIndex(line)), line);
        lines.append(model.nodeForIndex(line));
        // Descends through the name cell because only that column has children. A node that
        // doesn't unfold reports no rows, which ends the recursion there.
        collectLines(model, line, lines);
    }
}

QList<KwTreeNode*> allLines(const JunkOutlineModel& model)
{
    QList<KwTreeNode*> lines;
    collectLines(model, QModelIndex(), lines);
    return lines;
}

// The leftovers of removed applications and a running application's junk, as the scan makes them.
class ApplicationJunkTree : public testing::Test
{
protected:
    // Builds two branches with different shapes. The leftovers run through typed nodes (section,
    // application, type) down to a folder without a role, while the running application has no
    // role at all and sits directly under the root. That contrast is what the unfolding rule is
    // tested on.
    void SetUp() override
    {
        // A failed ASSERT in SetUp() makes the test framework skip the test body, so no test runs
        // on a half-built tree.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Caches/com.example.viewer/blobs"))));

        root.setTitle(QStringLiteral("应用垃圾"));
        section = add(&root, QStringLiteral("残留"), {}, Role::Section);
        section->setSubTitle(QStringLiteral("未找到所属应用，请核对后选择；支持文件和数据包可能包含个人设置与应用数据。"));
        oldApp = add(section, QStringLiteral("OldApp"), {}, Role::App);
        oldApp->setSubTitle(QStringLiteral("未找到对应应用，默认不清理。"));
        cacheType = add(oldApp, QStringLiteral("缓存"), {}, Role::Type);
        // Nodes with a path get an empty title here, which is why the traces in the tests print
        // title and path together.
        leftoverFolder = add(cacheType, QString(), dir.filePath(QStringLiteral("Caches/com.example.viewer")));
        leftoverFile = add(leftoverFolder, QString(), dir.filePath(QStringLiteral("Caches/com.example.viewer/blobs")));

        viewer = add(&root, QStringLiteral("Viewer"));
        viewer->setSubTitle(QStringLiteral("正在运行"));
        viewer->setRunning(true);
        viewerCaches = add(viewer, QString(), dir.filePath(QStringLiteral("Caches")));
        viewerCacheEntry = add(viewerCaches, QString(), dir.filePath(QStringLiteral("Caches/com.example.viewer")));

        // Comes last so that the model starts from the finished tree. The flag true selects the
        // application junk rules for unfolding, fonts, row heights and second lines.
        model.setCategory(&root, true);
    }

    QTemporaryDir dir;
    // Declared before the model, so the model is destroyed first and the nodes outlive it. The raw
    // pointers below point into this tree and own nothing.
    KwTreeNode root;
    KwTreeNode* section = nullptr;
    KwTreeNode* oldApp = nullptr;
    KwTreeNode* cacheType = nullptr;
    KwTreeNode* leftoverFolder = nullptr;
    KwTreeNode* leftoverFile = nullptr;
    KwTreeNode* viewer = nullptr;
    KwTreeNode* viewerCaches = nullptr;
    KwTreeNode* viewerCacheEntry = nullptr;
    JunkOutlineModel model{systemFiles()};
};

// A category of plain files and folders.
class PlainJunkTree : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Logs"))));
        QFile file(dir.filePath(QStringLiteral("Logs/it's a \"log\".txt")));
        // Opening for writing is enough to create the empty file; nothing needs to be written.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();

        root.setTitle(QStringLiteral("系统垃圾"));
        logs = add(&root, QStringLiteral("Logs"), dir.filePath(QStringLiteral("Logs")));
        logs->setImage(KwTreeNode::Image::systemImage(QStringLiteral("Folder")));
        logs->setSize(QStringLiteral("1.50 MB"));
        logFile = add(logs, QStringLiteral("it's a \"log\".txt"), dir.filePath(QStringLiteral("Logs/it's a \"log\".txt")));
        // No file is created for this path, so the node stands for an item that vanished after it
        // was listed.
        goneFile = add(logs, QStringLiteral("gone.log"), dir.filePath(QStringLiteral("Logs/gone.log")));
        // Neither title nor path is set, which covers the case where a line has only a subtitle to
        // offer.
        group = add(&root, QString());
        group->setSubTitle(QStringLiteral("几个文件"));
        groupEntry = add(group, QStringLiteral("entry"));

        model.setCategory(&root, false);
    }

    QVariant nameData(const KwTreeNode* node, int role) const
    {
        return model.data(model.indexForNode(node, JunkOutlineModel::NameColumn), role);
    }

    QTemporaryDir dir;
    KwTreeNode root;
    KwTreeNode* logs = nullptr;
    KwTreeNode* logFile = nullptr;
    KwTreeNode* goneFile = nullptr;
    KwTreeNode* group = nullptr;
    KwTreeNode* groupEntry = nullptr;
    JunkOutlineModel model{systemFiles()};
};

} // namespace

// In application junk a node unfolds if it has children and either carries a role or is a direct
// child of the root. For example, viewer has no role but is at depth 1, so it unfolds, whereas
// viewerCaches at depth 2 has a child and still doesn't.
TEST_F(ApplicationJunkTree, UnfoldsNodesWithoutARoleOnlyBelowTheRoot)
{
    struct Case {
        const KwTreeNode* node;
        bool expandable;
    };
    const Case cases[] = {
        {&root, true},
        {section, true},
        {oldApp, true},
        {cacheType, true},        // a role at depth 3
        {leftoverFolder, false},  // no role, below a typed node
        {leftoverFile, false},    // a leaf
        {viewer, true},           // no role, but a direct child of the root
        {viewerCaches, false},    // no role, one level deeper
        {viewerCacheEntry, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.node->title() + QLatin1Char(' ') + c.node->path()).toStdString());
        EXPECT_EQ(JunkOutlineModel::isExpandable(c.node, &root, true), c.expandable);
    }

    // The same nodes in another category unfold whenever they have children.
    EXPECT_TRUE(JunkOutlineModel::isExpandable(leftoverFolder, &root, false));
    // Both nodes have exactly one child, so with the flag off that alone makes them unfold.
    EXPECT_TRUE(JunkOutlineModel::isExpandable(viewerCaches, &root, false));

    // What the outline shows follows the rule: hidden nodes are no lines and have no index.
    EXPECT_EQ(allLines(model), (QList<KwTreeNode*>{section, oldApp, cacheType, leftoverFolder, viewer, viewerCaches}));
    // hasChildren() has to agree with isExpandable(), not with the tree: this folder does have a
    // child node, but a view must not offer to open it.
    EXPECT_FALSE(model.hasChildren(model.indexForNode(leftoverFolder)));
    EXPECT_FALSE(model.hasChildren(model.indexForNode(viewerCaches)));
    EXPECT_FALSE(model.indexForNode(leftoverFile).isValid());
    EXPECT_FALSE(model.indexForNode(viewerCacheEntry).isValid());
    // The root is what the invalid index stands for, so it can't have an index of its own. The
    // call without an argument below asks about exactly that root.
    EXPECT_FALSE(model.indexForNode(&root).isValid());
    EXPECT_TRUE(model.hasChildren());

    // All columns share the lines; only the first column has children.
    EXPECT_FALSE(model.hasChildren(model.indexForNode(section, JunkOutlineModel::SizeColumn)));
    EXPECT_EQ(model.columnCount(), 4);
}

// Subtitles take two routes here. A running application shows its note as the second line, while
// other nodes keep theirs for the tool tip; where a node has a path and isn't running, the path is
// the tool tip.
TEST_F(ApplicationJunkTree, ShowsTheNoteOfRunningApplicationsOnlyAndBoldGroupTitles)
{
    struct Case {
        const KwTreeNode* node;
        QVariant subtitle; // invalid: no second line
        bool bold;
        QString toolTip;
    };
    const Case cases[] = {
        // The warnings of leftovers appear only as tool tips.
        {section, QVariant(), true, section->subTitle()},
        {oldApp, QVariant(), true, oldApp->subTitle()},
        {viewer, QString(QStringLiteral("正在运行")), true, QStringLiteral("正在运行")},
        // A node with a path shows no path as its second line here, and a regular title.
        {leftoverFolder, QVariant(), false, leftoverFolder->path()},
        {viewerCaches, QVariant(), false, viewerCaches->path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.node->title() + QLatin1Char(' ') + c.node->path()).toStdString());
        const QModelIndex name = model.indexForNode(c.node, JunkOutlineModel::NameColumn);
        ASSERT_TRUE(name.isValid());
        // The whole variant is compared, not its text, because an invalid variant read as a string
        // would look the same as an empty second line.
        EXPECT_EQ(model.data(name, LagImageATextCell::SubtitleRole), c.subtitle);
        const QFont font = model.data(name, Qt::FontRole).value<QFont>();
        EXPECT_EQ(font.pixelSize(), 13);
        EXPECT_EQ(font.bold(), c.bold);
        // Tool tip and height must be the same in each column, so that they don't depend on which
        // cell of the row is asked.
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex cell = model.indexForNode(c.node, column);
            EXPECT_EQ(shownToolTip(model.data(cell, Qt::ToolTipRole).toString()), c.toolTip);
            EXPECT_EQ(model.data(cell, Qt::SizeHintRole).toSize().height(), 50);
            // The static rowHeight() and the size hint have to give the same answer, as either may
            // be used to lay out a row.
            EXPECT_EQ(JunkOutlineModel::rowHeight(c.node, true), 50);
        }
    }

    // A running application that carries a path still shows its note.
    viewerCaches->setRunning(true);
    // Nothing is reloaded after these two changes, so data() must read the running flag and the
    // note from the node at the time of the call.
    viewerCaches->setSubTitle(QStringLiteral("正在运行"));
    EXPECT_EQ(model.data(model.indexForNode(viewerCaches), LagImageATextCell::SubtitleRole).toString(),
              QStringLiteral("正在运行"));
}

// Outside application junk the path alone decides. Logs has one, so its row is 48 high with the
// path as second line and tool tip; group has none, so its row is 40 high and its subtitle moves
// to the tool tip.
TEST_F(PlainJunkTree, RowHeightsSubtitlesAndToolTipsFollowThePath)
{
    struct Case {
        const KwTreeNode* node;
        int height;
        QVariant subtitle;
        QString toolTip;
        QString title;
    };
    const Case cases[] = {
        {logs, 48, logs->path(), logs->path(), QStringLiteral("Logs")},
        {logFile, 48, logFile->path(), logFile->path(), QStringLiteral("it's a \"log\".txt")},
        // Without a path: 40 high, no second line (not even the subtitle), the subtitle as tool tip.
        {group, 40, QVariant(), QStringLiteral("几个文件"), QStringLiteral("")},
        {groupEntry, 40, QVariant(), QString(), QStringLiteral("entry")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.node->title() + QLatin1Char(' ') + c.node->path()).toStdString());
        EXPECT_EQ(JunkOutlineModel::rowHeight(c.node, false), c.height);
        EXPECT_EQ(nameData(c.node, Qt::SizeHintRole).toSize().height(), c.height);
        EXPECT_EQ(nameData(c.node, LagImageATextCell::SubtitleRole), c.subtitle);
        EXPECT_EQ(shownToolTip(nameData(c.node, Qt::ToolTipRole).toString()), c.toolTip);
        EXPECT_EQ(shownToolTip(
                      model.data(model.indexForNode(c.node, JunkOutlineModel::SizeColumn), Qt::ToolTipRole).toString()),
                  c.toolTip);
        const QVariant title = nameData(c.node, Qt::DisplayRole);
        // A missing title must still be a valid, empty string. The text comparison below can't
        // tell the two apart, since an invalid variant also converts to an empty string.
        ASSERT_TRUE(title.isValid());
        EXPECT_EQ(title.toString(), c.title);
        // The fonts of the application junk's lines are theirs alone.
        EXPECT_FALSE(nameData(c.node, Qt::FontRole).isValid());
    }
    EXPECT_EQ(model.data(model.indexForNode(logs, JunkOutlineModel::SizeColumn)).toString(), QStringLiteral("1.50 MB"));
    const QVariant noSize = model.data(model.indexForNode(group, JunkOutlineModel::SizeColumn));
    // The same rule for the size column: a node without a size yields an empty string, not an
    // invalid value.
    ASSERT_TRUE(noSize.isValid());
    EXPECT_EQ(noSize.toString(), QStringLiteral(""));
    // The headers carry the columns' identifiers; only the name and size columns show a title.
    EXPECT_EQ(model.headerData(JunkOutlineModel::CheckBoxColumn, Qt::Horizontal, JunkOutlineModel::ColumnIdentifierRole)
                  .toString(),
              QStringLiteral("CheckBox"));
    EXPECT_EQ(model.headerData(JunkOutlineModel::OpenColumn, Qt::Horizontal, JunkOutlineModel::ColumnIdentifierRole)
                  .toString(),
              QStringLiteral("Open"));
    EXPECT_EQ(model.headerData(JunkOutlineModel::CheckBoxColumn, Qt::Horizontal).toString(), QString());
    EXPECT_EQ(model.headerData(JunkOutlineModel::SizeColumn, Qt::Horizontal).toString(), QStringLiteral("大小"));
}

// Each state is checked twice, by the name of the image and by the pixels drawn. The state is
// changed without a reload, so the model must look it up on each call.
TEST_F(PlainJunkTree, ShowsTheCheckImageOfEachState)
{
    const struct {
        qint32 state;
        QString image;
    } cases[] = {
        {1, QStringLiteral("checkbox-checked")},
        {2, QStringLiteral("checkbox-halfchecked")},
        {0, QStringLiteral("checkbox-unsel")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        logs->setSelectState(c.state);
        const QModelIndex box = model.indexForNode(logs, JunkOutlineModel::CheckBoxColumn);
        EXPECT_EQ(model.data(box, JunkOutlineModel::CheckImageNameRole).toString(), c.image);
        const QPixmap shown = model.data(box, Qt::DecorationRole).value<QPixmap>();
        // Guards the comparison below: two null pixmaps would give equal null images, and a
        // missing resource would pass unnoticed.
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.toImage(), imageNamed(c.image).toImage());
    }
}

// The open column depends on the disk and not just on the node: a path is required, and something
// must exist there.
TEST_F(PlainJunkTree, OffersToOpenOnlyWhatIsOnDisk)
{
    const struct {
        const KwTreeNode* node;
        bool open;
    } cases[] = {
        {logs, true},
        {logFile, true},   // spaces and quotes in the name
        {goneFile, false}, // missing
        {group, false},    // no path
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node->path().toStdString());
        const QModelIndex open = model.indexForNode(c.node, JunkOutlineModel::OpenColumn);
        // The name for "nothing to open" is a single space, not an empty string, and the
        // decoration is then invalid.
        EXPECT_EQ(model.data(open, JunkOutlineModel::OpenImageNameRole).toString(),
                  c.open ? QStringLiteral("ic_open") : QStringLiteral(" "));
        EXPECT_EQ(model.data(open, Qt::DecorationRole).isValid(), c.open);
    }

    // A link whose target is gone is still an item that can be shown. The disk is asked once per
    // node until the outline is reloaded, not on every repaint.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("nowhere")), dir.filePath(QStringLiteral("Logs/gone.log"))));
    // The loop above already asked about this node while nothing was there, so the remembered
    // answer still holds although the link now exists. Without that earlier question this check
    // would see the link at once.
    EXPECT_EQ(model.data(model.indexForNode(goneFile, JunkOutlineModel::OpenColumn), JunkOutlineModel::OpenImageNameRole)
                  .toString(),
              QStringLiteral(" "));
    // Reloading drops the remembered answers. The next question must notice the link itself,
    // because a plain existence test such as QFile::exists() follows it to the missing target and
    // says no.
    model.reload();
    EXPECT_EQ(model.data(model.indexForNode(goneFile, JunkOutlineModel::OpenColumn), JunkOutlineModel::OpenImageNameRole)
                  .toString(),
              QStringLiteral("ic_open"));
}

TEST_F(PlainJunkTree, IconsAreTheNodeImageForGroupsAndTheFileIconForLeaves)
{
    const QPixmap folderImage = nameData(logs, Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(folderImage.isNull());
    // Equal cache keys mean the same shared pixmap, not merely equal pixels, so this also requires
    // that the image is made once and reused.
    EXPECT_EQ(folderImage.cacheKey(), JunkNodeImage::pixmapFor(KwTreeNode::Image::systemImage(QStringLiteral("Folder"))).cacheKey());

    const QPixmap fileImage = nameData(logFile, Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(fileImage.isNull());
    // The leaf was given no image of its own, so its icon comes from its path through the file
    // icon lookup.
    EXPECT_EQ(fileImage.cacheKey(), UninstallIcon::fileIcon(logFile->path()).cacheKey());

    // A leaf without a path has no icon.
    EXPECT_FALSE(nameData(groupEntry, Qt::DecorationRole).isValid());
}

TEST_F(PlainJunkTree, ReloadShowsTheTreeAsItIsNow)
{
    int resets = 0;
    // Counts the resets a view would receive. One reload must announce itself exactly once.
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    logFile->setSelectState(0);
    logs->setSelectState(2);
    model.reload();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.data(model.indexForNode(logs, JunkOutlineModel::CheckBoxColumn), JunkOutlineModel::CheckImageNameRole)
                  .toString(),
              QStringLiteral("checkbox-halfchecked"));
    EXPECT_EQ(model.data(model.indexForNode(logFile, JunkOutlineModel::CheckBoxColumn), Qt::DecorationRole)
                  .value<QPixmap>()
                  .toImage(),
              imageNamed(QStringLiteral("checkbox-unsel")).toImage());

    // After the lines were put in another order, every line is found where it now is.
    const QModelIndex before = model.indexForNode(goneFile);
    // Before the swap logs is the first child of the root, so the parent of goneFile is in row 0.
    EXPECT_EQ(model.parent(before).row(), 0);
    // The child lists are reversed behind the model's back, with no signal to tell it. The root's
    // order becomes group, logs and that of logs becomes goneFile, logFile, so rows worked out
    // earlier are wrong until reload() runs.
    std::reverse(root.detailChildren().begin(), root.detailChildren().end());
    std::reverse(logs->detailChildren().begin(), logs->detailChildren().end());
    model.reload();
    EXPECT_EQ(allLines(model), (QList<KwTreeNode*>{group, groupEntry, logs, goneFile, logFile}));
    // The parent, logs, moved from row 0 to row 1 and must be found there.
    EXPECT_EQ(model.parent(model.indexForNode(goneFile)).row(), 1);
}

TEST_F(PlainJunkTree, AnEmptyModelHasNoLines)
{
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    // A null category is a valid way to clear the model and is announced by one reset like any
    // other change.
    model.setCategory(nullptr, false);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.category(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(0, 0).isValid());
    // The node still exists in the fixture's tree, but the model no longer shows that tree, so it
    // must not get an index.
    EXPECT_FALSE(model.indexForNode(logs).isValid());

    // A node of another tree is no line of this one.
    model.setCategory(&root, false);
    KwTreeNode stranger;
    // This child is first under its root, just as logs is under the fixture's root. Its row
    // therefore can't tell the two apart; the model has to notice that the node belongs to another
    // tree.
    KwTreeNode* strangerChild = add(&stranger, QStringLiteral("x"));
    EXPECT_FALSE(model.indexForNode(strangerChild).isValid());
}

// Icons are shared between files of one kind to avoid a lookup per path. The suffix counts without
// regard to case, so a.txt and b.TXT share one pixmap.
TEST(JunkNodeImage, SharesFileIconsByKindNotByPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"a.txt", "b.TXT"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder with a file's suffix: sharing by suffix alone would wrongly give it the text file's
    // icon.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));

    const QPixmap a = UninstallIcon::fileIcon(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_FALSE(a.isNull());
    EXPECT_EQ(UninstallIcon::fileIcon(dir.filePath(QStringLiteral("b.TXT"))).cacheKey(), a.cacheKey());
    const QPixmap folder = UninstallIcon::fileIcon(dir.filePath(QStringLiteral("folder.txt")));
    ASSERT_FALSE(folder.isNull());
    EXPECT_NE(folder.cacheKey(), a.cacheKey());
    // A node image made from a path must go through the same shared icons, not a second set.
    EXPECT_EQ(JunkNodeImage::pixmapFor(KwTreeNode::Image::workspaceIcon(dir.filePath(QStringLiteral("a.txt")))).cacheKey(),
              a.cacheKey());
    EXPECT_TRUE(UninstallIcon::fileIcon(QString()).isNull());
}

TEST(JunkNodeImage, FindsNamedImagesAmongTheApplicationsImages)
{
    // Resource names carry the file's ".png".
    const QPixmap resource = JunkNodeImage::pixmapFor(KwTreeNode::Image::resource(QStringLiteral("checkbox-checked.png")));
    ASSERT_FALSE(resource.isNull());
    // imageNamed() is given the bare name here, while the node's resource name includes ".png";
    // both must lead to the same picture.
    EXPECT_EQ(resource.toImage(), imageNamed(QStringLiteral("checkbox-checked")).toImage());
    // A second lookup of the same name must return the pixmap already made.
    EXPECT_EQ(JunkNodeImage::pixmapFor(KwTreeNode::Image::resource(QStringLiteral("checkbox-checked.png"))).cacheKey(),
              resource.cacheKey());

    // Every category's icon is there.
    for (const JunkCategory& category : JunkCategory::all())
        EXPECT_FALSE(JunkNodeImage::pixmapFor(KwTreeNode::Image::resource(category.icon)).isNull())
            << category.icon.toStdString();

    // The system images are there, shipped or from the desktop style.
    for (const char* name : {"Folder", "Caution", "MultipleDocuments"})
        EXPECT_FALSE(JunkNodeImage::pixmapFor(KwTreeNode::Image::systemImage(QString::fromLatin1(name))).isNull()) << name;

    // Unknown names and a default image give a null pixmap instead of a placeholder, so callers
    // can tell that there is nothing to draw.
    EXPECT_TRUE(JunkNodeImage::pixmapFor(KwTreeNode::Image::systemImage(QStringLiteral("NoSuchImage"))).isNull());
    EXPECT_TRUE(JunkNodeImage::pixmapFor(KwTreeNode::Image()).isNull());
}
