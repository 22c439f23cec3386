/*
 * Checks the scan of chat applications, which files the data of each application below a node of
 * its own and returns the bytes found. A test lays out folders in a temporary home, scans once
 * into the fixture's root node, and follows the titles down from application to kind to folder to
 * file. Much of the setup is data that must be ignored, so the exact lists of titles matter as
 * much as the entries that are found. The last test needs no files and calls the selection update
 * directly on a tree built by hand.
 */
#include "RightView/CleanJunker/Tool/FastCleanScanFile.h"

#include "Public/CommUti.h"

#include "support/JunkServices.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

// These prefixes are relative to the home and end in a slash, so tests append the rest of a path
// directly.
const QString weChatContainer = QStringLiteral("Library/Containers/com.tencent.xinWeChat/Data/Library/");
const QString weChatSupport = QStringLiteral("Library/Application Support/com.tencent.xinWeChat/");
const QString qqSupport = QStringLiteral("Library/Containers/com.tencent.qq/Data/Library/Application Support/QQ/");

const KwTreeNode* childTitled(const KwTreeNode& node, const QString& title)
{
    for (const auto& child : node.detailChildren()) {
        if (child->title() == title)
            return child.get();
    }
    return nullptr;
}

QStringList titles(const KwTreeNode& node)
{
    QStringList list;
    for (const auto& child : node.detailChildren())
        list.append(child->title());
    return list;
}

class ChatJunkTest : public ::testing::Test
{
protected:
    quint64 scan()
    {
        return scanner.scanSocialTools(&category);
    }

    // Built first and destroyed last, so the services and the scanner do not outlive the folder
    // they work on.
    TempHome home;
    JunkServices services;
    FastCleanScanFile scanner{services.scanner()};
    KwTreeNode category;
};

TEST_F(ChatJunkTest, ApplicationsWithoutDataHaveNoNodeAndEmptyFoldersAreZeroByteLeaves)
{
    // The folder exists but holds nothing, which differs from an application without any folder:
    // this one gets a node, the others get none.
    home.makeDir("Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Caches");
    home.writeFile("Library/Caches/com.telegram.desktop/data", QByteArray(2048, 'x'));

    const quint64 total = scan();

    // The full list is compared, so a node for any other chat application would make this fail.
    EXPECT_EQ(titles(category), QStringList({"Telegram", "Slack"}));
    const KwTreeNode* slack = childTitled(category, "Slack");
    ASSERT_NE(slack, nullptr);
    ASSERT_EQ(slack->detailChildren().size(), 1u);
    const KwTreeNode& cache = *slack->detailChildren().front();
    EXPECT_EQ(cache.path(), home.file("Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Caches"));
    // A leaf of zero bytes is unselected, and the application node above it follows, as there is
    // nothing to gain from cleaning it.
    EXPECT_EQ(cache.nodeSize(), 0);
    EXPECT_EQ(cache.selectState(), 0);
    EXPECT_EQ(slack->selectState(), 0);
    const KwTreeNode* telegram = childTitled(category, "Telegram");
    ASSERT_NE(telegram, nullptr);
    EXPECT_EQ(telegram->nodeSize(), 2048);
    EXPECT_EQ(telegram->size(), "2.00 KB");
    EXPECT_EQ(total, 2048u);
}

