#include "Platform/PropertyList.h"
#include "RightView/QuickLink/Tool/QuickActionSwitches.h"
#include "support/QuickSwitchHarness.h"

#include <gtest/gtest.h>
#include <plist/plist.h>

namespace {

// Values a preference file may hold that Qt has no form for, beside ordinary ones.
const char kValues[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>DistantPast</key>
	<date>0001-01-01T00:00:00Z</date>
	<key>DistantFuture</key>
	<date>4001-01-01T00:00:00Z</date>
	<key>Largest</key>
	<integer>18446744073709551615</integer>
	<key>Negative</key>
	<integer>-5</integer>
	<key>Ratio</key>
	<real>0.25</real>
	<key>Blob</key>
	<data>AAEC/w==</data>
	<key>Title</key>
	<string>窗口 &amp; "tabs"</string>
	<key>Nested</key>
	<dict>
		<key>List</key>
		<array>
			<date>1900-06-30T12:00:00Z</date>
			<true/>
		</array>
	</dict>
</dict>
</plist>
)";

struct Tree {
    plist_t root = nullptr;
    ~Tree() { plist_free(root); }
};

void parse(const QByteArray& bytes, Tree& tree)
{
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &tree.root);
    ASSERT_NE(tree.root, nullptr);
}

// What the library writes of a value or a whole list: as XML, its type and everything it holds.
QByteArray written(plist_t node, bool binary = false)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(node, &bytes, &length);
    else
        plist_to_xml(node, &bytes, &length);
    QByteArray text(bytes, qsizetype(length));
    if (binary)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
    return text;
}

} // namespace

// A press changes its one key in the file's own tree: every other value stays exactly as the file
// held it, of the same type, those Qt has no form for included (dates far from today, unsigned
// integers above 2^63, UIDs), and a binary file stays binary.
TEST(QuickActionSwitches, APressKeepsEveryOtherValueOfThePreferenceFile)
{
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "XML");
        QuickSwitchHarness h;
        QuickActionSwitches switches(h.services());
        Tree before;
        parse(QByteArray(kValues), before);
        QByteArray bytes(kValues);
        if (binary) {
            plist_dict_set_item(before.root, "Archived", plist_new_uid(7)); // only a binary list holds UIDs
            bytes = written(before.root, true);
        }
        const QString file = TempHome::writeFileAt(h.preferenceFile(QStringLiteral("com.apple.finder.plist")), bytes);

        // "CreateDesktop" is absent: the icons show, and a press hides them.
        ASSERT_EQ(switches.press(QuickSwitchId::DesktopIcons, false), std::optional<bool>(true));

        const QByteArray after = TempHome::readFileAt(file);
        EXPECT_EQ(after.startsWith("bplist00"), binary);
        Tree now;
        parse(after, now);
        EXPECT_EQ(plist_dict_get_size(now.root), plist_dict_get_size(before.root) + 1);
        uint8_t created = 1;
        plist_get_bool_val(plist_dict_get_item(now.root, "CreateDesktop"), &created);
        EXPECT_EQ(created, 0);

        plist_dict_iter it = nullptr;
        plist_dict_new_iter(before.root, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(before.root, it, &key, &value);
            if (!key)
                break;
            const plist_t kept = plist_dict_get_item(now.root, key);
            EXPECT_NE(kept, nullptr) << key;
            if (kept) {
                EXPECT_EQ(plist_get_node_type(kept), plist_get_node_type(value)) << key;
                EXPECT_EQ(written(kept), written(value)) << key;
            }
            free(key);
        }
        free(it);
    }
}

// A file holding a value that cannot be written back as it is (negative zero comes back as zero
// from an XML list) is not replaced, and the switch stays as it was.
TEST(QuickActionSwitches, APreferenceFileThatCannotBeWrittenBackWholeIsNotReplaced)
{
    QuickSwitchHarness h;
    QuickActionSwitches switches(h.services());
    const QByteArray held("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                          "\t<key>Offset</key>\n\t<real>-0</real>\n</dict>\n</plist>\n");
    const QString file = TempHome::writeFileAt(h.preferenceFile(QStringLiteral("com.apple.dock.plist")), held);
    EXPECT_EQ(switches.press(QuickSwitchId::DockHiding, false), std::nullopt);
    EXPECT_EQ(TempHome::readFileAt(file), held);
}
