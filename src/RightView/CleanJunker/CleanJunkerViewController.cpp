/*
 * Runs the junk cleaner's page: it builds the landing, scan and overview screens over one another
 * in the same parent and lets showScreen() pick the visible one. A scan runs in the background,
 * reports categories and paths to the main thread, and hands its category trees to scanEnded(),
 * which stores them and has the overview rows built. The tree list and the row list run in
 * parallel: row i, its tag and category i belong together, so both are replaced for each scan.
 * Clicks change the tree first, and the rows, total and clean button are then worked out again
 * from it. loadView() must come before viewDidLoad().
 */
#include "RightView/CleanJunker/CleanJunkerViewController.h"

#include "Public/CheckBoxImage.h"
#include "Auth/FullDiskAccessAuthorizer.h"
#include "Auth/FullDiskAccessViewController.h"
#include "Platform/Dispatch.h"
#include "Public/PathToolTip.h"
#include "Public/CProgressView.h"
#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Public/CommUtiGraphics.h"
#include "Public/OnlyImageButton.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TextImageButton.h"
#include "RightView/CleanJunker/CleanJunkerListView.h"
#include "RightView/CleanJunker/JunkNodeImage.h"
#include "RightView/CleanJunker/JunkOutlineModel.h"
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"
#include "RightView/CleanJunker/Tool/JunkCategory.h"
#include "RightView/CleanJunker/Tool/JunkSelection.h"
#include "Public/junkView.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace {

// The page's size: the right part of the main window.
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 640;

// Frames are given as the layout has them, from the bottom left of the parent, and turned into
// Qt's top-left frames with the parent's height.
QRect flipped(int x, int y, int width, int height, int parentHeight = kPageHeight)
{
    // For example, the clean button's frame (310, 40, 120, 32) on the 640-high page gets the top
    // edge 640 - 40 - 32 = 568.
    return QRect(x, parentHeight - y - height, width, height);
}

// The first row's place; each further row is one row height lower.
constexpr int kRowX = 48;
// Measured from the bottom like the other flipped frames: with rows 73 high, row 0 has its top at
// 640 - 510 - 73 = 57 and row 1, at y 437, has it at 130.
constexpr int kFirstRowY = 510;

// The path line is repainted at most this often.
constexpr int kPathIntervalMs = 100;

// The system version from which private folders are guarded (10.14).
constexpr int kFullDiskAccessSince = 1014;

} // namespace

