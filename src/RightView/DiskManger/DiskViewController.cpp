/*
 * Lists the volumes in a table and runs the selected row's actions on them. A scan request goes to
 * m_scan, which calls startScan; a worker enumerates the volumes, and installScan swaps in the
 * result on the main thread, picks the selection and rebuilds the cells. A button's command runs
 * on a worker against the identity recorded for the row, and its outcome comes back to the main
 * thread to be reported. Dialogs that act on a volume hold scans back while they are open. Late
 * results pass through m_lifeToken, which drops them once the page is gone.
 */
#include "RightView/DiskManger/DiskViewController.h"

#include "LeftView/PageIds.h"
#include "Platform/AlertPresenter.h"
#include "Platform/Dispatch.h"
#include "Platform/Log.h"
#include "Platform/Workspace.h"
#include "Public/PathToolTip.h"
#include "Public/PzFeatureTracker.h"
#include "Public/TemplateImage.h"
#include "RightView/DiskManger/DCustomTableView.h"
#include "RightView/DiskManger/DTextImageButton.h"
#include "RightView/DiskManger/FormatEndViewController.h"
#include "RightView/DiskManger/FristAidViewController.h"
#include "RightView/DiskManger/MakeSureFormatViewController.h"
#include "RightView/DiskManger/RenameViewController.h"
#include "RightView/DiskManger/RepairDiskTableCellView.h"
#include "RightView/DiskManger/ShowAidViewControllrt.h"
#include "RightView/DiskManger/Tool/FirstAidRun.h"
#include "RightView/DiskManger/Tool/WatchMountUnmount.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kActionPauseMs = 1000; // from a dialog's end to what follows it

// Called for a check other than Same; a value that is neither StartVolume nor NoAnswer falls
// through to the text for a volume that changed or went away.
QString refusalText(VolumeCheck check, const QString& name)
{
    if (check == VolumeCheck::StartVolume)
        return QStringLiteral("“%1”是启动宗卷，操作未执行。").arg(name);
    if (check == VolumeCheck::NoAnswer)
        return QStringLiteral("磁盘工具没有回应，“%1”的操作未执行。").arg(name);
    return QStringLiteral("“%1”已改变或已移除，操作未执行。").arg(name);
}

// What a command that did not go through tells: the refusal, or the failure and the disk utility's
// reason; nothing for one that went through.
struct Told {
    QString message;
    QString reason;
};
// The check is looked at first, because a refused command has no failure of its own to report. A
// command that passed the check but did not run also gives nothing, so a caller that must tell
// this from success has to test result.ran itself, as the format and first-aid handlers do.
std::optional<Told> toldOf(const VolumeCommandResult& result, const QString& name, const QString& failedTitle)
{
    if (result.check != VolumeCheck::Same)
        return Told{refusalText(result.check, name), {}};
    if (result.ran && !result.succeeded)
        return Told{failedTitle.arg(name), result.failure};
    return std::nullopt;
}

} // namespace

DiskViewController::Services DiskViewController::Services::from(const AppServices& app)
{
    // scheduleAfter is not taken from the app: it keeps its default, dispatchAfter.
    Services services;
    services.engine = CVolumeMgr::Services::from(app);
    services.volumeEvents = app.volumeEvents;
    services.workspace = app.workspace;
    services.usage = app.usage;
    services.alerts = app.alerts;
    return services;
}

DiskViewController::DiskViewController(const AppServices& app) : DiskViewController(Services::from(app)) {}

// m_scan is built from m_services and not from the parameter, which has been moved from by then.
// This relies on m_services being declared before m_scan, since members are initialised in
// declaration order.
DiskViewController::DiskViewController(Services services)
    : m_services(std::move(services)), m_scan(m_services.scheduleAfter, [this] { startScan(); })
{
    // Without an event source there is no watcher: the list is then read again just on the page's
    // own requests.
    if (m_services.volumeEvents) {
        m_watchMu = std::make_unique<WatchMountUnmount>(*m_services.volumeEvents, m_center);
        for (const QString& name : {XrVolumeMountNotification, XrVolumeUnmountNotification})
            m_observerTokens.append(m_center.addObserver(name, [this](const QVariant&, const QVariantMap&) { getallVolumes(); }));
    }
    // The program's first scan, once the page is in place.
    m_lifeToken.deliverOnMain([this] { getallVolumes(); });
}