TEST_F(ChatJunkTest, WeChatFilesReceivedMediaOfEachChatFolder)
{
    // One chat folder below "Message": its "Image" folder is filed, a folder of another name is not.
    home.writeFile(weChatSupport + "2.0b4/Message/chat1/Image/photo.jpg", QByteArray(3000, 'p'));
    // This file lies right beside the filed folder. Its 100 bytes must appear neither in the
    // titles nor in the total.
    home.writeFile(weChatSupport + "2.0b4/Message/chat1/Thumbs/t.jpg", QByteArray(100, 't'));
    home.writeFile(weChatContainer + "Caches/c.db", QByteArray(1024, 'c'));

    const quint64 total = scan();

    const KwTreeNode* weChat = childTitled(category, "微信");
    ASSERT_NE(weChat, nullptr);
    EXPECT_EQ(titles(*weChat), QStringList({"Caches", "Photo files received via wechat"}));
    const KwTreeNode* photos = childTitled(*weChat, "Photo files received via wechat");
    ASSERT_EQ(titles(*photos), QStringList({"Image"}));
    const KwTreeNode& image = *photos->detailChildren().front();
    EXPECT_EQ(image.path(), home.file(weChatSupport + "2.0b4/Message/chat1/Image"));
    ASSERT_EQ(titles(image), QStringList({"photo.jpg"}));
    EXPECT_EQ(image.detailChildren().front()->selectState(), 1);
    // Media sizes are summed from the shown texts: "2.93 KB" reads back as 3000 bytes, rounded.
    EXPECT_EQ(quint64(image.nodeSize()), CommUti::volSpaceFromString(QStringLiteral("2.93 KB")));
    // 3000 / 1024 is 2.9297, which is shown as "2.93 KB"; read back, 2.93 * 1024 gives 3000.32.
    // Small differences of this kind are why the sizes are compared through the same conversion
    // and not with a literal 3000.
    EXPECT_EQ(photos->size(), "2.93 KB");
    // The container's "Caches" is one selected leaf under the "Caches" sub-folder.
    const KwTreeNode* caches = childTitled(*weChat, "Caches");
    ASSERT_EQ(titles(*caches), QStringList({"Caches"}));
    EXPECT_EQ(caches->detailChildren().front()->selectState(), 1);
    EXPECT_EQ(weChat->selectState(), 1);
    // The cache adds its 1024 bytes exactly, while the media part enters as the value read back
    // from its text.
    EXPECT_EQ(total, 1024u + CommUti::volSpaceFromString(QStringLiteral("2.93 KB")));
}

TEST_F(ChatJunkTest, WeChatSearchesOnlyBelowMessageTempWhenBothExist)
{
    home.writeFile(weChatSupport + "MessageTemp/chatA/Video/v.mp4", QByteArray(10, 'v'));
    // On its own this image would have the layout that is searched. It is left out only because
    // "MessageTemp" exists beside "Message".
    home.writeFile(weChatSupport + "Message/chatB/Image/i.jpg", QByteArray(10, 'i'));

    scan();

    const KwTreeNode* weChat = childTitled(category, "微信");
    ASSERT_NE(weChat, nullptr);
    EXPECT_EQ(titles(*weChat), QStringList({"Video files received via wechat"}));
    // The first level is the kind of media and the second the folder it was found in.
    const KwTreeNode& video = *weChat->detailChildren().front()->detailChildren().front();
    EXPECT_EQ(video.path(), home.file(weChatSupport + "MessageTemp/chatA/Video"));
}

TEST_F(ChatJunkTest, WeChatFindsChatFoldersKeptInMessageTempInsideMessage)
{
    // An account keeps its chat folders in "Message/MessageTemp"; only those are searched then.
    const QString account = weChatSupport + "2.0b4/account1/Message/";
    home.writeFile(account + "MessageTemp/chat1/Image/photo.jpg", QByteArray(10, 'p'));
    home.writeFile(account + "MessageTemp/chat1/Audio/voice.silk", QByteArray(10, 'a'));
    // This chat folder lies next to the inner "MessageTemp", so its video must not be filed; the
    // expected titles contain no video entry.
    home.writeFile(account + "chatB/Video/v.mp4", QByteArray(10, 'v'));

    scan();

    const KwTreeNode* weChat = childTitled(category, "微信");
    ASSERT_NE(weChat, nullptr);
    ASSERT_EQ(titles(*weChat), QStringList({"Photo files received via wechat", "Audio files received via wechat"}));
    const KwTreeNode& image = *childTitled(*weChat, "Photo files received via wechat")->detailChildren().front();
    EXPECT_EQ(image.path(), home.file(account + "MessageTemp/chat1/Image"));
    EXPECT_EQ(titles(image), QStringList({"photo.jpg"}));
    const KwTreeNode& audio = *childTitled(*weChat, "Audio files received via wechat")->detailChildren().front();
    EXPECT_EQ(audio.path(), home.file(account + "MessageTemp/chat1/Audio"));
}

TEST_F(ChatJunkTest, WeChatMediaSearchDoesNotFollowLinks)
{
    // Below the link the layout is that of a chat folder with an "Image" folder, so following the
    // link would file the picture and offer a file outside the application's data for cleaning.
    home.writeFile("elsewhere/chat/Image/private.jpg", "secret");
    home.makeDir(weChatSupport + "user");
    ASSERT_TRUE(QFile::link(home.file("elsewhere"), home.file(weChatSupport + "user/linked")));

    scan();

    // The application's folder exists, but nothing in it was filed, so there is no application
    // node at all.
    EXPECT_EQ(childTitled(category, "微信"), nullptr);
}