// Sizes are in pixels, which styleLandingLabelsInView() reads back to tell headings from body
// text.
QFont CleanJunkerViewController::fontOfSize(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// The text is plain, so markup characters in a path are shown as they are; setTotalSizeLabel()
// switches its own label to rich text. An invalid colour leaves the palette alone, which suits the
// landing labels because viewDidLoad() colours them later.
QLabel* CleanJunkerViewController::makeLabel(QWidget* parent, const QRect& frame, const QFont& font,
                                             Qt::Alignment alignment, const QColor& color)
{
    auto* label = new QLabel(parent);
    label->setGeometry(frame);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(alignment);
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

namespace {

// A screen covering the whole page.
QWidget* makeScreen(QWidget* root)
{
    auto* screen = new QWidget(root);
    screen->setGeometry(0, 0, kPageWidth, kPageHeight);
    return screen;
}

} // namespace

CleanJunkerViewController::Services CleanJunkerViewController::Services::from(const AppServices& app)
{
    Services services;
    services.scanner = std::make_shared<FastCleanScanFile>(FastCleanScanFile::Services::from(app));
    services.cleaner = std::make_shared<JunkCleaner>(JunkCleaner::Services::from(app));
    services.fullDiskAccess = app.fullDiskAccess;
    // The lambda keeps its own copy of the workspace pointer, not a reference to app, so it can be
    // called after app has gone. Each call builds a new prompt and blocks until its modal run
    // ends.
    services.fullDiskAccessPrompt = [workspace = app.workspace] {
        FullDiskAccessViewController prompt(*workspace);
        return prompt.runModal();
    };
    services.files = app.files;
    services.workspace = app.workspace;
    services.usage = app.usage;
    return services;
}

CleanJunkerViewController::CleanJunkerViewController(const AppServices& app) : CleanJunkerViewController(Services::from(app)) {}

// The tree list starts empty rather than null, and setAllTypeArr() puts a new list in its place,
// so categoryCount() and the loops can dereference it without a check, even before the first scan.
CleanJunkerViewController::CleanJunkerViewController(Services services)
    : m_allTypeArr(std::make_shared<KwTreeNode::NodeList>()), m_services(std::move(services))
{
}

CleanJunkerViewController::~CleanJunkerViewController()
{
    // A scan still going would hold the program's end until it finished: its result has nobody to
    // go to now.
    if (m_scanning && m_services.scanner)
        m_services.scanner->setBeStop(true);
    // The model is given a null category before the page's own hold on the trees ends with its
    // members.
    if (m_outlineModel)
        m_outlineModel->setCategory(nullptr, false);
    // The rows go with the view, which may already be gone with its window.
    if (m_detailView) {
        // Rows call their delegate through a plain pointer, so it is cleared here in case the view
        // outlives the page and a row is still clicked.
        for (CleanJunkerListView* row : std::as_const(m_allListViewArr))
            row->setDelegate(nullptr);
    }
    if (m_checkBoxCell)
        m_checkBoxCell->setDelegate(nullptr);
}

int CleanJunkerViewController::getViewID() { return PageId::CleanJunker; }

bool CleanJunkerViewController::isCanClick() { return m_isCanClick; }

// ---- Set-up ----

void CleanJunkerViewController::loadView(QWidget* view)
{
    view->resize(kPageWidth, kPageHeight);
    buildLandingScreen(view);
    buildScanScreen(view);
    buildOverviewScreen(view);
    buildDetailScreen(view);
}

void CleanJunkerViewController::buildLandingScreen(QWidget* root)
{
    m_mainView = makeScreen(root);
    // The landing frames are already measured from the top left and must not go through flipped().
    auto* title = makeLabel(m_mainView, QRect(0, 300, 740, 36), fontOfSize(26, QFont::DemiBold), Qt::AlignCenter);
    title->setText(QStringLiteral("清理垃圾，释放磁盘空间"));
    auto* text = makeLabel(m_mainView, QRect(60, 346, 620, 44), fontOfSize(14), Qt::AlignHCenter | Qt::AlignTop);
    text->setWordWrap(true);
    text->setText(QStringLiteral("扫描系统垃圾、应用程序垃圾、电子邮件附件、废纸篓、Xcode垃圾文件和社交工具垃圾。"));
}

void CleanJunkerViewController::buildScanScreen(QWidget* root)
{
    m_scanView = new junkView(root);
    m_scanView->setGeometry(0, 0, kPageWidth, kPageHeight);
    auto* title = makeLabel(m_scanView, QRect(0, 400, 740, 30), fontOfSize(20), Qt::AlignCenter,
                            getColor(30, 31, 38, 1));
    title->setText(QStringLiteral("正在扫描…"));

    m_progressView = new CProgressView(m_scanView);
    m_progressView->setGeometry(flipped(153, 177, 400, 4));
    m_progressView->setFValue(0);

    // The label hangs below the progress bar, so the bar needs its geometry first. The bar's top
    // is 640 - 177 - 4 = 459, QRect::bottom() is 459 + 4 - 1 = 462, and the label starts at 476.
    m_pathLabel = makeLabel(m_scanView, QRect(70, m_progressView->geometry().bottom() + 14, 566, 18),
                            fontOfSize(12), Qt::AlignCenter, getColor(72, 73, 82, 0.78));
    m_pathTimer = new QTimer(m_scanView);
    m_pathTimer->setSingleShot(true);
    m_pathTimer->setInterval(kPathIntervalMs);
    // The timer restarts only after showing a new path. Once no new path has come for one interval
    // it stays stopped, and getPath() then shows the next one immediately.
    QObject::connect(m_pathTimer, &QTimer::timeout, m_scanView, [this] {
        if (m_pathLabel && m_shownPath != m_pendingPath) {
            showPath();
            m_pathTimer->start();
        }
    });

    m_stopButton = new TextImageButton(QRect(310, 540, 120, 32), m_scanView);
    m_stopButton->setImageFromFileNormalName(QStringLiteral("btn_sec"), QStringLiteral("btn_sec_press"),
                                             QStringLiteral("btn_sec_hover"), QStringLiteral("btn_sec_disable"));
    m_stopButton->setTextWithName(QStringLiteral("停止"));
    // With the scan view as the context object, Qt drops the connection when that view is
    // destroyed, so the captured page is not called through a button that has gone.
    QObject::connect(m_stopButton, &QAbstractButton::clicked, m_scanView, [this] { stopButtonAction(); });
}

void CleanJunkerViewController::buildOverviewScreen(QWidget* root)
{
    m_detailView = makeScreen(root);

    m_backHomeButton = new OnlyImageButton(m_detailView);
    m_backHomeButton->setGeometry(12, 60, 24, 24);
    m_backHomeButton->setToolTip(QStringLiteral("返回首页"));
    QObject::connect(m_backHomeButton, &QAbstractButton::clicked, m_detailView, [this] { backHomeButtonAction(); });

    // Six rows end at 57 + 6 × 73 = 495, just above this label at 500. A seventh would run into it
    // and the total below.
    m_completedLabel = makeLabel(m_detailView, QRect(kRowX, 500, CleanJunkerListView::kWidth, 22),
                                 fontOfSize(16, QFont::DemiBold), Qt::AlignCenter, getColor(68, 68, 68, 1));
    m_completedLabel->setText(QStringLiteral("清理完成"));
    m_completedLabel->hide();

    m_totalSizeLabel = makeLabel(m_detailView, QRect(kRowX, 522, CleanJunkerListView::kWidth, 40), fontOfSize(14),
                                 Qt::AlignCenter);
    m_totalSizeLabel->setWordWrap(true);

    m_cleanBut = new TextImageButton(flipped(310, 40, 120, 32), m_detailView);
    m_cleanBut->setButtonEnabled(true);
    m_cleanBut->setImageFromFileNormalName(QStringLiteral("new_btn_scan"), QStringLiteral("new_btn_scan_press"),
                                           QStringLiteral("new_btn_scan_press"),
                                           QStringLiteral("new_btn_scan_disable"));
    m_cleanBut->setTextWithName(QStringLiteral("清理"));
    // Stays disabled until changeCleanButtonEnabled() finds something selected in a category.
    m_cleanBut->setEnabled(false);
    QObject::connect(m_cleanBut, &QAbstractButton::clicked, m_detailView, [this] { beginCleanFile(); });
    m_detailView->hide();
}

// Finishes what loadView() built and takes the root widget from the landing screen's parent, so it
// cannot run first.
void CleanJunkerViewController::viewDidLoad()
{
    m_isCanClick = true;
    styleLandingLabelsInView(m_mainView);

    QWidget* root = m_mainView->parentWidget();
    // The scan button is a child of the root, not of the landing screen, so hiding that screen
    // does not hide it; showScreen() switches it separately. Being created after the screens, it
    // is also stacked above them.
    m_scanBut = new TextImageButton(flipped(310, 164, 120, 32), root);
    m_scanBut->setButtonEnabled(true);
    m_scanBut->setImageFromFileNormalName(QStringLiteral("new_btn_scan"), QStringLiteral("new_btn_scan_press"),
                                          QStringLiteral("new_btn_scan_press"),
                                          QStringLiteral("new_btn_scan_disable"));
    m_scanBut->setTextWithName(QStringLiteral("扫描"));
    QObject::connect(m_scanBut, &QAbstractButton::clicked, root, [this] { beginScanFile(); });

    m_backHomeButton->setImageFromFileNormalName(QStringLiteral("btn_detail_back"), QStringLiteral("btn_detail_back_press"),
                                                 QStringLiteral("btn_detail_back_hover"),
                                                 QStringLiteral("btn_detail_back_disable"));
    m_progressView->setFValue(0);
    m_allListViewArr.clear();
    outlineViewTitleCheckBox();
    // Comes last because the scan button must exist to be switched with the landing screen. It
    // also hides the scan screen, which buildScanScreen() leaves unhidden.
    showScreen(m_mainView);
}

// Looks at direct children and calls itself on each one, so labels at every depth are reached. A
// null view ends the call.
void CleanJunkerViewController::styleLandingLabelsInView(QWidget* view)
{
    if (!view)
        return;
    const QList<QWidget*> children = view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (auto* label = qobject_cast<QLabel*>(child)) {
            const QFont font = label->font();
            // pixelSize() is -1 for a font set in points, and the point size is used then. From 20
            // up a label counts as a heading: the 26-pixel title gets the dark colour, the
            // 14-pixel text the paler one.
            const double size = font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText,
                             size >= 20 ? getColor(30, 31, 38, 1.0) : getColor(72, 73, 82, 0.78));
            label->setPalette(palette);
            label->setAutoFillBackground(false);
        }
        styleLandingLabelsInView(child);
    }
}

