/*
 * Sets up a multi-selection file dialog and shows it as a window-modal sheet. The caller gets
 * control back at once, and the answer arrives later through a callback when the dialog finishes.
 */
#include "Public/LoginItemOpenPanel.h"

#include <QAbstractItemView>

LoginItemOpenPanel::LoginItemOpenPanel(QWidget* parent, const QString& startFolder)
    : QFileDialog(parent, QString(), startFolder)
{
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setLabelText(QFileDialog::Accept, QStringLiteral("添加"));
    resize(300, 500);
    // The views can be found as child widgets only in Qt's own dialog, so the native one must be
    // switched off first.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>())
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

LoginItemOpenPanel* LoginItemOpenPanel::beginSheet(QWidget* parent, Done done, const QString& startFolder)
{
    auto* panel = new LoginItemOpenPanel(parent ? parent->window() : nullptr, startFolder);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setWindowModality(Qt::WindowModal);
    // The panel is hidden before the callback runs, yet still exists, so its selection can be
    // read.
    QObject::connect(panel, &QDialog::finished, panel, [panel, done = std::move(done)](int result) {
        panel->hide();
        if (done)
            done(result == QDialog::Accepted ? std::optional<QList<QUrl>>(panel->selectedUrls()) : std::nullopt);
    });
    panel->open();
    return panel;
}

// Files and folders alike: what is selected is chosen, where the dialog would open a folder.
void LoginItemOpenPanel::accept() { QDialog::accept(); }