DiskViewController::~DiskViewController()
{
    // The flag is shared with the workers, so a first aid still running can read it after the page
    // is gone. The watcher goes next, while the centre it was given still exists, and then the
    // observers, whose blocks capture this page.
    m_stopRuns->store(true);
    m_watchMu.reset();
    for (int token : m_observerTokens)
        m_center.removeObserver(token);
    // A dialog closed earlier has deleted itself and its QPointer is null. One with a parent is
    // left to that parent; one opened before the table existed has none and is deleted here.
    for (QDialog* dialog : std::initializer_list<QDialog*>{m_makeSureFormatVC, m_formatEndVC, m_renameVC, m_fristAidVC, m_showAidVC})
        if (dialog && !dialog->parent())
            delete dialog;
}

int DiskViewController::getViewID() { return PageId::Disk; }

bool DiskViewController::isCanClick() { return m_isCanClick; }

void DiskViewController::getallVolumes()
{
    // m_scan belongs to the main thread, so a call from a worker only queues the request; on the
    // main thread it is made at once.
    if (!isMainThread()) {
        m_lifeToken.deliverOnMain([this] { m_scan.request(); });
        return;
    }
    m_scan.request();
}

void DiskViewController::rescanNow()
{
    // The throttle has to be cleared before the request, or the scan after a command could wait
    // out the rest of the interval.
    m_scan.clearThrottle();
    m_scan.request();
}

// Reached through the callback given to m_scan in the constructor; other code asks with
// getallVolumes or rescanNow, so that throttle and holds apply.
void DiskViewController::startScan()
{
    // The rows shown stay until the scan answers: an unmount or an eject never leaves the table
    // empty meanwhile, and a command on a row that changed is refused by its check.
    m_isCanClick = true;
    m_isScanV = true;
    // The worker block captures a copy of the engine services and not the page, so it touches no
    // page state and may outlast the page.
    m_lifeToken.runInBackground(
        [engine = m_services.engine]() -> std::optional<Listing> {
            CVolumeMgr manager(engine);
            const std::optional<QList<QVariantMap>> volumes = manager.enumDiskVolumesInfo();
            // No answer and an empty list are different results: the first keeps the rows shown,
            // the second clears them.
            if (!volumes)
                return std::nullopt;
            Listing listing;
            // The record shown and the identity used for commands are made from the same reading,
            // so they describe the volume at the same moment.
            for (const QVariantMap& volume : *volumes)
                listing.append({std::make_shared<VolumeObj>(volumeObjFromVolumeInfo(volume)), VolumeIdentity::of(volume)});
            return listing;
        },
        [this](std::optional<Listing> found) { installScan(std::move(found)); });
}

void DiskViewController::installScan(std::optional<Listing> found)
{
    m_isScanV = false;
    const bool answered = found.has_value();
    // A scan without an answer keeps the rows there are (the internal header alone before any).
    if (answered || m_rows.rowCount() == 0) {
        // The two lists are cleared and filled in step, because identityOf uses a record's index
        // in one to read the other.
        m_allVolumeArr.clear();
        m_identities.clear();
        for (const Listed& listed : found.value_or(Listing())) {
            m_allVolumeArr.append(listed.record);
            m_identities.append(listed.identity);
        }
        m_rows.setVolumes(m_allVolumeArr);
        // The old record belongs to the list just replaced. Left in place, it would no longer be
        // found by identityOf.
        m_selectVolume.reset();
        int selected = m_rows.firstVolumeRow();
        // Without a volume to keep, the selection goes to the first volume row. A kept volume's
        // index is its place in scan order and not its row, since the table also has headers and
        // groups the volumes; the row is therefore found by comparing records. If the volume is
        // gone, indexOf gives -1, the loop does not run and the first volume row stands.
        if (m_keepSelected) {
            const qsizetype kept = m_identities.indexOf(*m_keepSelected);
            for (int row = 0; kept >= 0 && row < m_rows.rowCount(); ++row)
                if (m_rows.volumeAt(row) == m_allVolumeArr.at(kept))
                    selected = row;
        }
        // With no volume row at all, m_selectVolume stays null and the row actions return without
        // doing anything.
        if (selected >= 0) {
            m_selectIndex = selected;
            m_selectVolume = m_rows.volumeAt(selected);
            if (m_parTableView)
                m_parTableView->setSelectNum(selected);
        }
        // A scan without an answer leaves the wish in place, so the next one that answers can
        // still select the volume.
        if (answered)
            m_keepSelected.reset();
        reloadTable();
    }
    // Reported for a scan without an answer too, and last, when the new list and selection are
    // already in place.
    m_scan.scanFinished(answered);
}