// Replaces %@, %d and %ld with the values from left to right, whatever the kind of placeholder.
// "%@ of %d" with {"a", "b"} gives "a of b"; with {"a"} alone it gives "a of %d", and surplus
// values are ignored. Only the format is searched, so a value that contains "%d" is inserted
// unchanged. "%%" is no escape: in "%%d" the second percent sign starts a placeholder.
QString CleanJunkerViewController::fillIn(const QString& format, const QStringList& values)
{
    static const QRegularExpression placeholder(QStringLiteral("%(@|d|ld)"));
    QString text;
    qsizetype from = 0;
    qsizetype next = 0;
    QRegularExpressionMatchIterator it = placeholder.globalMatch(format);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        text += format.mid(from, match.capturedStart() - from);
        text += next < values.size() ? values.at(next++) : match.captured();
        from = match.capturedEnd();
    }
    return text + format.mid(from);
}

// Compares every screen with the requested one, so showing one hides the others in the same pass.
// The screen pointers may be null, and those are skipped.
void CleanJunkerViewController::showScreen(QWidget* screen)
{
    for (QWidget* each : {m_mainView.data(), static_cast<QWidget*>(m_scanView.data()), m_detailView.data(),
                          m_subDetailView.data()}) {
        if (each)
            each->setVisible(each == screen);
    }
    if (m_scanBut)
        m_scanBut->setVisible(screen == m_mainView);
}

