#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

// The add button's open panel: files and folders, several at once, the prompt "添加", starting in
// "/Applications" (or the folder given: the shredder's starts in "/"), shown as a sheet
// (window-modal) over a window. Qt's own dialog is used, which
// can choose both files and folders: "添加" takes whatever is selected, and a double click still
// opens a folder.
class LoginItemOpenPanel : public QFileDialog
{
    Q_OBJECT
public:
    // What the panel answers when it ends: the chosen items after "添加", nothing after a cancel.
    using Done = std::function<void(std::optional<QList<QUrl>> chosen)>;

    explicit LoginItemOpenPanel(QWidget* parent = nullptr,
                                const QString& startFolder = QStringLiteral("/Applications"));

    // Shows a new panel over parent's window and returns at once; done runs once the panel ended,
    // which then goes.
    static LoginItemOpenPanel* beginSheet(QWidget* parent, Done done,
                                          const QString& startFolder = QStringLiteral("/Applications"));

    void accept() override;
};
