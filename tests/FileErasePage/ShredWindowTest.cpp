// The shred window and its erase-method menu: the views and their buttons, the stored method, the
// stop, and when the menu closes.
#include "Platform/UserDefaults.h"
#include "Public/CProgressView.h"
#include "Public/NfAttachedWindow.h"
#include "Public/TextImageButton.h"
#include "RightView/FileErase/FormatLTypeVCDelegate.h"
#include "RightView/FileErase/FormatLTypeViewController.h"
#include "RightView/FileErase/ShredProgressWindowController.h"
#include "RightView/FileErase/ShredProgressWindowControllerDelegate.h"
#include "RightView/FileErase/Tool/RemoveFileAndFolder.h"
#include "support/TempHome.h"
#include "support/UiEvents.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct RecordingPage : ShredProgressWindowControllerDelegate {
    void doDeleteButtonClick() override { calls.push_back("doDeleteButtonClick"); }
    void cancelShred() override { calls.push_back("cancelShred"); }
    void viewLog() override { calls.push_back("viewLog"); }
    std::vector<std::string> calls;
};

class ShredWindowTest : public ::testing::Test
{
protected:
    ShredWindowTest() : defaults(home.file(QStringLiteral("Library/Preferences/com.velmora.Pomvex.plist"))) {}

    // A window as the page makes it, shown, with its queued view switch done.
    std::unique_ptr<ShredProgressWindowController> newWindow()
    {
        auto window = std::make_unique<ShredProgressWindowController>(defaults);
        window->setDelegate(&page);
        window->setMenuCloseDelayMs(150);
        window->show();
        spinFor(10);
        return window;
    }

    TempHome home;
    UserDefaults defaults;
    RecordingPage page;
};

} // namespace

TEST_F(ShredWindowTest, ConfirmationShowsTheStoredMethodAndItsButtons)
{
    auto first = newWindow();
    EXPECT_EQ(first->shownView(), first->makeSureView());
    EXPECT_EQ(first->titleLabel()->text(), QStringLiteral("Velmora"));
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_EQ(first->wipeType()->text(), QStringLiteral("1"));
    EXPECT_EQ(first->formatTypeText()->text(), QStringLiteral("HMG Infosec Standard 5 (1次)"));
    EXPECT_EQ(first->cancelButton()->textField()->text(), QStringLiteral("取消"));
    EXPECT_EQ(first->yesButton()->textField()->text(), QStringLiteral("继续"));
    EXPECT_EQ(first->stopButton()->textField()->text(), QStringLiteral("停止"));
    EXPECT_EQ(first->successOkButton()->textField()->text(), QStringLiteral("好的"));
    EXPECT_EQ(first->FailOkButton()->textField()->text(), QStringLiteral("好的"));
    EXPECT_EQ(first->progressView()->geometry().width(), 392);

    defaults.setObject(QStringLiteral("WipeTimesTag"), 7);
    EXPECT_EQ(newWindow()->formatTypeText()->text(), QStringLiteral("Peter Gutmann's algorithm 35 (35次)"));
    defaults.setObject(QStringLiteral("WipeTimesTag"), 12);
    EXPECT_EQ(newWindow()->formatTypeText()->text(), QStringLiteral("HMG Infosec Standard 5 (1次)"));
}

TEST_F(ShredWindowTest, CancelClosesWithoutErasingAndContinueStartsTheRun)
{
    auto window = newWindow();
    click(window->cancelButton());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(page.calls.empty());

    window = newWindow();
    click(window->yesButton());
    spinFor(10);
    EXPECT_EQ(window->shownView(), window->progressBlowView());
    EXPECT_EQ(page.calls, std::vector<std::string>{"doDeleteButtonClick"});
    EXPECT_TRUE(window->isVisible());

    window->changeProgressValue(66, QStringLiteral("/Users/demo/b.txt"));
    EXPECT_EQ(window->pathLabel()->text(), QStringLiteral("/Users/demo/b.txt"));
    EXPECT_FLOAT_EQ(window->progressView()->fValue(), 392 * 0.66f);
}