// ---- Scan ----

int CleanJunkerViewController::getAuthorizationStatus()
{
    return m_services.fullDiskAccess->getAuthorization();
}

void CleanJunkerViewController::beginScanFile()
{
    if (m_scanning || !m_isCanClick)
        return;
    // Logged before the access question, so an attempt that ends in the system settings is counted
    // as well.
    m_services.usage->logFeatureUse(QStringLiteral("scan_junk"));

    if (CommUti::getSystemVersion() >= kFullDiskAccessSince
        && getAuthorizationStatus() != FullDiskAccessAuthorizer::Granted) {
        // Only opening the settings gives up the scan; after any other answer it goes ahead
        // without full access. m_scanning is still false here, so the button works again when the
        // user comes back.
        if (m_services.fullDiskAccessPrompt() == FullDiskAccessViewController::SettingsOpened)
            return;
    }

    // Set before any work starts, so a second call returns at the top until scanEnded() clears it.
    m_scanning = true;
    showScreen(m_scanView);
    // The old tree and its rows go before the new scan starts. With both lists empty,
    // categoryCount() is 0 and no old row can act on a new category.
    setAllTypeArr({});
    removeRows();

    // The reports of this scan come to this page alone, and only while it lives.
    FastCleanScanFile::Sink sink;
    sink.categoryFinished = m_life.ifAlive([this](int category) { getProgress(category); });
    sink.pathVisited = m_life.ifAlive([this](const QString& path) { getPath(path); });
    // The background task holds its own shared pointer to the scanner and does not capture the
    // page, so the scanner stays alive even if the page is destroyed while the scan is still
    // running.
    std::shared_ptr<FastCleanScanFile> scanner = m_services.scanner;
    m_life.runInBackground([scanner, sink = FastCleanScanFile::onMainThread(sink)] { return scanner->beginScan(sink); },
                           [this](FastCleanScanFile::Result result) { scanEnded(std::move(result.categories)); });
}

