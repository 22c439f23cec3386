#include "RightView/CleanJunker/Tool/KwTreeNode.h"

#include "Public/CommUti.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Whether name is the last component of path ("/a/b" and "b"), so that it can be read back from
// the path instead of being stored.
bool isLastComponent(const QString& path, const QString& name)
{
    return !name.isEmpty() && path.size() > name.size() && !name.contains(QLatin1Char('/'))
        && path.endsWith(name) && path.at(path.size() - name.size() - 1) == QLatin1Char('/');
}

} // namespace

KwTreeNode::Extras& KwTreeNode::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

const QStringList& KwTreeNode::children() const
{
    static const QStringList none;
    return m_extras ? m_extras->children : none;
}

KwTreeNode::Image KwTreeNode::image() const
{
    if (m_imageFromPath)
        return {m_imageKind, m_path};
    return {m_imageKind, m_extras ? m_extras->imageName : QString()};
}

void KwTreeNode::setImage(Image image)
{
    m_imageKind = image.kind;
    m_imageFromPath = image.kind == Image::Kind::WorkspaceIcon && !m_path.isEmpty() && image.name == m_path;
    if (m_imageFromPath) {
        if (m_extras)
            m_extras->imageName.clear();
    } else if (m_extras || !image.name.isEmpty()) {
        extras().imageName = std::move(image.name);
    }
}

QString KwTreeNode::title() const
{
    if (m_titleFromPath)
        return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
    return m_extras ? m_extras->title : QString();
}

void KwTreeNode::setTitle(const QString& title)
{
    m_titleFromPath = isLastComponent(m_path, title);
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

void KwTreeNode::keepDerivedTitleAndImage()
{
    if (m_titleFromPath) {
        extras().title = title();
        m_titleFromPath = false;
    }
    if (m_imageFromPath) {
        extras().imageName = m_path;
        m_imageFromPath = false;
    }
}

void KwTreeNode::setPath(const QString& path)
{
    if (path != m_path) {
        keepDerivedTitleAndImage();
        if (m_extras)
            m_extras->pathBytes.clear();
    }
    m_path = path;
}

QString KwTreeNode::size() const
{
    switch (m_sizeSource) {
    case SizeSource::VolumeOfNodeSize:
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
    m_detailChildren = std::move(children);
    for (const std::unique_ptr<KwTreeNode>& child : m_detailChildren)
        child->m_parentNode = this;
}

KwTreeNode* KwTreeNode::appendChild(std::unique_ptr<KwTreeNode> child)
{
    child->m_parentNode = this;
    m_detailChildren.push_back(std::move(child));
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
    taken->m_parentNode = nullptr;
    return taken;
}

QByteArray KwTreeNode::pathBytes() const
{
    if (m_extras && !m_extras->pathBytes.isEmpty())
        return m_extras->pathBytes;
    return QFile::encodeName(m_path);
}

void KwTreeNode::setPathBytes(const QByteArray& bytes)
{
    if (bytes == QFile::encodeName(m_path)) {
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
    m_typeBits = quint8((identity.type & S_IFMT) >> 12);
}
