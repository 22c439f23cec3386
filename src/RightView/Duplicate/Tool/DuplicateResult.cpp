/*
 * Holds the tree of duplicate groups for the result view: sorts groups into categories, keeps the
 * check marks and takes files out again. setResult() builds the category trees, which share their
 * group nodes with m_all, so a check made in one shows in the other. A file's selectNum is 0 or 1;
 * a group's is 0 for none, 1 for all and 2 for some checked. Checked files are also listed in
 * m_selection, which select() and unselect() keep in step with the marks. clickFile() changes
 * nothing when it returns NeedsConfirmation; confirmCheckLastCopy() then carries out the check.
 */
#include "RightView/Duplicate/Tool/DuplicateResult.h"

#include "Public/CheckBoxImage.h"

#include <algorithm>

// The order is the order of matching: the first category that fits takes a group, and the one
// without extensions takes the rest, so it has to stay last. Type and segment numbers differ for
// Music and Videos and may not be swapped. Entries are lower case without a leading dot, as
// matches() expects.
const std::array<DuplicateResult::Category, 6> DuplicateResult::categories = {{
    {1, QStringLiteral("Documents"), 1,
     {QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("mpp"),
      QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("txt"), QStringLiteral("rtf"), QStringLiteral("pdf"),
      QStringLiteral("odt"), QStringLiteral("ott"), QStringLiteral("ods"), QStringLiteral("odg"), QStringLiteral("odf"),
      QStringLiteral("odb"), QStringLiteral("odp"), QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("xml"),
      QStringLiteral("pages"), QStringLiteral("key")}},
    {3, QStringLiteral("Music"), 2,
     {QStringLiteral("wav"), QStringLiteral("aiff"), QStringLiteral("au"), QStringLiteral("mp3"), QStringLiteral("midi"),
      QStringLiteral("wma"), QStringLiteral("acc"), QStringLiteral("ape"), QStringLiteral("ra"), QStringLiteral("aac")}},
    {2, QStringLiteral("Videos"), 3,
     {QStringLiteral("avi"), QStringLiteral("rmvb"), QStringLiteral("rm"), QStringLiteral("3gp"), QStringLiteral("3g2"),
      QStringLiteral("flv"), QStringLiteral("mpeg"), QStringLiteral("mpg"), QStringLiteral("qt"), QStringLiteral("qtm"),
      QStringLiteral("qtx"), QStringLiteral("mov"), QStringLiteral("mpe"), QStringLiteral("mp4"), QStringLiteral("m4v"),
      QStringLiteral("mkv"), QStringLiteral("wmv"), QStringLiteral("ogg")}},
    {4, QStringLiteral("Archives"), 4,
     {QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("tar"), QStringLiteral("tar.gz"), QStringLiteral("tar.bz2")}},
    {5, QStringLiteral("Pictures"), 5,
     {QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("ico"), QStringLiteral("gif"),
      QStringLiteral("tiff"), QStringLiteral("jpeg"), QStringLiteral("tga"), QStringLiteral("exif"), QStringLiteral("fpx"),
      QStringLiteral("svg"), QStringLiteral("psd"), QStringLiteral("cdr"), QStringLiteral("pcd"), QStringLiteral("dxf"),
      QStringLiteral("ufo"), QStringLiteral("eps")}},
    {6, QStringLiteral("Others"), 6, {}},
}};

namespace {

SimpleNodeData& dataOf(const TreeNode* node) { return SimpleTreeNode::dataOf(node); }

SimpleTreeNode* simple(const TreeNodePtr& node) { return static_cast<SimpleTreeNode*>(node.get()); }

// An entry with a dot in it is held against the end of the whole name, since a group's extension
// is only the part after the last dot: "Backup.TAR.GZ" has "gz", which is not listed, but its
// lowered name ends in ".tar.gz". The extension must be set, as it is read without a check.
bool matches(const SimpleNodeData& group, const QStringList& extensions)
{
    const QString extension = group.extendName->toLower();
    const QString name = group.name.toLower();
    for (const QString& entry : extensions) {
        if (entry.contains(QLatin1Char('.'))) {
            if (name.endsWith(QLatin1Char('.') + entry))
                return true;
        } else if (extension == entry) {
            return true;
        }
    }
    return false;
}

} // namespace

// A null root leaves the trees empty. m_selection is not touched here; resetOulineView() clears
// it.
void DuplicateResult::setResult(const std::shared_ptr<SimpleTreeNode>& root, const QString& folderName)
{
    m_all = root;
    m_folderName = folderName;
    m_categories.fill(nullptr);
    m_sizes.fill(0);
    if (m_all)
        constructSubtrees();
}