// Finds the record by pointer, not by content, so a record from an earlier scan is not matched to
// a similar new one. A record that is not in the list gives an empty identity.
VolumeIdentity DiskViewController::identityOf(const std::shared_ptr<VolumeObj>& volume) const
{
    const qsizetype index = m_allVolumeArr.indexOf(volume);
    return index >= 0 ? m_identities.at(index) : VolumeIdentity();
}

bool DiskViewController::shouldSelectRow(int row)
{
    // A header row has no volume: it is refused and the selection stays as it was.
    const std::shared_ptr<VolumeObj> volume = m_rows.volumeAt(row);
    if (!volume)
        return false;
    m_selectIndex = row;
    m_selectVolume = volume;
    if (m_parTableView)
        m_parTableView->setSelectNum(row);
    // The whole table is rebuilt, because the buttons move to the new row and the row heights
    // depend on the selection.
    reloadTable();
    return true;
}

void DiskViewController::loadView(QWidget* view)
{
    view->setObjectName(QStringLiteral("DiskViewController"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(20, 20, 20, 20);
    m_parTableView = new DCustomTableView(view);
    m_parTableView->setObjectName(QStringLiteral("parTableView"));
    layout->addWidget(m_parTableView);
    // A scan may have answered before the view was built; its selection and rows are applied now,
    // as there was no table to show them then.
    m_parTableView->setSelectNum(m_selectIndex);
    reloadTable();
}

// The pointer is good until the next reloadTable, which replaces the cells; ask again rather than
// keep it.
RepairDiskTableCellView* DiskViewController::cellAt(int row) const
{
    if (!m_parTableView || row < 0 || row >= m_parTableView->count())
        return nullptr;
    return qobject_cast<RepairDiskTableCellView*>(m_parTableView->itemWidget(m_parTableView->item(row)));
}

void DiskViewController::reloadTable()
{
    if (!m_parTableView)
        return;
    m_parTableView->clear();
    // A viewport not laid out yet can be very narrow, so the width has a floor: 100 gives 560 - 10
    // = 550, while 700 gives 690.
    const int width = std::max(m_parTableView->viewport()->width(), 560) - 10;
    for (int row = 0; row < m_rows.rowCount(); ++row) {
        auto* item = new QListWidgetItem;
        item->setSizeHint(QSize(width, DiskPageModel::heightOfRow(row, m_selectIndex)));
        m_parTableView->addItem(item);
        auto* cell = new RepairDiskTableCellView;
        // A header cell gets a title and no pressed handler, so clicking it selects nothing.
        if (m_rows.isHeader(row)) {
            auto* header = new QLabel(m_rows.headerTitle(row), cell);
            header->setObjectName(QStringLiteral("Type"));
            header->setTextFormat(Qt::PlainText);
            header->setStyleSheet(QStringLiteral("color: rgb(120, 124, 140);"));
            header->setGeometry(16, 12, 200, 20);
        } else {
            configureVolumeCell(cell, *m_rows.volumeAt(row), row == m_selectIndex);
            // The row's cell is replaced by the selection: select once its press is over.
            cell->pressed = [this, row] { m_lifeToken.deliverOnMain([this, row] { shouldSelectRow(row); }); };
        }
        // The item must already be in the list for this call to find its place; the list then owns
        // the cell.
        m_parTableView->setItemWidget(item, cell);
    }
}

void DiskViewController::configureVolumeCell(RepairDiskTableCellView* cell, const VolumeObj& volume, bool selected)
{
    cell->setIsSelect(selected);

    auto* icon = new QLabel(cell);
    icon->setObjectName(QStringLiteral("icon"));
    // Being ejectable is tested first: an ejectable volume mounted at "/" shows ic_disk_out, not
    // ic_disk_os.
    const QString iconName = volume.bCanEject()                              ? QStringLiteral("ic_disk_out")
                             : volume.volumeMountPoint() == QLatin1String("/") ? QStringLiteral("ic_disk_os")
                                                                               : QStringLiteral("ic_disk_in");
    icon->setProperty("imageName", iconName);
    icon->setPixmap(imageNamed(iconName).scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    icon->setGeometry(16, 6, 32, 32);

    auto addText = [cell](const char* id, const QString& text, const QRect& frame) {
        auto* field = new QLabel(cell);
        field->setObjectName(QLatin1String(id));
        // Volume names can hold any characters, and a label left to detect the format could take
        // some of them for markup.
        field->setTextFormat(Qt::PlainText);
        field->setText(text);
        field->setToolTip(pathToolTip(text));
        field->setGeometry(frame);
        return field;
    };
    QLabel* name = addText("name", diskCellText(volume.volumeName()), QRect(60, 4, 260, 20));
    QFont nameFont = name->font();
    nameFont.setPointSize(13);
    name->setFont(nameFont);
    QLabel* type = addText("type", diskCellText(volume.diskType()), QRect(60, 24, 260, 16));
    type->setStyleSheet(QStringLiteral("color: rgb(140, 144, 160);"));

    // The free part in a larger type; the rest as the field's own.
    const QString sizeText = diskSizeText(volume);
    auto* size = new QLabel(cell);
    size->setObjectName(QStringLiteral("size"));
    size->setAccessibleName(sizeText);
    size->setToolTip(pathToolTip(sizeText));
    size->setGeometry(330, 12, 300, 20);
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The two-size form needs the text to begin with the free size, because it is split at that
    // length: for a free size of "12 GB" the first 5 characters are enlarged and mid(5) follows in
    // the normal size. Any other text is shown whole.
    if (sizeText == QLatin1String("Unknow") || !sizeText.startsWith(volume.volumeFreeSize())) {
        size->setTextFormat(Qt::PlainText);
        size->setText(sizeText);
    } else {
        // Both parts are escaped, since the label now reads its text as markup.
        size->setTextFormat(Qt::RichText);
        size->setText(QStringLiteral("<span style=\"font-size:13pt\">%1</span>%2")
                          .arg(volume.volumeFreeSize().toHtmlEscaped(),
                               sizeText.mid(volume.volumeFreeSize().size()).toHtmlEscaped()));
    }

    // The buttons exist in the selected row alone, and the rest of the method applies to that row.
    if (!selected)
        return;
    const DiskRowButtons buttons = diskRowButtons(volume);
    // Each rebuild sets the flag from the selected volume; mountButtonAction reads it to choose
    // between mounting and unmounting.
    m_isMount = buttons.isMount;
    // The order here is the order on screen. The id becomes the button's object name, and action
    // is the page method its click calls.
    const struct {
        const char* id;
        QString title;
        bool usable;
        void (DiskViewController::*action)();
    } table[] = {
        {"rename", DiskRowButtons::renameTitle, buttons.rename, &DiskViewController::showRenameWindow},
        {"format", DiskRowButtons::formatTitle, buttons.format, &DiskViewController::formatButtonAction},
        {"eject", DiskRowButtons::ejectTitle, buttons.eject, &DiskViewController::ejectButtonAction},
        {"open", DiskRowButtons::openTitle, buttons.open, &DiskViewController::OpenButtonAction},
        {"mount", buttons.mountTitle, buttons.mount, &DiskViewController::mountButtonAction},
        {"firstaid", DiskRowButtons::firstAidTitle, buttons.firstAid, &DiskViewController::aidtButAction},
    };
    // Buttons are 76 wide with a gap of 10, so the six start at 60, 146, 232, 318, 404 and 490.
    int x = 60;
    for (const auto& entry : table) {
        auto* button = new DTextImageButton(QRect(x, 50, 76, 26), cell);
        button->setObjectName(QLatin1String(entry.id));
        // The images come before the title, which reads the normal image's name for its position
        // and colour.
        button->setImageFromFileNormalName(QStringLiteral("btn_format"), QStringLiteral("btn_format_press"),
                                           QStringLiteral("btn_format_hover"), QStringLiteral("btn_format_disable"));
        button->setTextWithName(entry.title, 12);
        button->setButtonEnabled(entry.usable);
        // The table is rebuilt by the action: call it once the click is over.
        QObject::connect(button, &DTextImageButton::clicked, button, [this, action = entry.action] {
            m_lifeToken.deliverOnMain([this, action] { (this->*action)(); });
        });
        x += 86;
    }
}

// The button actions call this before their own checks, so a click counts even when nothing can be
// done.
void DiskViewController::countUse(const char* event)
{
    if (m_services.usage)
        m_services.usage->logFeatureUse(QLatin1String(event));
}

QWidget* DiskViewController::dialogParent() const
{
    // Before the view is built there is no window, and a dialog then opens without a parent.
    return m_parTableView ? m_parTableView->window() : nullptr;
}

void DiskViewController::OpenButtonAction()
{
    countUse("disk_manager_open");
    // An unmounted volume has no mount point, so there is nothing to open.
    if (m_selectVolume && !m_selectVolume->volumeMountPoint().isEmpty() && m_services.workspace)
        m_services.workspace->openFile(m_selectVolume->volumeMountPoint());
}

void DiskViewController::mountButtonAction()
{
    countUse("disk_manager_mount");
    if (!m_selectVolume)
        return;
    const VolumeIdentity volume = identityOf(m_selectVolume);
    // Empty arguments mean there is no command for this volume; the flag is then left alone.
    const QStringList arguments = mountArguments(volume, m_isMount);
    if (arguments.isEmpty())
        return;
    // The direction is copied before the flag is flipped, because the action and the failure title
    // need the old value. The flag is set again from the volume when the rescan rebuilds the
    // table.
    const bool unmount = m_isMount;
    m_isMount = !m_isMount;
    runRowCommand(volume, {{arguments}, unmount},
                  unmount ? QStringLiteral("无法卸载“%1”。") : QStringLiteral("无法装载“%1”。"));
}

void DiskViewController::ejectButtonAction()
{
    countUse("disk_manager_eject");
    if (!m_selectVolume)
        return;
    const VolumeIdentity volume = identityOf(m_selectVolume);
    const QStringList arguments = ejectArguments(volume);
    if (arguments.isEmpty())
        return;
    runRowCommand(volume, {{arguments}}, QStringLiteral("无法弹出“%1”。"));
}

void DiskViewController::runRowCommand(const VolumeIdentity& volume, const VolumeAction& action,
                                       const QString& failedTitle)
{
    // The worker gets copies of the engine, the volume and the action, so a later selection or
    // scan cannot change what the command acts on.
    m_lifeToken.runInBackground(
        [engine = m_services.engine, volume, action] { return runOnVolume(CVolumeMgr(engine), volume, action); },
        [this, volume, failedTitle](VolumeCommandResult result) {
            const std::optional<Told> told = toldOf(result, volume.name, failedTitle);
            // Set before the alert is shown and before the rescan below, whose installScan reads
            // it.
            if (told) {
                // The row stays selected through the rescan, and the alert says what happened.
                m_keepSelected = volume;
                if (m_services.alerts) {
                    AlertRequest request;
                    request.messageText = told->message;
                    request.informativeText = told->reason;
                    request.buttons = {QStringLiteral("好的")};
                    m_services.alerts->runModal(request);
                }
            }
            // The list is read again after a success as well as after a refusal or failure, and
            // only once the alert, if any, has been answered.
            rescanNow();
        });
}

void DiskViewController::showRenameWindow()
{
    countUse("disk_manager_rename");
    if (!m_selectVolume)
        return;
    // The identity is taken now and copied into the callback: the name typed later goes to the
    // volume this dialog was opened for.
    const VolumeIdentity volume = identityOf(m_selectVolume);
    if (m_renameVC)
        m_renameVC->deleteLater();
    auto* dialog = new RenameViewController(m_selectVolume->volumeName(), dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_renameVC = dialog;
    // Scans are held back from here until the dialog's finished signal, which comes for an
    // accepted and a cancelled dialog alike.
    m_scan.hold();
    dialog->makeSureToChangeName = [this, volume](const QString& name) { makeSureToChangeName(volume, name); };
    QObject::connect(dialog, &QDialog::finished, [this] { m_scan.release(); });
    // open() returns at once, so the callbacks run after this method has ended and must hold
    // copies, not references to its locals.
    dialog->open();
}

void DiskViewController::makeSureToChangeName(const VolumeIdentity& volume, const QString& name)
{
    const QStringList arguments = renameArguments(volume, name);
    // With no rename to run, the rows are just drawn again from the list already held; no scan is
    // asked for.
    if (arguments.isEmpty()) {
        reloadTable();
        return;
    }
    // The list is read again from the disk utility afterwards: the row shows the name the volume
    // really has, and the mount point it really has.
    runRowCommand(volume, {{arguments}}, QStringLiteral("无法重命名“%1”。"));
}

void DiskViewController::formatButtonAction()
{
    countUse("disk_manager_format");
    // m_formatAsked turns away further clicks while the question about the types is still out, so
    // that one dialog opens and not several.
    if (!m_selectVolume || m_formatAsked)
        return;
    // The dialog offers the types this machine can make: the disk utility is asked first.
    const VolumeIdentity volume = identityOf(m_selectVolume);
    m_formatAsked = true;
    m_scan.hold();
    m_lifeToken.runInBackground(
        [engine = m_services.engine] { return CVolumeMgr(engine).listFilesystems(); },
        [this, volume](std::optional<QStringList> personalities) {
            m_formatAsked = false;
            // The dialog takes its own hold before the one taken for the question is released. The
            // two overlap, so no scan can replace the list between the question and the dialog.
            openFormatDialog(volume, personalities);
            m_scan.release();
        });
}

void DiskViewController::openFormatDialog(const VolumeIdentity& volume, const std::optional<QStringList>& personalities)
{
    if (m_makeSureFormatVC)
        m_makeSureFormatVC->deleteLater();
    auto* dialog = new MakeSureFormatViewController(dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_makeSureFormatVC = dialog;
    // The dialog opens even when the disk utility did not answer: the list is then derived from an
    // empty optional, and the dialog is told that the formats are unknown.
    dialog->setFormatTypes(makeableFormatTypes(personalities));
    if (!personalities)
        dialog->setFormatsUnknown();
    dialog->setName(volume.name, volume.type);
    m_scan.hold();
    dialog->makeSureToFormat = [this, volume](const QString& name, const QString& type) {
        makeSureToFormat(volume, name, type);
    };
    QObject::connect(dialog, &QDialog::finished, [this] { m_scan.release(); });
    dialog->open();
}

void DiskViewController::makeSureToFormat(const VolumeIdentity& volume, const QString& name, const QString& shownType)
{
    // The commands are worked out once, here, and copied to the worker: the rename is placed
    // before the erase, and the detached mark goes along to choose the final message.
    const EraseCommands commands = eraseCommands(volume, name, shownType);
    m_lifeToken.runInBackground(
        [engine = m_services.engine, volume, commands] {
            return runOnVolume(CVolumeMgr(engine), volume, {{commands.rename, commands.erase}, true, commands.detached});
        },
        [this, volume, detached = commands.detached](VolumeCommandResult result) {
            // The format dialog may have been closed meanwhile; the QPointer is then null.
            if (m_makeSureFormatVC)
                m_makeSureFormatVC->closeWindow();
            QString message;
            // The tests run from most to least specific: a refusal or failure with its reason on a
            // second line, then a command that did not run, then a detached erase, which can only
            // be reported as started, and last a finished one.
            if (const std::optional<Told> told = toldOf(result, volume.name, QStringLiteral("格式化“%1”没有成功。")))
                message = told->reason.isEmpty() ? told->message : told->message + QLatin1Char('\n') + told->reason;
            else if (!result.ran)
                message = QStringLiteral("“%1”没有格式化。").arg(volume.name);
            else if (detached)
                message = QStringLiteral("已开始重新格式化“%1”。").arg(volume.name);
            else
                message = QStringLiteral("格式化“%1”已完成。").arg(volume.name);
            // The end window follows after a pause of one second, and not at all if the page goes
            // away during it.
            m_services.scheduleAfter(kActionPauseMs, m_lifeToken.ifAlive([this, message] { showFormatEndWindow(message); }));
        });
}

void DiskViewController::showFormatEndWindow(const QString& message)
{
    // Clears the throttle for the scan this dialog asks for through getallVolumes, so the
    // formatted volume need not wait out the interval. No scan is requested here.
    m_scan.clearThrottle();
    if (m_formatEndVC)
        m_formatEndVC->deleteLater();
    auto* dialog = new FormatEndViewController(message, dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_formatEndVC = dialog;
    dialog->getallVolumes = [this] { getallVolumes(); };
    dialog->open();
}

void DiskViewController::aidtButAction()
{
    countUse("disk_manager_firstad");
    if (!m_selectVolume)
        return;
    const VolumeIdentity volume = identityOf(m_selectVolume);
    if (m_fristAidVC)
        m_fristAidVC->deleteLater();
    auto* dialog = new FristAidViewController(dialogParent());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_fristAidVC = dialog;
    dialog->changeAidDiskName(m_selectVolume->volumeName());
    m_scan.hold();
    // Checking and repairing take the same path; the flag only changes the arguments built for the
    // disk utility.
    dialog->checkDiskAction = [this, volume] { startFirstAid(volume, false); };
    dialog->repairDiskAction = [this, volume] { startFirstAid(volume, true); };
    QObject::connect(dialog, &QDialog::finished, [this] { m_scan.release(); });
    dialog->open();
}

void DiskViewController::startFirstAid(const VolumeIdentity& volume, bool repair)
{
    auto* window = new ShowAidViewControllrt(dialogParent());
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_showAidVC = window;
    window->closeShowAidWindow = [this] { getallVolumes(); };
    window->open();
    // The window deletes itself on close, possibly in the middle of a run, so the later blocks
    // hold this guarded pointer and test it before use.
    QPointer<ShowAidViewControllrt> shown(window);

    // Each chunk of the output is a row of this run's window as it comes; the run itself (the
    // volume's check, then the disk utility) starts a second after the window is up, on a worker.
    auto run = std::make_shared<FirstAidRun>(FirstAidRun::Sink{[shown](const QString& row, int notices) {
        // Output for a closed window is dropped, but the run goes on: the stop flag handed to it
        // is set by the page's destructor, not by the window.
        if (shown) {
            shown->changeShowOutPut(row);
            shown->setProgressValue(float(notices));
        }
    }});
    // The arguments are fixed now, before the pause, for the volume the dialog was opened on.
    const VolumeAction action{{firstAidArguments(volume, repair)}};
    m_services.scheduleAfter(kActionPauseMs, m_lifeToken.ifAlive([this, volume, action, run, shown] {
        // The worker must not use the page's m_lifeToken, which may be destroyed during the run.
        // It takes this watch instead to carry each chunk to the main thread.
        const LifeWatch watch = m_lifeToken.watch();
        m_lifeToken.runInBackground(
            [engine = m_services.engine, volume, action, run, watch, stop = m_stopRuns] {
                // The output gets a raw pointer to the stop flag; the block's own shared copy
                // keeps the flag alive until runOnVolume returns.
                const VolumeCommandOutput output{
                    [watch, run](const QByteArray& chunk) { watch.deliverOnMain([run, chunk] { run->chunk(chunk); }); },
                    stop.get()};
                return runOnVolume(CVolumeMgr(engine), volume, action, output);
            },
            [volume, run, shown](VolumeCommandResult result) {
                if (!shown)
                    return;
                // The title still has its placeholder: toldOf fills in the name for a failure, and
                // the branch for a command that did not run fills it in itself.
                const QString failed = QStringLiteral("“%1”的急救没有成功。");
                if (const std::optional<Told> told = toldOf(result, volume.name, failed)) {
                    // The disk utility's own lines are rows already; a reason that is not among
                    // them (said on its error stream, or never said) is shown too.
                    if (!told->reason.isEmpty() && !run->hasShown(told->reason))
                        shown->changeShowOutPut(told->reason);
                    shown->showFailure(told->message);
                }
                else if (!result.ran)
                    shown->showFailure(failed.arg(volume.name));
                else
                    shown->setProgressValue(101);
            });
    }));
}
