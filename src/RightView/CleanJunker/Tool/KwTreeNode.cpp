/*
 * Keeps each node small by storing only what cannot be derived and building the rest when asked. A
 * path is either whole text in the extras or a run of names read up the parent links to the
 * nearest node that is not named in its parent. Title, icon name and size text can in turn be read
 * from the path or the byte count, so setPath and setNodeSize store them as text before changing
 * their source. A child needs its parent before it can take a name in that folder, and it turns
 * that name into a whole path before it leaves.
 */
#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include "Public/CommUti.h"
#include "RightView/CleanJunker/Tool/KwTreeNodeBlocks.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <new>
#include <sys/stat.h>

namespace {

// Whether name is the last component of path ("/a/b" and "b"), so that it can be read back from
// the path instead of being stored.
bool isLastComponent(const QString& path, const QString& name)
{
    // For "/a/b" and "b" the sizes are 4 and 1, and the character at 4 - 1 - 1 = 2 is the "/". The
    // size test keeps that index from going below 0.
    return !name.isEmpty() && path.size() > name.size() && !name.contains(QLatin1Char('/'))
        && path.endsWith(name) && path.at(path.size() - name.size() - 1) == QLatin1Char('/');
}

QString decodedName(const char* name, qsizetype size)
{
    // fromRawData borrows the bytes without a copy; the decoded text owns its own storage, so name
    // need only live through this call.
    return QFile::decodeName(QByteArray::fromRawData(name, size));
}

// The separator between a folder's path and an entry's name: none after an empty path or one that
// ends with "/" already.
template <typename Text>
void appendSeparator(Text& path)
{
    if (!path.isEmpty() && !path.endsWith('/'))
        path.append('/');
}

} // namespace

static_assert(sizeof(KwTreeNode) <= KwTreeNodeBlocks::SlotSize && alignof(KwTreeNode) <= KwTreeNodeBlocks::SlotAlignment,
              "a node fits its slot");

void* KwTreeNode::operator new(std::size_t size)
{
    Q_UNUSED(size); // the class is final: always its own size
    // An operator new that may throw must not answer null, or the node would be constructed at
    // address 0; hence the exception when no slot comes back.
    if (void* slot = KwTreeNodeBlocks::take())
        return slot;
    throw std::bad_alloc();
}

void KwTreeNode::operator delete(void* node) { KwTreeNodeBlocks::giveBack(node); }

KwTreeNode::~KwTreeNode() { releaseName(); }

void KwTreeNode::releaseName()
{
    // The flag tells which member of the union is live, and clearing it keeps a second call from
    // freeing the block again. The path source is left alone, so a caller that goes on using the
    // node must set it.
    if (m_nameOnHeap)
        delete[] m_heapName;
    m_nameOnHeap = false;
    m_nameSize = 0;
    m_nameDecodesLossily = false;
}

// Makes the block on first use, so a mere read through here would cost memory. Readers test
// m_extras instead, and setters skip an empty value while there is no block.
KwTreeNode::Extras& KwTreeNode::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

QStringList KwTreeNode::children() const
{
    return m_extras ? m_extras->children.toList() : QStringList();
}

void KwTreeNode::setChildren(const QStringList& children)
{
    TakenPaths& taken = extras().children;
    taken.clear();
    for (const QString& path : children)
        taken.append(path);
}

const TakenPaths& KwTreeNode::takenPaths() const
{
    // One shared empty object lets this answer a reference without making extras for a node that
    // has none.
    static const TakenPaths none;
    return m_extras ? m_extras->children : none;
}

KwTreeNode::Image KwTreeNode::image() const
{
    if (m_imageFromPath)
        return {m_imageKind, path()};
    return {m_imageKind, m_extras ? m_extras->imageName : QString()};
}

void KwTreeNode::setImage(Image image)
{
    m_imageKind = image.kind;
    // hasPath comes before the comparison because path() builds a string, and because an empty
    // name on a node without a path must not count as derived.
    m_imageFromPath = image.kind == Image::Kind::WorkspaceIcon && hasPath() && image.name == path();
    if (m_imageFromPath) {
        if (m_extras)
            m_extras->imageName.clear();
    } else if (m_extras || !image.name.isEmpty()) {
        extras().imageName = std::move(image.name);
    }
}