void DuplicateResult::resetOulineView()
{
    // Works on copies of the child lists, because removeChild() changes the lists being walked.
    // The groups are shared, so by the time m_all is taken apart the groups found in a category
    // have already lost their files.
    auto destroy = [](const std::shared_ptr<SimpleTreeNode>& root) {
        if (!root)
            return;
        for (const TreeNodePtr& group : std::vector<TreeNodePtr>(root->children())) {
            for (const TreeNodePtr& file : std::vector<TreeNodePtr>(group->children()))
                group->removeChild(file.get());
            root->removeChild(group.get());
        }
    };
    for (qint32 type : {1, 2, 3, 5, 4, 6})
        destroy(m_categories[size_t(type)]);
    destroy(m_all);
    m_categories.fill(nullptr);
    m_sizes.fill(0);
    m_all.reset();
    m_selection.clear();
}

void DuplicateResult::constructSubtrees()
{
    for (const Category& category : categories)
        getTypeFile(category.extensions.isEmpty() ? nullptr : &category.extensions, category.type);
}

// Mark makes the categories exclusive: a group taken by an earlier call is passed over, and null
// extensions accept whatever is left. Marks stay set, so a second pass over the same tree would
// give empty categories. Groups without an extension value land in no category.
void DuplicateResult::getTypeFile(const QStringList* extensions, qint32 type)
{
    auto root = std::make_shared<SimpleTreeNode>(SimpleNodeData::groupDataWithName(QStringLiteral("Root")));
    quint64 sum = 0;
    if (m_all) {
        for (const TreeNodePtr& node : std::vector<TreeNodePtr>(m_all->children())) {
            SimpleNodeData& group = dataOf(node.get());
            if (group.Mark || !group.extendName)
                continue;
            if (extensions && !matches(group, *extensions))
                continue;
            group.Mark = true;
            group.fileType = type;
            sum += group.fileSize;
            root->insertChild(node, root->numberOfChildren());
        }
    }
    m_categories[size_t(type)] = root;
    m_sizes[size_t(type)] = sum;
}

// Gives the same answer as the marking in getTypeFile(), by taking the first match in table order,
// but changes nothing; 0 stands for a group without an extension value.
qint32 DuplicateResult::typeOfGroup(const SimpleNodeData& group)
{
    if (!group.extendName)
        return 0;
    for (const Category& category : categories)
        if (category.extensions.isEmpty() || matches(group, category.extensions))
            return category.type;
    return 0;
}

void DuplicateResult::segmentSelect(int segment) { m_segment = std::clamp(segment, 0, segmentCount - 1); }

SimpleTreeNode* DuplicateResult::categoryTree(qint32 type) const
{
    return type >= 1 && type <= 6 ? m_categories[size_t(type)].get() : nullptr;
}

SimpleTreeNode* DuplicateResult::treeData() const
{
    if (m_segment == 0)
        return m_all.get();
    for (const Category& category : categories)
        if (category.segment == m_segment)
            return categoryTree(category.type);
    return nullptr;
}

QString DuplicateResult::segmentName(int segment) const
{
    if (segment == 0) {
        // Empty parts are skipped, so "/home/photos/" gives "photos"; "/" has no part left and is
        // shown as it is.
        const QString name = m_folderName.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
        return name.isEmpty() ? m_folderName : name;
    }
    for (const Category& category : categories)
        if (category.segment == segment)
            return category.name;
    return QString();
}

quint64 DuplicateResult::shownFileCount() const
{
    quint64 count = 0;
    if (SimpleTreeNode* root = treeData())
        for (const TreeNodePtr& group : root->children())
            count += quint64(group->numberOfChildren());
    return count;
}

// Finds the shared pointer that owns a raw node by searching its parent's children; a node without
// a parent gives null.
TreeNodePtr DuplicateResult::pointerOf(const TreeNode* node) const
{
    if (node && node->nodeParent())
        for (const TreeNodePtr& child : node->nodeParent()->children())
            if (child.get() == node)
                return child;
    return nullptr;
}

// Marks the file and lists it once, however often it is called. The group's state and counter are
// left to the caller, who must set them afterwards.
void DuplicateResult::select(SimpleTreeNode* file)
{
    dataOf(file).selectNum = 1;
    const bool listed = std::any_of(m_selection.begin(), m_selection.end(),
                                    [file](const TreeNodePtr& node) { return node.get() == file; });
    if (!listed)
        if (TreeNodePtr pointer = pointerOf(file))
            m_selection.push_back(pointer);
}

void DuplicateResult::unselect(SimpleTreeNode* file)
{
    dataOf(file).selectNum = 0;
    removeFromSelection(file);
}

void DuplicateResult::removeFromSelection(const TreeNode* file)
{
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [file](const TreeNodePtr& node) { return node.get() == file; }),
                      m_selection.end());
}

