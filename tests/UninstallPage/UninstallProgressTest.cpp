// The progress window of an uninstall, alone and driven by the related-files window with the real
// delete executor over a fixture home.
#include "RightView/Uninstall/UninstallDeletion.h"

#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "RightView/Uninstall/YbRelatedFilesWindowController.h"
#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/UiEvents.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class CountingEnd : public UninstallProgressDelegate
{
public:
    void uninstallEnd() override { ++ends; }
    int ends = 0;
};

} // namespace

TEST(UninstallProgressWindow, NinetyNineKeepsTheBarAHundredShowsTheEndViewAndOkEndsOnce)
{
    UninstallProgressWindowController window;
    CountingEnd end;
    window.setDelegate(&end);
    window.show();
    EXPECT_TRUE(window.progressView()->isVisible());
    EXPECT_FALSE(window.endView()->isVisible());

    window.changeProgressValue(99, QStringLiteral("/Users/demo/Library/Caches/id.foo"));
    EXPECT_TRUE(window.progressView()->isVisible());
    EXPECT_FALSE(window.endView()->isVisible());
    EXPECT_EQ(shownText(window.pathLabel()), QStringLiteral("/Users/demo/Library/Caches/id.foo"));

    window.changeLabel(QStringLiteral("done"));
    window.changeProgressValue(100, QStringLiteral("/x"));
    EXPECT_FALSE(window.progressView()->isVisible());
    EXPECT_TRUE(window.endView()->isVisible());
    EXPECT_EQ(shownText(window.messageLabel()), QStringLiteral("done"));
    EXPECT_EQ(window.okButton()->text(), QStringLiteral("好的"));

    click(window.okButton());
    window.close(); // the close box after OK ends nothing more
    EXPECT_EQ(end.ends, 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(UninstallProgressWindow, TheCloseBoxEndsTheFlowLikeOk)
{
    UninstallProgressWindowController window;
    CountingEnd end;
    window.setDelegate(&end);
    window.show();
    window.close();
    EXPECT_EQ(end.ends, 1);
}

TEST(UninstallProgressWindow, AOneItemUninstallGoesFromNothingToTheEndViewWithTheFreedSpace)
{
    FakeAlertPresenter alerts;
    DeleterHarness harness;
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    const QString file = harness.home.writeFile("Library/Caches/id.foo", QByteArray(2048, 'x'));
    const YbAppItemPtr item = RelatedAppFilesScanner::aConstructItem(file, 0);

    auto deletion = std::make_shared<UninstallDeletion>(
        std::make_shared<YvbDeleteExecutor>(YvbDeleteExecutorServices{deleter.get(), &harness.files}));
    QStringList seen; // what the window showed when it first appeared, then at the end
    deletion->runWindow = [&](UninstallProgressWindowController& window) {
        window.show();
        seen.append(window.endView()->isVisible() ? QStringLiteral("end") : QStringLiteral("bar"));
        spinUntil([&] { return window.endView()->isVisible(); });
        seen.append(shownText(window.messageLabel()));
        click(window.okButton());
    };
    YbRelatedFilesWindowController related({YbAppItemList{item}}, deletion);
    related.doRemove();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("bar"),
                                 QStringLiteral("Velmora已成功删除所选应用程序和所有相关文件。释放2.00 KB磁盘空间。")}));
    EXPECT_EQ(related.progress().deleteCount(), 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(deletion->progressWindow(), nullptr);
}
