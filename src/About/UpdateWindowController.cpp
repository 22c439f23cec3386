/*
 * Drives an update check from one dialog with four stacked views, of which showOnly() shows one.
 * The first window() call builds the widgets, starts the fade-in, installs the close handlers and
 * starts the check. The check probes the network and fetches the list in the background, then
 * hands the result to whatIsNewVersionDiff() or shows the no-network view. There are two ways out:
 * the close buttons end the modal run at once through closeWindow(), while Escape fades the window
 * first and reaches closeWindow() from animationDidStop().
 */
#include "About/UpdateWindowController.h"

#include "Platform/HttpClient.h"
#include "Platform/Log.h"
#include "Platform/PlatformFolders.h"
#include "Platform/PropertyList.h"
#include "Platform/Workspace.h"
#include "Public/Colors.h"
#include "Public/CommUti.h"
#include "Public/LinkUrl.h"
#include "Public/MovableByBackground.h"
#include "Public/TextImageButton.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetricsF>
#include <QHostAddress>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

// The update window: its own close button and a close request by other means (Escape) go to the
// controller, which decides how the window goes.
class UpdateWindow : public QDialog
{
    Q_OBJECT

public:
    // Both handlers stay empty until windowDidLoad() sets them. Until then a close event is simply
    // accepted and Escape takes QDialog's usual course.
    std::function<void()> closeButtonHandler;
    std::function<void()> closeRequestHandler;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // QDialog's own closeEvent is not called on purpose: it would call reject(), which here
        // starts the fade instead of closing.
        event->accept();
        // The handler, closeWindow(), calls close() itself and can so bring another close event
        // here. The flag keeps that inner event from running the handler again.
        if (closeButtonHandler && !m_inHandler) {
            m_inHandler = true;
            closeButtonHandler();
            m_inHandler = false;
        }
    }
    // Escape arrives here. While a request handler is set the dialog stays open and its modal run
    // goes on; closeWindow() later ends it with done(), which does not pass through reject().
    void reject() override
    {
        if (closeRequestHandler)
            closeRequestHandler();
        else
            QDialog::reject();
    }

private:
    bool m_inHandler = false;
};

namespace {

constexpr int kWindowWidth = 460;
constexpr int kWindowHeight = 340;
constexpr int kNotesWidth = 368;
constexpr int kFadeMs = 250;
// How long the release list may take; a list that does not come counts as not fetched.
constexpr int kFetchTimeoutMs = 60000;

const QString kVersionCheckKey = QStringLiteral("VersionCheck");
const QString kVersionKey = QStringLiteral("Version");

// A release number as a signed 32-bit integer: numbers and numeric texts count, anything else
// (or nothing) is 0.
qint32 releaseNumber(const QVariant& value)
{
    // A text such as "12" converts to 12, while "1.2" fails and gives 0. The cast keeps the low 32
    // bits, so 4294967297 counts as 1.
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? qint32(number) : 0;
}

QLabel* makeLabel(QWidget* parent, const QRect& frame, int pixelSize, QFont::Weight weight = QFont::Normal)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(frame);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

QWidget* makeStateView(QWidget* window)
{
    auto* view = new QWidget(window);
    view->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    return view;
}

// Places the button by its distance from the right and bottom edges: x = 460 - 30 - 110 = 320, y =
// 340 - 26 - 32 = 282. The views share this spot, so the button does not jump when the view
// changes.
TextImageButton* makeCloseButton(QWidget* view, bool primary)
{
    return new TextImageButton(QRect(kWindowWidth - 30 - 110, kWindowHeight - 26 - 32, 110, 32),
                               primary ? TextImageButton::Face::Primary : TextImageButton::Face::Secondary,
                               QStringLiteral("关闭"), view);
}

QLabel* makeMessage(QWidget* view, const QString& text)
{
    QLabel* label = makeLabel(view, QRect(30, 110, kWindowWidth - 60, 30), 16, QFont::DemiBold);
    label->setAlignment(Qt::AlignCenter);
    label->setText(text);
    return label;
}

} // namespace

UpdateWindowController::UpdateWindowController(HttpClient& http, Workspace& workspace, const UserDefaults& defaults)
    : m_http(http), m_workspace(workspace), m_defaults(defaults)
{
}

UpdateWindowController::~UpdateWindowController()
{
    // The views, labels and buttons held as raw pointers are children of the window and are
    // deleted along with it.
    delete m_window.data();
}

QDialog* UpdateWindowController::window()
{
    // The order matters: the fade needs the window, and windowDidLoad() uses the progress bar and
    // scroll area that loadWindow() creates.
    if (!m_window) {
        loadWindow();
        awakeFromNib();
        windowDidLoad();
    }
    return m_window;
}

