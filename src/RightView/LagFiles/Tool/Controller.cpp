/*
 * Joins the large-file screen to its scan, its check boxes and the file viewer. newScan makes the
 * current EumeRoot; progress, tree and top-level list are then read from it, and come back as
 * zero, null or empty while there is none. Box states run down and up the tree in two separate
 * passes. Changes made through changeSelectWithNode, selectAllFileNode or the upward pass end by
 * telling the delegate the select-all state and asking it to reload.
 */
#include "RightView/LagFiles/Tool/Controller.h"

#include "Platform/Workspace.h"
#include "Public/AppServices.h"
#include "Door/RemovalDoor.h"
#include "RightView/LagFiles/Tool/ControllerDelegate.h"

Controller::Services Controller::Services::from(const AppServices& app)
{
    Services services = throughDoor(app.door);
    services.scan = EumeRoot::Services::from(app);
    services.workspace = app.workspace;
    return services;
}

Controller::Services Controller::Services::throughDoor(RemovalDoor* door)
{
    Services services;
    // The lambda keeps the bare pointer and uses it at each removal, so the door must be non-null
    // and outlive every copy of these services.
    services.remove = [door](const ListedItem& item, Error* error) {
        return door->remove(item, RemovalMode::Ordinary, error);
    };
    return services;
}

Controller::Controller(Services services) : m_services(std::move(services)) {}

// ---- scan ----

std::shared_ptr<EumeRoot> Controller::newScan(const QString& path)
{
    m_eumeRoot = std::make_shared<EumeRoot>(m_services.scan);
    m_eumeRoot->prepare(path);
    return m_eumeRoot;
}

float Controller::getProgress() const { return m_eumeRoot ? m_eumeRoot->getProgress() : 0; }

std::shared_ptr<FileNodeTree> Controller::tree() const { return m_eumeRoot ? m_eumeRoot->tree() : nullptr; }

FileNodeList Controller::rootNodeArr() const
{
    const std::shared_ptr<FileNodeTree> current = tree();
    return current ? current->root()->children() : FileNodeList();
}

void Controller::clearTree() { m_eumeRoot.reset(); }

// ---- check boxes ----

void Controller::changeSelectWithNode(const FileNodePtr& node, qint64 state)
{
    // Downward only: the folders above node keep their state until
    // changeFatherNodeSelectStateWithFileNode is run.
    changeChildrenFilNodeStateWithFileNode(node, state);
    changeSelectAllButtonState();
    reloadTree();
}

void Controller::changeChildrenFilNodeStateWithFileNode(const FileNodePtr& node, qint64 state)
{
    // A system path takes no state, and nothing below it is reached through it.
    if (!node || node->isSystemFile())
        return;
    node->setState(state != 0 ? 1 : 0);
    if (!node->isDirectory())
        return;
    for (const FileNodePtr& child : node->children()) {
        if (child->isSystemFile())
            continue;
        child->setState(state != 0 ? 1 : 0);
        // The test is on node, not on child: direct children are set even when node is collapsed,
        // grandchildren only when it is expanded. Checking a collapsed A that holds folder B gives
        // both state 1 and leaves B's content as it was.
        if (child->isDirectory() && node->isExpand())
            changeSelectWithNode(child, state);
    }
}

void Controller::changeFatherNodeSelectStateWithFileNode(const FileNodePtr& node, qint64)
{
    FileNodePtr father = node ? node->father() : FileNodePtr();
    while (father) {
        if (!father->isSystemFile()) {
            size_t checked = 0;
            bool hasFolder = false;
            for (const FileNodePtr& child : father->children()) {
                if (child->state() != 0)
                    ++checked;
                hasFolder = hasFolder || child->isDirectory();
            }
            const size_t count = father->children().size();
            // Partly checked children count as checked here, and a folder among the children rules
            // out state 1. Three checked files give 1, two of three give 2, and two checked files
            // beside a checked folder give 2.
            father->setState(count > 0 && checked == count && !hasFolder ? 1 : (checked > 0 ? 2 : 0));
        }
        changeSelectAllButtonState();
        reloadTree();
        father = father->father();
    }
    changeSelectAllButtonState();
    reloadTree();
}

void Controller::recomputeState(const FileNodePtr& folder)
{
    if (!folder)
        return;
    if (!folder->children().empty()) {
        changeFatherNodeSelectStateWithFileNode(folder->children().front(), 0);
        return;
    }
    // Nothing left below it: the folder itself is unchecked, and the rule goes on above it.
    if (!folder->isSystemFile())
        folder->setState(0);
    changeFatherNodeSelectStateWithFileNode(folder, 0);
}

std::pair<int, int> Controller::selectAllState() const
{
    const FileNodeList list = rootNodeArr();
    if (list.empty())
        return {0, 0};
    // The count is what "删除" would take: a checked folder is one item, however much it holds.
    const int count = int(deleteFilesWithDic(list).size());
    size_t boxed = 0;
    size_t checked = 0;
    bool partly = false;
    for (const FileNodePtr& node : list) {
        if (node->isSystemFile())
            continue;
        ++boxed;
        if (node->state() == 1)
            ++checked;
        else if (node->state() == 2)
            partly = true;
    }
    // With three boxed entries, one checked and one partly checked with two checked files in it,
    // the result is {2, 3}. When only system entries are listed, boxed is 0 and state 1 is ruled
    // out, though items checked inside them still give 2.
    if (boxed > 0 && checked == boxed)
        return {1, count};
    return {count > 0 || checked > 0 || partly ? 2 : 0, count};
}

void Controller::changeSelectAllButtonState()
{
    const auto [state, count] = selectAllState();
    if (m_delegate)
        m_delegate->changeSelectAllButtonState(state, count);
}

void Controller::selectAllFileNode(bool select)
{
    for (const FileNodePtr& node : rootNodeArr()) {
        if (node->isSystemFile())
            continue;
        node->setState(select ? 1 : 0);
        // A collapsed folder changes only its own box. What lies below keeps its state, which the
        // deletion list does not look at: a folder in state 1 goes whole and one in state 0 is not
        // entered.
        if (node->isExpand())
            changeSelectWithNode(node, select ? 1 : 0);
    }
    changeSelectAllButtonState();
    reloadTree();
}

void Controller::reloadTree()
{
    if (m_delegate)
        m_delegate->reloadTreeList();
}

// ---- the file viewer ----

void Controller::openFileWithFileNode(const FileNodePtr& node)
{
    if (node && !node->pathBytes().isEmpty() && m_services.workspace)
        m_services.workspace->selectFile(node->path());
}

void Controller::pereviewFileWithFileNode(const FileNodePtr& node)
{
    if (node && !node->pathBytes().isEmpty() && m_services.workspace)
        m_services.workspace->openFile(node->path());
}