QString KwTreeNode::title() const
{
    if (m_titleFromPath) {
        if (m_pathSource == PathSource::NameInParent)
            return decodedName(nameData(), m_nameSize);
        // For "/a/b" the last "/" is at 2, so the title starts at 3. Without any "/" the index is
        // -1 and the whole text is the title.
        const QString whole = path();
        return whole.mid(whole.lastIndexOf(QLatin1Char('/')) + 1);
    }
    return m_extras ? m_extras->title : QString();
}

void KwTreeNode::setTitle(const QString& title)
{
    // The comparison is with the path of this moment: a title set before the path is stored as
    // text and stays so.
    m_titleFromPath = isLastComponent(path(), title);
    if (m_titleFromPath) {
        if (m_extras)
            m_extras->title.clear();
    } else if (m_extras || !title.isEmpty()) {
        extras().title = title;
    }
}

void KwTreeNode::setSubTitle(const QString& subTitle)
{
    if (m_extras || !subTitle.isEmpty())
        extras().subTitle = subTitle;
}

// Must run while the old path is still in place, since title() and path() are read here for the
// last time as sources.
void KwTreeNode::keepDerivedTitleAndImage()
{
    if (m_titleFromPath) {
        extras().title = title();
        m_titleFromPath = false;
    }
    if (m_imageFromPath) {
        extras().imageName = path();
        m_imageFromPath = false;
    }
}

QString KwTreeNode::path() const
{
    QString out;
    appendPath(out);
    return out;
}

bool KwTreeNode::hasPath() const
{
    switch (m_pathSource) {
    case PathSource::None:
        return false;
    case PathSource::Whole:
        // The whole-path source is set only together with a call to extras(), so the block exists
        // here.
        return !m_extras->path.isEmpty();
    case PathSource::NameInParent:
        break;
    }
    // A name in the parent's folder has at least one byte, so the path cannot be empty.
    return true;
}

int KwTreeNode::namedChain(const KwTreeNode** chain, const KwTreeNode** start) const
{
    int depth = 0;
    const KwTreeNode* node = this;
    // The chain runs from this node upwards, so callers read it backwards. With 300 named nodes
    // the first 256 fill it and *start is itself a named node; the caller's recursion into it adds
    // the other 44.
    while (node && node->m_pathSource == PathSource::NameInParent && depth < MaxNamedDepth) {
        chain[depth++] = node;
        node = node->m_parentNode;
    }
    *start = node;
    return depth;
}