void DuplicateResult::setCounter(SimpleNodeData& group, qint32 checked, qint32 count)
{
    group.showSelectNumStr = QStringLiteral("%1/%2").arg(checked).arg(count);
}

// A group is never filled by a plain click. With 3 files and 1 checked, 1 < 2 lets the second be
// checked and the counter reads "2/3"; a click on the third finds 2 < 2 false, changes nothing and
// asks for confirmation.
DuplicateResult::Click DuplicateResult::clickFile(SimpleTreeNode* file)
{
    TreeNode* groupNode = file->nodeParent();
    if (!groupNode)
        return Click::Done;
    SimpleNodeData& group = dataOf(groupNode);
    const qint32 n = groupNode->numberOfChildren();
    if (dataOf(file).selectNum == 1) {
        unselect(file);
        qint32 unchecked = 0;
        for (const TreeNodePtr& child : groupNode->children())
            unchecked += dataOf(child.get()).selectNum == 0 ? 1 : 0;
        group.selectNum = unchecked == n ? 0 : (unchecked == 0 ? 1 : 2);
        setCounter(group, n - unchecked, n);
        return Click::Done;
    }
    qint32 checked = 0;
    for (const TreeNodePtr& child : groupNode->children())
        checked += dataOf(child.get()).selectNum == 1 ? 1 : 0;
    if (checked < n - 1) {
        select(file);
        group.selectNum = 2;
        setCounter(group, checked + 1, n);
        return Click::Done;
    }
    return Click::NeedsConfirmation;
}

// Sets the counter to full without counting, so it is right only straight after clickFile() asked,
// when all the other copies are checked.
void DuplicateResult::confirmCheckLastCopy(SimpleTreeNode* file)
{
    TreeNode* groupNode = file->nodeParent();
    if (!groupNode)
        return;
    select(file);
    SimpleNodeData& group = dataOf(groupNode);
    group.selectNum = 1;
    setCounter(group, groupNode->numberOfChildren(), groupNode->numberOfChildren());
}

// A partly checked group is cleared, not completed.
void DuplicateResult::clickGroup(SimpleTreeNode* groupNode)
{
    if (dataOf(groupNode).selectNum == 0)
        selectAllButLast(groupNode);
    else
        unselectGroup(groupNode);
}

void DuplicateResult::setAllSelectOrNoSelect(bool on)
{
    SimpleTreeNode* root = treeData();
    if (!root || root->numberOfChildren() == 0)
        return;
    for (const TreeNodePtr& groupNode : root->children()) {
        if (on)
            selectAllButLast(simple(groupNode));
        else
            unselectGroup(simple(groupNode));
    }
}

// The last leaf is the one kept, and is unselected even if it was checked before. A group of 3
// ends as "2/3" in state 2.
void DuplicateResult::selectAllButLast(SimpleTreeNode* groupNode)
{
    const qint32 n = groupNode->numberOfChildren();
    for (qint32 i = 0; i < n; ++i) {
        auto* file = simple(groupNode->childAtIndex(i));
        if (i < n - 1)
            select(file);
        else
            unselect(file);
    }
    SimpleNodeData& group = dataOf(groupNode);
    group.selectNum = 2;
    setCounter(group, n - 1, n);
}

void DuplicateResult::unselectGroup(SimpleTreeNode* groupNode)
{
    for (const TreeNodePtr& child : groupNode->children())
        unselect(simple(child));
    SimpleNodeData& group = dataOf(groupNode);
    group.selectNum = 0;
    setCounter(group, 0, groupNode->numberOfChildren());
}

DuplicateResult::HeaderState DuplicateResult::changeAllSelectCheckBoxState() const
{
    HeaderState state;
    SimpleTreeNode* root = treeData();
    qint32 none = 0;
    qint32 all = 0;
    const qint32 groups = root ? root->numberOfChildren() : 0;
    if (root)
        for (const TreeNodePtr& group : root->children()) {
            none += dataOf(group.get()).selectNum == 0 ? 1 : 0;
            all += dataOf(group.get()).selectNum == 1 ? 1 : 0;
        }
    // An empty tree has 0 of 0 groups unchecked and so counts as off; testing this first keeps it
    // from showing as all checked. After a bulk select each group is in state 2, which gives the
    // Some image.
    if (none == groups) {
        state.on = false;
        state.image = CheckBoxImage::forState(CheckBoxImage::State::None);
    } else {
        state.on = true;
        state.image = CheckBoxImage::forState(all == groups ? CheckBoxImage::State::All : CheckBoxImage::State::Some);
    }
    return state;
}

void DuplicateResult::updateCheckBox()
{
    SimpleTreeNode* root = treeData();
    if (!root)
        return;
    for (const TreeNodePtr& groupNode : root->children()) {
        for (const TreeNodePtr& child : groupNode->children())
            unselect(simple(child));
        dataOf(groupNode.get()).selectNum = 0;
        setCounter(dataOf(groupNode.get()), 0, groupNode->numberOfChildren());
    }
}