TEST_F(ShredWindowTest, StopDisablesItselfAndTellsThePageWhileTheProgressViewStays)
{
    auto window = newWindow();
    click(window->yesButton());
    spinFor(10);
    click(window->stopButton());
    EXPECT_FALSE(window->stopButton()->isEnabled());
    EXPECT_TRUE(window->cancelNodeLabel()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->pathLabel()->isVisibleTo(window.get()));
    EXPECT_FALSE(window->shredNodeLabel()->isVisibleTo(window.get()));
    EXPECT_EQ(window->shownView(), window->progressBlowView());
    EXPECT_EQ(page.calls, (std::vector<std::string>{"doDeleteButtonClick", "cancelShred"}));

    window->failedNodeLable()->setText(QStringLiteral("用户取消了操作。"));
    window->showFailView();
    spinFor(10);
    EXPECT_EQ(window->shownView(), window->failBlowView());
    click(window->FailOkButton());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(ShredWindowTest, EndViewsCloseWithOkAndTheLogButtonTellsThePage)
{
    auto window = newWindow();
    window->showSeccView();
    spinFor(10);
    EXPECT_EQ(window->shownView(), window->successBlowView());
    click(window->successOkButton());
    EXPECT_FALSE(window->isVisible());

    window = newWindow();
    window->showFailView();
    spinFor(10);
    click(window->logButton());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(page.calls, std::vector<std::string>{"viewLog"});
}

TEST_F(ShredWindowTest, ChoosingAMethodStoresBothKeysShowsItsLabelAndClosesTheMenu)
{
    auto window = newWindow();
    window->openMenuAction();
    ASSERT_NE(window->formatTypeVC(), nullptr);
    ASSERT_NE(window->sortAttachedWindow(), nullptr);
    const auto rows = window->formatTypeVC()->rows();
    ASSERT_EQ(rows.size(), 8);
    for (int tag = 0; tag < 8; ++tag)
        EXPECT_EQ(rows.at(tag)->objectName(), QString::number(tag));

    click(rows.at(4));
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("WipeTimes")).toInt(), 3);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("WipeTimesTag")).toInt(), 4);
    // The engine of the next run makes that many passes.
    RemoveFileAndFolder::Services engineServices;
    engineServices.defaults = &defaults;
    EXPECT_EQ(RemoveFileAndFolder(engineServices).getWipeTimes(), 3);
    EXPECT_EQ(window->formatTypeText()->text(), QStringLiteral("DoD 5220.22-M (3次)"));
    EXPECT_FALSE(window->isPopSortWin());
    EXPECT_EQ(window->sortAttachedWindow(), nullptr);
    spinFor(10);

    // A row whose identifier is no number stores tag 0.
    window->openMenuAction();
    SortSelectBgView* row = window->formatTypeVC()->rows().at(6);
    row->setObjectName(QStringLiteral("six"));
    click(row);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("WipeTimes")).toInt(), 1);
    EXPECT_EQ(defaults.objectForKey(QStringLiteral("WipeTimesTag")).toInt(), 0);
    EXPECT_EQ(window->formatTypeText()->text(), QStringLiteral("HMG Infosec Standard 5 (1次)"));
}

TEST_F(ShredWindowTest, TheMenuClosesAfterTheDelayUnlessThePointerEntersIt)
{
    auto window = newWindow();
    window->openMenuAction();
    const QPointer<NfAttachedWindow> firstMenu = window->sortAttachedWindow();
    window->openMenuAction(); // open and not entered: nothing happens
    EXPECT_EQ(window->sortAttachedWindow(), firstMenu.data());
    spinFor(300);
    EXPECT_EQ(window->sortAttachedWindow(), nullptr);
    EXPECT_FALSE(window->isPopSortWin());

    // Entered: it stays past the delay, and leaving closes it.
    window->openMenuAction();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(window->formatTypeVC()->view(), &enter);
    EXPECT_FALSE(window->isPopSortWin());
    spinFor(300);
    ASSERT_NE(window->sortAttachedWindow(), nullptr);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window->formatTypeVC()->view(), &leave);
    EXPECT_EQ(window->sortAttachedWindow(), nullptr);
}

TEST_F(ShredWindowTest, AnEarlierMenusTimerNeverClosesALaterMenu)
{
    auto window = newWindow();
    window->setMenuCloseDelayMs(400);
    window->openMenuAction();
    window->mouseEixtView(false);
    window->mouseEixtView(true); // entered and left: closed
    ASSERT_EQ(window->sortAttachedWindow(), nullptr);
    spinFor(200);
    window->openMenuAction(); // its own timer runs out 400 ms from now
    spinFor(300);             // the first menu's timer has run out meanwhile
    EXPECT_NE(window->sortAttachedWindow(), nullptr);
    EXPECT_TRUE(window->isPopSortWin());
    spinFor(300);
    EXPECT_EQ(window->sortAttachedWindow(), nullptr);
}
