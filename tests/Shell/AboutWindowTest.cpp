/*
 * Checks the about window's fixed texts, then clicks its button during a modal run to see that the
 * page goes to the workspace while the window stays open.
 */
#include "About/KwPreferenceWindowController.h"
#include "Shell/ShellFixture.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
using AboutWindowTest = ShellTest;
}

TEST_F(AboutWindowTest, ShowsTheProductAndItsButtonOpensThePageWithoutClosing)
{
    KwPreferenceWindowController about(workspace, defaults);
    about.window();
    EXPECT_EQ(about.nameLabel()->text(), QStringLiteral("Velmora"));
    EXPECT_EQ(about.versionLabel()->text(), QStringLiteral("版本 1.0.0"));
    EXPECT_EQ(about.descriptionLabel()->text(), QStringLiteral("让您的 Mac 保持清爽与高效。"));
    EXPECT_EQ(about.copyrightLabel()->text(), QStringLiteral("Copyright © Velmora. 保留所有权利。"));
    EXPECT_EQ(about.aboutButton()->text(), QStringLiteral("访问官网"));

    bool openAfterClick = false;
    // Queued beforehand because runModal blocks until the window closes; the zero timer fires
    // inside its event loop.
    QTimer::singleShot(0, [&] {
        about.aboutButton()->click();
        // Noted before close(), after which the window would be hidden anyway.
        openAfterClick = about.window()->isVisible();
        about.window()->close(); // the window's own close button ends the modal run
    });
    about.runModal();
    EXPECT_TRUE(openAfterClick);
    EXPECT_FALSE(about.window()->isVisible());
    EXPECT_EQ(workspace.opened(), QList<QUrl>{QUrl(QStringLiteral("https://www.velmora.com/about"))});
}
