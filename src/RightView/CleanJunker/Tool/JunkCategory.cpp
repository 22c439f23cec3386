#include "RightView/CleanJunker/Tool/JunkCategory.h"

namespace {

// Each finished category moves the bar on by this many per cent: a share of the bar for each
// category, in tenths of a per cent rounded up, so the last one takes the bar to its end (16.7 for
// six categories: 100.2 after the last).
constexpr int kProgressStepTenths = (1000 + JunkCategory::Count - 1) / JunkCategory::Count;
constexpr double kProgressStep = kProgressStepTenths / 10.0;

} // namespace

const std::array<JunkCategory, JunkCategory::Count>& JunkCategory::all()
{
    using R = Roots;
    using F = FirstCheck;
    // A function-local static is made once, thread-safely (the scan reads it on its worker).
    static const std::array<JunkCategory, Count> table{{
        {SystemJunk, QStringLiteral("系统垃圾"), QStringLiteral("删除所有系统垃圾文件、无用的临时文件/缓存/日志等。"),
         QStringLiteral("icon_system@2x.png"), R::FolderTable, 1, F::Whole},
        {ApplicationJunk, QStringLiteral("应用程序垃圾"),
         QStringLiteral("按应用整理缓存、浏览器缓存和日志，保留备份与个人数据。"), QStringLiteral("icon_app@2x.png"),
         R::ApplicationTargets, std::nullopt, F::AsItsLeaves},
        {MailAttachments, QStringLiteral("电子邮件附件"), QStringLiteral("删除无用的电子邮件附件。"),
         QStringLiteral("icon_email@2x.png"), R::FolderTable, 1, F::Whole},
        {Trash, QStringLiteral("废纸篓"), QStringLiteral("清空废纸篓。"), QStringLiteral("icon_trash@2x.png"),
         R::TrashFolders, 0, F::Unchecked},
        {DeveloperJunk, QStringLiteral("Xcode垃圾文件"), QStringLiteral("删除Xcode的垃圾文件。"),
         QStringLiteral("ic_xcode@2x.png"), R::FolderTable, 0, F::Unchecked},
        {ChatJunk, QStringLiteral("社交工具垃圾"), QStringLiteral("删除QQ、微信、钉钉等社交工具的缓存文件。"),
         QStringLiteral("ic_media@2x.png"), R::ChatTable, std::nullopt, F::HalfChecked},
    }};
    return table;
}

const JunkCategory& JunkCategory::at(int id)
{
    Q_ASSERT(id >= 0 && id < Count);
    return all()[size_t(id)];
}

double JunkCategory::progressAfter(int id) { return (id + 1) * kProgressStep; }