void UpdateWindowController::loadWindow()
{
    m_window = new UpdateWindow;
    m_window->setWindowTitle(QStringLiteral("检查更新"));
    m_window->setFixedSize(kWindowWidth, kWindowHeight);
    QPalette background = m_window->palette();
    background.setColor(QPalette::Window, Qt::white);
    m_window->setPalette(background);
    m_window->setAutoFillBackground(true);

    m_checkProgressView = makeStateView(m_window);
    makeMessage(m_checkProgressView, QStringLiteral("正在检查更新…"));
    m_progressBar = new QProgressBar(m_checkProgressView);
    m_progressBar->setGeometry(80, 156, kWindowWidth - 160, 8);
    m_progressBar->setTextVisible(false);
    m_proClose = makeCloseButton(m_checkProgressView, false);

    m_noNetworkView = makeStateView(m_window);
    makeMessage(m_noNetworkView, QStringLiteral("网络连接不可用，请检查网络后重试。"));
    m_noNetClose = makeCloseButton(m_noNetworkView, false);

    m_noUpdateView = makeStateView(m_window);
    makeMessage(m_noUpdateView, QStringLiteral("您当前使用的已是最新版本。"));
    m_noUpdateClose = makeCloseButton(m_noUpdateView, false);

    m_haveUpdateView = makeStateView(m_window);
    m_titleLable = makeLabel(m_haveUpdateView, QRect(30, 28, kWindowWidth - 60, 28), 18, QFont::DemiBold);
    m_versionLabel = makeLabel(m_haveUpdateView, QRect(30, 62, kWindowWidth - 60, 22), 14);
    m_changeValueScrollView = new QScrollArea(m_haveUpdateView);
    m_changeValueScrollView->setGeometry((kWindowWidth - kNotesWidth) / 2, 92, kNotesWidth, 150);
    m_changeValueScrollView->setFrameShape(QFrame::NoFrame);
    m_changeValueScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner widget keeps the size given to it, so the height set in layoutReleaseNotes()
    // decides how far the notes scroll.
    m_changeValueScrollView->setWidgetResizable(false);
    m_showVersionScrollView = new QWidget;
    m_showVersionScrollView->resize(kNotesWidth, 150);
    // setWidget() hands the parentless inner widget over to the scroll area, which deletes it.
    m_changeValueScrollView->setWidget(m_showVersionScrollView);
    auto* downloadButton = new QPushButton(QStringLiteral("点击这里下载新版本"), m_haveUpdateView);
    downloadButton->setFlat(true);
    downloadButton->setCursor(Qt::PointingHandCursor);
    downloadButton->setGeometry(30, kWindowHeight - 26 - 32, 180, 32);
    QPalette linkPalette = downloadButton->palette();
    linkPalette.setColor(QPalette::ButtonText, getColor(74, 72, 245, 1));
    downloadButton->setPalette(linkPalette);
    QObject::connect(downloadButton, &QPushButton::clicked, m_window, [this] { updateClickHereAction(); });
    m_haveClose = makeCloseButton(m_haveUpdateView, true);

    for (TextImageButton* button : {m_proClose, m_noNetClose, m_noUpdateClose, m_haveClose})
        QObject::connect(button, &TextImageButton::clicked, m_window, [this] { closeWindowAction(); });

    showOnly(m_checkProgressView);
}

void UpdateWindowController::awakeFromNib()
{
    // The opacity must be 0 before the fade starts, because fadeTo() begins at the current value.
    if (!m_window->isVisible()) {
        m_window->setWindowOpacity(0.0);
        fadeTo(1.0);
    }
}

void UpdateWindowController::windowDidLoad()
{
    MovableByBackground::install(m_window);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    m_progressBar->setRange(0, 0); // busy: the bar animates until the check is done
    m_window->closeButtonHandler = [this] { closeWindow(); };
    m_window->closeRequestHandler = [this] { windowShouldClose(); };
    // The call returns at once and the checking view stays up until the result arrives.
    getVersionChange();
    m_changeValueScrollView->verticalScrollBar()->setValue(0);
}