void KwTreeNode::appendPath(QString& out) const
{
    switch (m_pathSource) {
    case PathSource::None:
        return;
    case PathSource::Whole:
        out.append(m_extras->path);
        return;
    case PathSource::NameInParent:
        break;
    }
    // The names from the nearest node with a whole path down to this one, each decoded on its own
    // as the walk that made them decoded it.
    const KwTreeNode* chain[MaxNamedDepth];
    const KwTreeNode* node = nullptr;
    int depth = namedChain(chain, &node);
    // Room for all of it at once: a name takes at most as many UTF-16 units as it has bytes.
    qsizetype room = out.size() + depth;
    for (int i = 0; i < depth; ++i)
        room += chain[i]->m_nameSize;
    if (node && node->m_extras)
        room += node->m_extras->path.size();
    out.reserve(room);
    if (node)
        node->appendPath(out);
    while (depth > 0) {
        const KwTreeNode* entry = chain[--depth];
        appendSeparator(out);
        const char* name = entry->nameData();
        const qsizetype size = entry->m_nameSize;
        // ASCII bytes read the same in the file-name encoding, so they are appended without a
        // temporary string. A name marked lossy holds a non-ASCII byte, and the flag spares
        // testing it.
        if (!entry->m_nameDecodesLossily
            && std::all_of(name, name + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            out.append(QLatin1StringView(name, size));
        else
            out.append(decodedName(name, size));
    }
}

void KwTreeNode::appendPathBytes(QByteArray& out) const
{
    switch (m_pathSource) {
    case PathSource::None:
        // setPathBytes can store bytes on a node that has no path text; they are answered here
        // although path() stays empty.
        if (m_extras)
            out.append(m_extras->pathBytes);
        return;
    case PathSource::Whole:
        out.append(m_extras->pathBytes.isEmpty() ? QFile::encodeName(m_extras->path) : m_extras->pathBytes);
        return;
    case PathSource::NameInParent:
        break;
    }
    const KwTreeNode* chain[MaxNamedDepth];
    const KwTreeNode* node = nullptr;
    int depth = namedChain(chain, &node);
    qsizetype room = out.size() + depth;
    for (int i = 0; i < depth; ++i)
        room += chain[i]->m_nameSize;
    // Only an estimate when the text stands in for the bytes, as a character may encode to several
    // bytes; the append grows the buffer if needed.
    if (node && node->m_extras)
        room += node->m_extras->pathBytes.isEmpty() ? node->m_extras->path.size() : node->m_extras->pathBytes.size();
    out.reserve(room);
    if (node)
        node->appendPathBytes(out);
    while (depth > 0) {
        const KwTreeNode* entry = chain[--depth];
        appendSeparator(out);
        // The bytes go in undecoded, so a name that is not valid UTF-8 comes out as the folder
        // listed it.
        out.append(entry->nameData(), entry->m_nameSize);
    }
}

void KwTreeNode::setNameInParentFolder(const char* name, qsizetype size)
{
    // The length is kept in 8 bits, so 255 is the longest name that fits.
    if (size <= 0 || size > 255 || !m_parentNode) {
        // Not a name a folder lists: kept whole, as any path.
        QString whole = m_parentNode ? m_parentNode->path() : QString();
        appendSeparator(whole);
        whole.append(decodedName(name, size));
        setPath(whole);
        return;
    }
    if (m_pathSource == PathSource::Whole)
        m_extras->path.clear();
    if (m_extras)
        m_extras->pathBytes.clear();
    // Must come before the new name is written: the inline bytes share storage with the heap
    // pointer, which would be overwritten before its block was freed.
    releaseName();
    // A name of 24 bytes stays in the node, one of 25 gets a block. Neither is terminated, so
    // readers must go by m_nameSize.
    if (size <= InlineName) {
        std::memcpy(m_inlineName, name, size_t(size));
    } else {
        m_heapName = new char[size_t(size)];
        std::memcpy(m_heapName, name, size_t(size));
        m_nameOnHeap = true;
    }
    m_nameSize = quint8(size);
    m_pathSource = PathSource::NameInParent;
    // A name that is not valid UTF-8 reads with replacement characters; its bytes then decide.
    const bool ascii = std::all_of(name, name + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    m_nameDecodesLossily = !ascii && decodedName(name, size).contains(QChar::ReplacementCharacter);
    m_titleFromPath = true;
    m_imageKind = Image::Kind::WorkspaceIcon;
    m_imageFromPath = true;
    if (m_extras) {
        m_extras->title.clear();
        m_extras->imageName.clear();
    }
}

QByteArrayView KwTreeNode::nameInParentFolderView() const
{
    if (m_pathSource != PathSource::NameInParent)
        return {};
    return QByteArrayView(nameData(), m_nameSize);
}

void KwTreeNode::keepWholePath()
{
    if (m_pathSource != PathSource::NameInParent)
        return;
    // All three reads climb through the name and the parent link, so they come before the name is
    // released and the source changes. The path text stays the same, so a title or icon read from
    // it remains right.
    const bool own = hasOwnPathBytes();
    QString text = path();
    QByteArray bytes = own ? pathBytes() : QByteArray();
    releaseName();
    m_pathSource = PathSource::Whole;
    Extras& more = extras();
    more.path = std::move(text);
    more.pathBytes = std::move(bytes);
}

void KwTreeNode::setPath(const QString& path)
{
    const QString current = this->path();
    // The same text again leaves title and icon read from the path; only a different one makes
    // them stored text.
    if (path != current) {
        keepDerivedTitleAndImage();
        if (m_extras)
            m_extras->pathBytes.clear();
    }
    releaseName();
    // Without extras an empty path needs no storage. With them the source becomes a whole path of
    // empty text, which hasPath also reports as none.
    if (path.isEmpty() && !m_extras) {
        m_pathSource = PathSource::None;
        return;
    }
    m_pathSource = PathSource::Whole;
    extras().path = path;
}

void KwTreeNode::setParentNode(KwTreeNode* parent)
{
    // The old parent must still be alive and linked here, as the path is built through it. A node
    // without a parent holds no such name, so a first parent needs no conversion.
    if (parent != m_parentNode && m_parentNode)
        keepWholePath();
    m_parentNode = parent;
}

QString KwTreeNode::size() const
{
    switch (m_sizeSource) {
    case SizeSource::VolumeOfNodeSize:
        // A negative count is shown as 0; converted to unsigned, -1 would read as
        // 18446744073709551615 bytes.
        return CommUti::convertVolSpace(quint64(std::max<qint64>(m_nodeSize, 0)));
    case SizeSource::LeftoverOfNodeSize:
        return CommUti::convertLeftoverSpace(quint64(std::max<qint64>(m_nodeSize, 0)));
    case SizeSource::Text:
        break;
    }
    return m_extras ? m_extras->sizeText : QString();
}

void KwTreeNode::setSize(const QString& size)
{
    m_sizeSource = SizeSource::Text;
    if (m_extras || !size.isEmpty())
        extras().sizeText = size;
}

// Call this after setNodeSize. With the style set at 0 bytes, a later setNodeSize(2048) would
// store the text for 0 and keep showing it.
void KwTreeNode::setSizeFromNodeSize(SizeStyle style)
{
    m_sizeSource = style == SizeStyle::Leftover ? SizeSource::LeftoverOfNodeSize : SizeSource::VolumeOfNodeSize;
    if (m_extras)
        m_extras->sizeText.clear();
}

void KwTreeNode::keepDerivedSizeText()
{
    if (m_sizeSource == SizeSource::Text)
        return;
    // Read before the source changes, because size() chooses by m_sizeSource.
    const QString text = size();
    m_sizeSource = SizeSource::Text;
    extras().sizeText = text;
}

void KwTreeNode::setNodeSize(qint64 size)
{
    if (size != m_nodeSize)
        keepDerivedSizeText();
    m_nodeSize = size;
}

void KwTreeNode::setDetailChildren(NodeList children)
{
    // The list must hold no null pointers. Children held until now are destroyed by the assignment
    // below, so pointers to them end here.
    for (const std::unique_ptr<KwTreeNode>& child : children)
        child->setParentNode(this);
    m_detailChildren = std::move(children);
}

KwTreeNode* KwTreeNode::appendChild(std::unique_ptr<KwTreeNode> child)
{
    child->setParentNode(this);
    m_detailChildren.push_back(std::move(child));
    // The list holds pointers, so the answered address stays valid when the list grows.
    return m_detailChildren.back().get();
}

std::unique_ptr<KwTreeNode> KwTreeNode::removeChild(KwTreeNode* child)
{
    const auto found = std::find_if(m_detailChildren.begin(), m_detailChildren.end(),
                                    [child](const std::unique_ptr<KwTreeNode>& c) { return c.get() == child; });
    if (found == m_detailChildren.end())
        return nullptr;
    std::unique_ptr<KwTreeNode> taken = std::move(*found);
    m_detailChildren.erase(found);
    // The path is built through the parent link, not the list, so the node can still store its
    // whole path after the erase.
    taken->setParentNode(nullptr);
    return taken;
}

QByteArray KwTreeNode::pathBytes() const
{
    QByteArray out;
    appendPathBytes(out);
    return out;
}

bool KwTreeNode::hasOwnPathBytes() const
{
    const KwTreeNode* node = this;
    // One lossy name anywhere above is enough, so the climb goes on to the node that starts the
    // path, whose stored bytes decide last.
    while (node && node->m_pathSource == PathSource::NameInParent) {
        if (node->m_nameDecodesLossily)
            return true;
        node = node->m_parentNode;
    }
    return node && node->m_extras && !node->m_extras->pathBytes.isEmpty();
}

void KwTreeNode::setPathBytes(const QByteArray& bytes)
{
    // The bytes spell the entire path, and a node named in its parent's folder reads none from its
    // extras, so it takes a whole path first.
    keepWholePath();
    // Bytes equal to the text's encoding are not stored; an empty field thus means that the text
    // can spell the path.
    if (bytes == QFile::encodeName(path())) {
        if (m_extras)
            m_extras->pathBytes.clear();
        return;
    }
    extras().pathBytes = bytes;
}

ItemIdentity KwTreeNode::identity() const
{
    ItemIdentity identity;
    identity.device = m_device;
    identity.inode = m_inode;
    identity.mountId = m_mountId;
    identity.type = mode_t(m_typeBits) << 12;
    return identity;
}

void KwTreeNode::setIdentity(const ItemIdentity& identity)
{
    m_device = identity.device;
    m_inode = identity.inode;
    // A mount id too large to keep is kept as unknown, which compares by device and file number.
    m_mountId = identity.mountId <= 0xffffffffu ? quint32(identity.mountId) : 0;
    // A regular file's mode 0100644 leaves 0100000 after the mask and 8 after the shift, which
    // fits the 4-bit field. identity() shifts it back, without the permission bits.
    m_typeBits = quint8((identity.type & S_IFMT) >> 12);
}