// Also the way out of a stopped scan. The trees must be stored before addDetailView(), which
// builds its rows from m_allTypeArr.
void CleanJunkerViewController::scanEnded(KwTreeNode::NodeList categories)
{
    m_scanning = false;
    setAllTypeArr(std::move(categories));
    addDetailView();
}

void CleanJunkerViewController::getProgress(int index)
{
    if (!m_progressView)
        return;
    m_progressView->changeProgressValue(float(JunkCategory::progressAfter(index)));
}

void CleanJunkerViewController::getPath(const QString& path)
{
    // The scanner hands over every path it visits; showing each would repaint the line thousands
    // of times a second. The latest one is shown now if the line has rested long enough, else
    // when the timer fires.
    m_pendingPath = path;
    // The path is recorded even while the timer runs, so the timer finds the newest one. With
    // paths at 0, 30 and 60 ms, the first is shown at once, the third at about 100 ms, and the
    // second not at all.
    if (!m_pathTimer || m_pathTimer->isActive())
        return;
    showPath();
    m_pathTimer->start();
}

// The middle of a long path is cut out, which keeps its start and its file name readable, and the
// tooltip is made from the full path. m_shownPath stores the full path too, since the timer
// compares it with m_pendingPath and not with the shortened text.
void CleanJunkerViewController::showPath()
{
    if (!m_pathLabel)
        return;
    const QFontMetrics metrics(m_pathLabel->font());
    m_pathLabel->setText(metrics.elidedText(m_pendingPath, Qt::ElideMiddle, m_pathLabel->width()));
    m_pathLabel->setToolTip(pathToolTip(m_pendingPath));
    m_shownPath = m_pendingPath;
}

// Only raises the scanner's flag. The scan screen stays until the background call returns and
// scanEnded() shows what it delivered.
void CleanJunkerViewController::stopButtonAction() { m_services.scanner->setBeStop(true); }

// Leaves the trees and rows as they are; they are replaced when the next scan starts.
void CleanJunkerViewController::backHomeButtonAction()
{
    if (m_completedLabel)
        m_completedLabel->hide();
    showScreen(m_mainView);
}

// ---- Overview ----

void CleanJunkerViewController::setAllTypeArr(KwTreeNode::NodeList categories)
{
    // The outline must not keep reading a tree that is about to go.
    if (m_outlineModel)
        m_outlineModel->setCategory(nullptr, false);
    // Cleared together with the tree, so it cannot go on pointing at a node of the old one.
    m_selectTreeNode = nullptr;
    // A new list is created instead of changing the old one, so anyone still sharing the old list
    // keeps its nodes alive and unchanged.
    m_allTypeArr = std::make_shared<KwTreeNode::NodeList>(std::move(categories));
}

void CleanJunkerViewController::removeRows()
{
    // Never called from a row's own click, so the rows can go at once.
    for (CleanJunkerListView* row : std::as_const(m_allListViewArr))
        delete row;
    // Must follow the deletes: the list holds plain pointers, and categoryCount() relies on its
    // size.
    m_allListViewArr.clear();
}