int UpdateWindowController::runModal()
{
    QDialog* dialog = window();
    if (QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    if (dialog->windowOpacity() == 0.0)
        dialog->setWindowOpacity(1.0); // it faded out when it was last closed
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog->exec();
}

void UpdateWindowController::showOnly(QWidget* view)
{
    // Passing null matches no view and so hides all four.
    for (QWidget* state : {m_checkProgressView, m_noNetworkView, m_noUpdateView, m_haveUpdateView})
        state->setVisible(state == view);
}

void UpdateWindowController::getVersionChange()
{
    struct Check {
        bool reachable = false;
        std::optional<QVariantMap> fetched;
    };
    // The background part captures the client and the defaults but not the controller, since it
    // may still be running after the controller is gone. Those two objects must therefore outlive
    // the work. Widgets are touched in the second function alone, which runs on the main thread
    // and may use the controller because m_life guards it.
    m_life.runInBackground(
        [&http = m_http, &defaults = m_defaults] {
            Check check;
            check.reachable = CommUti::isCanBeUseNetWork();
            if (check.reachable)
                check.fetched = fetchReleaseList(http, defaults);
            return check;
        },
        [this](Check check) {
            if (check.reachable)
                whatIsNewVersionDiff(std::move(check.fetched));
            else
                showOnly(m_noNetworkView);
        });
}

// An https link passes with any non-empty host. An http link passes for the name localhost in any
// letter case or for a literal loopback address; QHostAddress does not look names up, so another
// name that happens to resolve to this machine is refused.
bool UpdateWindowController::isAcceptableReleaseListUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    // Plain http never leaves the machine when the host is this machine itself.
    if (scheme != QLatin1String("http"))
        return false;
    return url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || QHostAddress(url.host()).isLoopback();
}

// Turns the client's callback into a blocking call, so it belongs on a background thread. A
// missing link, a refused link, a timeout, a failed reply and a body that is not a dictionary all
// give nothing, which the caller shows as no update.
std::optional<QVariantMap> UpdateWindowController::fetchReleaseList(HttpClient& http, const UserDefaults& defaults)
{
    const std::optional<QString> link = LinkUrl::GetUrl(defaults, QStringLiteral("IniURL"));
    if (!link)
        return std::nullopt;
    const QUrl url(*link);
    if (!isAcceptableReleaseListUrl(url)) {
        writeLog(QStringLiteral("Update check skipped: the release list link is not https"));
        return std::nullopt;
    }

    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        HttpReply reply;
    };
    // Shared with the completion, which may still come after this thread gave up waiting.
    auto wait = std::make_shared<Wait>();
    http.get(url, kFetchTimeoutMs, [wait](const HttpReply& reply) {
        std::lock_guard lock(wait->mutex);
        wait->reply = reply;
        wait->finished = true;
        wait->done.notify_all();
    });
    std::unique_lock lock(wait->mutex);
    // Waits up to 65 seconds, 5 more than the request's own limit, so the client can report its
    // timeout first. The predicate covers a reply that came before the wait began as well as
    // spurious wake-ups. The lock is held again afterwards, so the reply is read under it.
    if (!wait->done.wait_for(lock, std::chrono::milliseconds(kFetchTimeoutMs + 5000), [&] { return wait->finished; })
        || wait->reply.failed)
        return std::nullopt;
    const std::optional<QVariant> list = PropertyList::parse(wait->reply.body);
    if (!list || list->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return list->toMap();
}

void UpdateWindowController::whatIsNewVersionDiff(std::optional<QVariantMap> fetched)
{
    // A window built here gets no fade, no close handlers and no check of its own; a later
    // window() call finds it in place and does not add them.
    if (!m_window)
        loadWindow();
    showOnly(nullptr);
    const QVariantMap installed =
        PropertyList::readDictionary(PlatformFolders::resourcePath(QStringLiteral("StringMessage.plist")))
            .value_or(QVariantMap());
    // An installed file that is missing or has no number counts as 0, so any positive fetched
    // number is newer. With 12 installed, a fetched 12 or 11 shows the no-update view and 13 shows
    // the new version.
    const qint32 local = releaseNumber(installed.value(kVersionCheckKey));
    const qint32 remote = fetched ? releaseNumber(fetched->value(kVersionCheckKey)) : 0;
    if (!fetched || remote <= local) {
        showOnly(m_noUpdateView);
        return;
    }

    showOnly(m_haveUpdateView);
    const QVariant versionValue = fetched->value(kVersionKey);
    // A version that is not text leaves the name out of both labels, but the new version is still
    // offered.
    const QString version = versionValue.typeId() == QMetaType::QString ? versionValue.toString() : QString();
    m_versionLabel->setText(QStringLiteral("新版本%1:").arg(version));
    m_titleLable->setText(QStringLiteral("%1已经发布。").arg(version));
    // With the two version keys removed, what remains is taken as notes stored under "1", "2" and
    // so on.
    QVariantMap notes = *fetched;
    notes.remove(kVersionCheckKey);
    notes.remove(kVersionKey);
    layoutReleaseNotes(notes);
}

double UpdateWindowController::heightForStringDrawing(const QString& string, const QFont& font, double width)
{
    // The rectangle is 1e7 pixels tall, so that width alone shapes the wrapping and long notes are
    // measured in full.
    const QRectF used = QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e7),
                                                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, string);
    return used.height();
}