// Asking for a group's image also rewrites its counter text, except in state 2, where the figures
// of the last selection change stand.
QString DuplicateResult::checkImage(SimpleTreeNode* node) const
{
    SimpleNodeData& data = node->data();
    if (data.isLeaf)
        return CheckBoxImage::forChecked(data.selectNum == 1);
    if (data.selectNum == 2)
        return CheckBoxImage::forState(CheckBoxImage::State::Some);
    const qint32 n = node->numberOfChildren();
    setCounter(data, data.selectNum == 1 ? n : 0, n);
    return CheckBoxImage::forChecked(data.selectNum == 1);
}

QString DuplicateResult::selectionPart() const
{
    return QStringLiteral("在全部中选择了%1个文件").arg(m_selection.size());
}

QString DuplicateResult::summaryText(quint64 fileCount, const QString& name) const
{
    const QString first = QStringLiteral("“%1”中有%2个文件").arg(name).arg(fileCount);
    return QStringLiteral("%1, %2.").arg(first, selectionPart());
}

bool DuplicateResult::sortByColumn(const QString& column)
{
    // Sorting by NameColumn twice goes ascending, then descending; a change to FileSize starts
    // ascending again. The direction is remembered across segments, while only the shown tree is
    // sorted.
    if (column == m_lastColumn) {
        m_sortDescending = !m_sortDescending;
    } else {
        m_sortDescending = false;
        m_lastColumn = column;
    }
    SimpleTreeNode* root = treeData();
    if (!root)
        return false;
    if (column == QLatin1String("NameColumn"))
        m_sortDescending ? root->decendingSortName() : root->acendingSortName();
    else if (column == QLatin1String("FileSize"))
        m_sortDescending ? root->decendingSortSize() : root->acendingSortSize();
    else if (column == QLatin1String("ModifyDate"))
        m_sortDescending ? root->decendingSortDate() : root->acendingSortDate();
    else
        return false;
    return true;
}

// Removes one leaf and settles what is left of its group. With 3 files and 2 checked, removing a
// checked one leaves "1/2"; removing the other leaves a single copy, no longer a duplicate, so the
// group goes too. A fully checked group stays until its last file is removed.
void DuplicateResult::refreshOutlineView(SimpleTreeNode* file)
{
    TreeNode* groupNode = file->nodeParent();
    removeFromSelection(file);
    if (!groupNode)
        return;
    SimpleNodeData& group = dataOf(groupNode);
    // The sizes are unsigned, so the subtraction is capped at what the group holds.
    group.fileSize -= std::min(group.fileSize, file->data().fileSize);
    // Keeps the node alive until this method returns, even when the group held the last reference.
    const TreeNodePtr keep = pointerOf(file);
    groupNode->removeChild(file);
    const qint32 left = groupNode->numberOfChildren();
    if (left == 0) {
        deleteParentNode(groupNode);
        return;
    }
    if (group.selectNum == 2) {
        if (left == 1) {
            deleteParentNode(groupNode);
            return;
        }
        qint32 checked = 0;
        for (const TreeNodePtr& child : groupNode->children())
            checked += dataOf(child.get()).selectNum == 1 ? 1 : 0;
        group.selectNum = checked > 0 ? 2 : 0;
        setCounter(group, checked, left);
    }
    if (group.selectNum == 0)
        setCounter(group, 0, left);
    else if (group.selectNum == 1)
        setCounter(group, left, left);
}

void DuplicateResult::deleteParentNode(TreeNode* group)
{
    // The group is in m_all and in a category tree; keep stops it from being destroyed between the
    // two removals, and its type is read before either.
    const TreeNodePtr keep = pointerOf(group);
    const qint32 type = dataOf(group).fileType;
    // The files of a group that leaves the result are no longer on offer.
    for (const TreeNodePtr& child : group->children())
        removeFromSelection(child.get());
    if (m_all && m_all->indexOfChild(group) >= 0)
        m_all->removeChild(group);
    if (SimpleTreeNode* tree = categoryTree(type); tree && tree->indexOfChild(group) >= 0)
        tree->removeChild(group);
}

quint64 DuplicateResult::categorySize(qint32 type) const
{
    SimpleTreeNode* tree = categoryTree(type);
    if (!tree)
        return 0;
    quint64 sum = 0;
    for (const TreeNodePtr& group : tree->children())
        sum += dataOf(group.get()).fileSize;
    return sum;
}

// Adds up the categories, so a group without an extension value is not counted.
quint64 DuplicateResult::totalSize() const
{
    quint64 sum = 0;
    for (qint32 type = 1; type <= 6; ++type)
        sum += categorySize(type);
    return sum;
}