// The smaller of the two sizes, so that an index below it is valid for both the rows and the
// trees, including while one has been emptied and the other not yet.
int CleanJunkerViewController::categoryCount() const
{
    return int(std::min<qsizetype>(m_allListViewArr.size(), qsizetype(m_allTypeArr->size())));
}

void CleanJunkerViewController::addDetailView()
{
    // Widgets may only be touched on the main thread, so a call from another thread queues the
    // same work there and returns.
    if (!isMainThread()) {
        m_life.deliverOnMain([this] { addDetailView(); });
        return;
    }
    getView();
    removeRows();
    if (m_completedLabel)
        m_completedLabel->hide();
    showScreen(m_detailView);
    m_totalSize = 0;

    const KwTreeNode::NodeList& categories = *m_allTypeArr;
    // Also bounded by JunkCategory::Count, because each index is looked up in the category table
    // as well as in the scan's result.
    for (int i = 0; i < int(categories.size()) && i < JunkCategory::Count; ++i) {
        KwTreeNode* node = categories[size_t(i)].get();
        auto* row = new CleanJunkerListView(m_detailView);
        row->setDelegate(this);
        // The tag is the category's index, and checkBoxButtonAction() uses it directly to find the
        // tree.
        row->setTag(i);
        row->setGeometry(flipped(kRowX, kFirstRowY - CleanJunkerListView::kHeight * i, CleanJunkerListView::kWidth,
                                 CleanJunkerListView::kHeight));

        row->iconImageView()->setPixmap(JunkNodeImage::pixmapFor(node->image()));
        row->titleLabel()->setText(node->title());
        row->subTitleLabel()->setText(node->subTitle());
        row->subTitleLabel()->setToolTip(node->subTitle());
        row->sizeLabel()->setText(node->size());

        // The first check state, as the category's table entry says: system junk and mail
        // attachments wholly selected with their whole size, application junk as its leaves are,
        // the trash and developer junk not selected, and the chat applications partly selected
        // whatever their leaves, counting the selected ones.
        switch (JunkCategory::at(i).firstCheck) {
        case JunkCategory::FirstCheck::AsItsLeaves: {
            qint32 selected = 0;
            qint32 leaves = 0;
            quint64 selectedSize = 0;
            // The count of selected leaves comes first and the count of all leaves last. Both are
            // qint32, so the compiler would not notice them swapped.
            JunkSelection::collectSelectionStats(node, &selected, &selectedSize, &leaves);
            // Without the test for leaves, an empty category would have 0 == 0 and count as wholly
            // selected.
            const bool whole = leaves > 0 && selected == leaves;
            row->setBSelect(whole);
            row->setCheckBoxImage(CheckBoxImage::forCount(selected, leaves));
            m_totalSize += qint64(selectedSize);
            break;
        }
        case JunkCategory::FirstCheck::HalfChecked: {
            quint64 selectedSize = 0;
            // Only the size is needed, since the row shows the partial mark whatever the count is;
            // hence the null count.
            JunkSelection::collectSelectedStats(node, nullptr, &selectedSize);
            row->setBSelect(false);
            row->setCheckBoxImage(CheckBoxImage::forState(CheckBoxImage::State::Some));
            m_totalSize += qint64(selectedSize);
            break;
        }
        case JunkCategory::FirstCheck::Unchecked:
            row->setBSelect(false);
            row->setCheckBoxImage(CheckBoxImage::forState(CheckBoxImage::State::None));
            break;
        case JunkCategory::FirstCheck::Whole:
            row->setBSelect(true);
            row->setCheckBoxImage(CheckBoxImage::forState(CheckBoxImage::State::All));
            // Adds the category's own size without walking its leaves, unlike the two cases above
            // that collect selected sizes.
            m_totalSize += node->nodeSize();
            break;
        }

        // Has to follow the switch, because for a category with nothing to list it replaces the
        // selection and check image chosen there. The button is placed by measuring the title
        // label, so the title must be set already.
        if (!node->detailChildren().empty()) {
            row->setDetailButtonFrame();
        } else {
            row->setBSelect(false);
            row->checkBox()->setEnabled(false);
            row->setCheckBoxImage(CheckBoxImage::disabled());
            row->detailButton()->hide();
        }
        row->loadingView()->hide();
        // Qt does not show a child added to a parent that is already visible, so each new row
        // needs its own show().
        row->show();
        m_allListViewArr.append(row);
    }
    if (m_totalSize < 0)
        m_totalSize = 0;
    // Both calls follow the loop: the label reads the finished total, and the button check goes
    // through categoryCount(), which is 0 until rows have been appended.
    setTotalSizeLabel();
    changeCleanButtonEnabled();
}