// Sizes the scrolled box first and then stacks one row per note in it. Both steps measure notes at
// 10 pixels in a 200-pixel column, while rows are drawn at 14 pixels across 368, so the heights
// are estimates and not the drawn text's exact size.
void UpdateWindowController::layoutReleaseNotes(const QVariantMap& notes)
{
    QFont measureFont = QApplication::font();
    measureFont.setPixelSize(10);
    const auto measured = [&](const QString& note) { return heightForStringDrawing(note, measureFont, 200); };

    // Only text notes count; a value of any other type is left out of the box and of the rows.
    double total = 0;
    for (const QVariant& value : notes) {
        if (value.typeId() == QMetaType::QString)
            total += std::max(30.0, measured(value.toString()));
    }
    // Notes measuring 12 and 130 count as 30 + 130 = 160, which becomes the box height. A single
    // short note gives 30, raised to 150 to fill the visible area.
    const double boxHeight = std::max(150.0, total);

    // Removes the rows of an earlier layout, which would otherwise stay beneath the new ones.
    qDeleteAll(m_showVersionScrollView->findChildren<QLabel*>(Qt::FindDirectChildrenOnly));
    m_showVersionScrollView->setGeometry(0, 0, kNotesWidth, int(boxHeight));

    QFont rowFont(QStringLiteral("Helvetica"));
    rowFont.setWeight(QFont::Light);
    rowFont.setPixelSize(14);
    double filled = 0;
    const int count = int(notes.size());
    // Looks the notes up by number because the map sorts its keys as text, with "10" before "2".
    // The range ends at the number of entries: keys "1", "2" and "5" give rows 1, 2 and an empty
    // 3, and "5" is not shown.
    for (int j = 1; j <= count; ++j) {
        const QVariant value = notes.value(QString::number(j));
        if (value.isValid() && value.typeId() != QMetaType::QString)
            continue;
        const QString note = value.toString(); // a missing note shows as an empty row
        auto* row = new QLabel(m_showVersionScrollView);
        row->setTextFormat(Qt::PlainText);
        row->setText(QString::number(j) + QLatin1Char('.') + note);
        row->setWordWrap(true);
        row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->setFont(rowFont);
        // Tooltips detect rich text by themselves, so the note is escaped first to make any markup
        // in it appear as written.
        row->setToolTip(Qt::convertFromPlainText(note));
        QPalette palette = row->palette();
        palette.setColor(QPalette::WindowText, getColor(102, 102, 102, 1));
        row->setPalette(palette);
        row->setAutoFillBackground(false);
        // Notes measuring 12, 40 and 12 get heights 25, 40 and 25, and so start at 0, 25 and 65.
        const double rowHeight = std::max(25.0, measured(note));
        filled += rowHeight;
        // Rows run down from the top of the box.
        row->setGeometry(0, int(filled - rowHeight), kNotesWidth, int(rowHeight));
        // A child added to a parent that is already visible stays hidden until it is shown.
        row->show();
    }
    m_changeValueScrollView->verticalScrollBar()->setValue(0);
    m_showVersionScrollView->update();
}

void UpdateWindowController::closeWindow()
{
    if (!m_window)
        return;
    // done() hides the window and lets exec() return; close() then sends the close event. The
    // window is not deleted, so its views keep the result for the next opening.
    m_window->done(QDialog::Rejected);
    m_window->close();
}

void UpdateWindowController::closeWindowAction() { closeWindow(); }

void UpdateWindowController::updateClickHereAction()
{
    if (const std::optional<QString> link = LinkUrl::GetUrl(m_defaults, QStringLiteral("UpdateURL")))
        m_workspace.openUrl(QUrl(*link));
}

bool UpdateWindowController::windowShouldClose()
{
    // The modal run continues during the 250 ms fade and ends when animationDidStop() closes the
    // window.
    fadeTo(0.0);
    return false;
}

void UpdateWindowController::fadeTo(double opacity)
{
    // No start value is set, so the animation begins at the present opacity, and an Escape during
    // the fade-in does not make the window jump. The window is both its parent and the
    // connection's context, so deleting the window also ends the fade.
    auto* animation = new QPropertyAnimation(m_window, "windowOpacity", m_window);
    animation->setDuration(kFadeMs);
    animation->setEndValue(opacity);
    QObject::connect(animation, &QPropertyAnimation::finished, m_window, [this] { animationDidStop(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void UpdateWindowController::animationDidStop()
{
    // Both fades end here. After a fade-in the opacity is 1 and nothing happens; 0 means a
    // fade-out is complete and the window can close.
    if (m_window && m_window->windowOpacity() == 0.0)
        closeWindow();
}

#include "UpdateWindowController.moc"
