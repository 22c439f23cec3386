// The progress window of an uninstall, alone and driven by the related-files window with the real
// delete executor over a fixture home.
#include "RightView/Uninstall/UninstallDeletion.h"

#include "Platform/FileOperations.h"
#include "RightView/Uninstall/Tool/RelatedAppFilesScanner.h"
#include "RightView/Uninstall/Tool/UninstallDeleteProgress.h"
#include "RightView/Uninstall/YbRelatedFilesWindowController.h"
#include "support/DeleterHarness.h"
#include "support/FakeAlertPresenter.h"
#include "support/SystemBackends.h"
#include "support/UiEvents.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The count, unlike a flag, shows a second end: OK followed by the close box must leave ends at 1,
// not 2.
class CountingEnd : public UninstallProgressDelegate
{
public:
    void uninstallEnd() override { ++ends; }
    int ends = 0;
};

// The lines a label's text falls into at width, laid out as the label lays out its kind of text.
QStringList wrappedLines(const QLabel* label, int width)
{
    // The label's font and a zero margin make the document wrap in the same space as the text. The
    // default margin would take room from both sides, and each width tried would really test a
    // narrower one.
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    // Only an explicit plain-text label is taken literally. Any other format goes through the HTML
    // parser, where markup and entities affect what is measured.
    if (label->textFormat() == Qt::PlainText)
        document.setPlainText(label->text());
    else
        document.setHtml(label->text());
    document.setTextWidth(width);
    document.size(); // lays it out
    QStringList lines;
    // Line offsets count from the start of their own block, so each line is cut from its block's
    // text. Several paragraphs simply follow one another in the result.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            lines.append(block.text().mid(layout->lineAt(i).textStart(), layout->lineAt(i).textLength()));
    }
    return lines;
}

} // namespace

TEST(UninstallProgressWindow, NinetyNineKeepsTheBarAHundredShowsTheEndViewAndOkEndsOnce)
{
    UninstallProgressWindowController window;
    CountingEnd end;
    window.setDelegate(&end);
    window.show();
    EXPECT_TRUE(window.progressView()->isVisible());
    EXPECT_FALSE(window.endView()->isVisible());

    // 99 is the last whole value before the switch, so the bar must stay and the path must still
    // be shown.
    window.changeProgressValue(99, QStringLiteral("/Users/demo/Library/Caches/id.foo"));
    EXPECT_TRUE(window.progressView()->isVisible());
    EXPECT_FALSE(window.endView()->isVisible());
    EXPECT_EQ(shownText(window.pathLabel()), QStringLiteral("/Users/demo/Library/Caches/id.foo"));

    // The message is set while the bar is still up, and the end view must show it once the value
    // reaches 100.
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

TEST(UninstallProgressWindow, TheEndMessageNeverPartsASizeFromItsUnit)
{
    UninstallProgressWindowController window;
    window.show();
    const QString message = UninstallDeleteProgress::failureMessage(QStringLiteral("2.03 MB"), 1);
    window.changeLabel(message);
    window.changeProgressValue(100, QStringLiteral("/x"));
    EXPECT_EQ(shownText(window.messageLabel()), message);
    // At whatever width the message wraps (with room for "2.03 MB"), the size stays on one line.
    int wrapped = 0;
    // Each bad width is kept with its lines, so a failure lists all of them instead of stopping at
    // the first.
    QStringList parted;
    for (int width = 80; width <= 420; ++width) {
        const QStringList lines = wrappedLines(window.messageLabel(), width);
        // The comparison adds 1 for each width that gives more than one line.
        wrapped += lines.size() > 1;
        for (const QString& line : lines) {
            // A break inside the size would leave "2.03" at the end of one line and "MB" at the
            // start of the next, so a line starting with the unit gives the break away.
            if (line.startsWith(QLatin1String("MB")))
                parted.append(QString::number(width) + QStringLiteral(": ") + lines.join(QStringLiteral(" / ")));
        }
    }
    // If the message fitted on one line at all 341 widths, the loop would prove nothing.
    EXPECT_GT(wrapped, 0);
    EXPECT_TRUE(parted.isEmpty()) << qPrintable(parted.join(QLatin1Char('\n')));
}

TEST(UninstallProgressWindow, TheCloseBoxEndsTheFlowLikeOk)
{
    UninstallProgressWindowController window;
    CountingEnd end;
    window.setDelegate(&end);
    window.show();
    // The value never reached 100 and OK was never clicked, yet the delegate must still hear of
    // the end exactly once.
    window.close();
    EXPECT_EQ(end.ends, 1);
}

TEST(UninstallProgressWindow, AOneItemUninstallGoesFromNothingToTheEndViewWithTheFreedSpace)
{
    FakeAlertPresenter alerts;
    DeleterHarness harness;
    std::unique_ptr<GetAuthorization> deleter = harness.makeDeleter();
    // These 2048 bytes are the "2.00 KB" that the end message must report.
    const QString file = harness.home.writeFile("Library/Caches/id.foo", QByteArray(2048, 'x'));
    const YbAppItemPtr item = RelatedAppFilesScanner::aConstructItem(systemFiles(), file, 0);

    // The executor is given plain pointers to the deleter and the harness files. Both are declared
    // before deletion, so they are destroyed after it.
    auto deletion = std::make_shared<UninstallDeletion>(
        std::make_shared<YvbDeleteExecutor>(YvbDeleteExecutorServices{deleter.get(), &harness.files}));
    QStringList seen; // what the window showed when it first appeared, then at the end
    // The test supplies the window's run step, since nobody is there to click OK. It fills seen by
    // reference, and seen is checked right after doRemove returns, so the step has to finish
    // within that call.
    deletion->runWindow = [&](UninstallProgressWindowController& window) {
        window.show();
        // With a single item the window could jump straight to its end view; "bar" proves that it
        // first appears with the progress view.
        seen.append(window.endView()->isVisible() ? QStringLiteral("end") : QStringLiteral("bar"));
        spinUntil([&] { return window.endView()->isVisible(); });
        seen.append(shownText(window.messageLabel()));
        click(window.okButton());
    };
    YbRelatedFilesWindowController related({YbAppItemList{item}}, deletion, nullptr);
    related.doRemove();

    EXPECT_EQ(seen, (QStringList{QStringLiteral("bar"),
                                 QStringLiteral("Velmora已成功删除所选应用程序和所有相关文件。释放2.00 KB磁盘空间。")}));
    EXPECT_EQ(related.progress().deleteCount(), 1);
    EXPECT_FALSE(QFile::exists(file));
    // Once the flow has ended, the deletion must no longer offer a progress window.
    EXPECT_EQ(deletion->progressWindow(), nullptr);
}