void CleanJunkerViewController::setTotalSizeLabel()
{
    if (!m_totalSizeLabel)
        return;
    const QString size = CommUti::convertVolSpace(quint64(std::max<qint64>(0, m_totalSize)));
    const QString text = fillIn(QStringLiteral("%@垃圾将被清理"), {size});
    // The label was made for plain text, and the coloured size needs rich text. The size string is
    // passed twice, once inside the sentence and once alone as the part to pick out in green. The
    // fonts come from two other labels, which must exist before this runs.
    m_totalSizeLabel->setTextFormat(Qt::RichText);
    m_totalSizeLabel->setText(CommUtiGraphics::setStringFontWithMainStr(text, getColor(68, 68, 68, 1.0), size,
                                                                getColor(78, 187, 71, 1.0), m_normalLable->font(),
                                                                m_selectFileLabel->font(), 20.0f));
}

// Stops at the first category with a selected direct child. With no rows the loop does not run,
// and the button is disabled.
void CleanJunkerViewController::changeCleanButtonEnabled()
{
    if (!m_cleanBut)
        return;
    bool enabled = false;
    for (int i = 0; i < categoryCount() && !enabled; ++i)
        enabled = JunkSelection::hasSelectedDirectChild((*m_allTypeArr)[size_t(i)].get());
    m_cleanBut->setEnabled(enabled);
}

void CleanJunkerViewController::checkBoxButtonAction(qint32 tag)
{
    // The tag is checked against both lists before it is used as an index, so a click that matches
    // no current category does nothing.
    if (!m_isCanClick || tag < 0 || tag >= categoryCount())
        return;
    m_completedLabel->hide();
    JunkSelection::toggleCategory((*m_allTypeArr)[size_t(tag)].get());
    updateOverviewSelectionUI();
}

// Works out every row and the total anew from the trees instead of adjusting them by the changed
// category. The opening states set by addDetailView() therefore last only until the first call: a
// row first shown as partly selected then follows its leaves, with 0 of 5 selected or 5 of 5
// alike.
void CleanJunkerViewController::updateOverviewSelectionUI()
{
    qint64 total = 0;
    for (int i = 0; i < categoryCount(); ++i) {
        KwTreeNode* root = (*m_allTypeArr)[size_t(i)].get();
        // Refreshed before the counts are collected, so that they are taken from the tree as it
        // stands after the click.
        JunkSelection::refreshSelectionStateForNode(root);
        qint32 selected = 0;
        qint32 leaves = 0;
        quint64 selectedSize = 0;
        JunkSelection::collectSelectionStats(root, &selected, &selectedSize, &leaves);
        total += qint64(selectedSize);

        CleanJunkerListView* row = m_allListViewArr.at(i);
        row->setBSelect(leaves > 0 && selected == leaves);
        row->setCheckBoxImage(leaves == 0 ? CheckBoxImage::disabled() : CheckBoxImage::forCount(selected, leaves));
    }
    // Stored before setTotalSizeLabel(), which reads the member and takes no argument.
    m_totalSize = total;
    setTotalSizeLabel();
    changeCleanButtonEnabled();
}