TEST_F(ChatJunkTest, QQAccountDataIsFiledByKindAndTheApplicationStaysPartlySelected)
{
    home.writeFile(qqSupport + "nt_qq_123/nt_data/log/today.log", QByteArray(500, 'l'));
    // Neither this file nor the next may be filed: here the folder is of no known kind, and the
    // next one lies below a folder that is not named like an account.
    home.writeFile(qqSupport + "nt_qq_123/nt_data/Other/x", "x");
    home.writeFile(qqSupport + "notanaccount/Cache/blob", "y");

    scan();

    // Its only child is fully selected, yet the application node keeps its fixed state.
    const KwTreeNode* qq = childTitled(category, "QQ");
    ASSERT_NE(qq, nullptr);
    EXPECT_EQ(qq->selectState(), 2);
    EXPECT_EQ(titles(*qq), QStringList({"Logs"}));
    const KwTreeNode* logs = childTitled(*qq, "Logs");
    // The title joins the account and the folder name, so the same kind of folder in two accounts
    // stays distinguishable.
    ASSERT_EQ(titles(*logs), QStringList({"nt_qq_123/log"}));
    const KwTreeNode& log = *logs->detailChildren().front();
    EXPECT_EQ(log.selectState(), 1);
    EXPECT_EQ(log.nodeSize(), 500);
    EXPECT_EQ(titles(log), QStringList({"today.log"}));
    EXPECT_EQ(log.detailChildren().front()->selectState(), 1);
}

TEST_F(ChatJunkTest, QQAccountCacheIsOneUnselectedNodeMeasuredWhole)
{
    // The blob lies one folder deeper than "Cache", so its 700 bytes are found only if the whole
    // folder is measured down to the bottom.
    home.writeFile(qqSupport + "nt_qq_123/Cache/a/blob", QByteArray(700, 'c'));
    home.writeFile(qqSupport + "nt_qq_123/nt_data/Pic/p.png", QByteArray(300, 'p'));

    const quint64 total = scan();

    const KwTreeNode* qq = childTitled(category, "QQ");
    ASSERT_NE(qq, nullptr);
    EXPECT_EQ(titles(*qq), QStringList({"Caches", "Pic"}));
    const KwTreeNode* caches = childTitled(*qq, "Caches");
    // The account's cache is titled with the account alone, unlike the log folder of the previous
    // test, which also carries its folder name.
    ASSERT_EQ(titles(*caches), QStringList({"nt_qq_123"}));
    const KwTreeNode& cache = *caches->detailChildren().front();
    EXPECT_EQ(cache.selectState(), 0);
    EXPECT_EQ(cache.nodeSize(), 700);
    // The cache is offered as a whole: it has a size but no nodes for its files, and it starts
    // unselected.
    EXPECT_TRUE(cache.detailChildren().empty());
    EXPECT_EQ(childTitled(*qq, "Pic")->detailChildren().front()->selectState(), 0);
    // 700 bytes of cache and 300 of pictures; the application node has to show the same sum as the
    // returned total.
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(qq->nodeSize(), 1000);
}

// Two children at 0 make the inner node 0. The root then has children at 0 and 1, a mixture that
// would change its state if it were computed, but it keeps the 1 it was given. The caller decides
// the state of the node it passes in.
TEST(ChatJunkStateTest, UpdateNodeStatesWorksBottomUpAndLeavesTheGivenNode)
{
    KwTreeNode root;
    root.setSelectState(1);
    auto inner = std::make_unique<KwTreeNode>();
    for (qint32 state : {0, 0}) {
        auto leaf = std::make_unique<KwTreeNode>();
        leaf->setSelectState(state);
        inner->appendChild(std::move(leaf));
    }
    // Ownership moves into the tree here, so the returned pointer is the only way left to reach
    // the node. It stays valid as long as the root does.
    KwTreeNode* innerNode = root.appendChild(std::move(inner));
    auto leaf = std::make_unique<KwTreeNode>();
    leaf->setSelectState(1);
    root.appendChild(std::move(leaf));

    FastCleanScanFile::updateNodeStates(&root);

    EXPECT_EQ(innerNode->selectState(), 0);
    EXPECT_EQ(root.selectState(), 1);
}

} // namespace
