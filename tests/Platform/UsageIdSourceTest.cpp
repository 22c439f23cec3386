#include "Platform/UsageIdSource.h"
#include "support/TempHome.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QByteArray machineId = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

std::optional<QString> usageIdFromFile(const TempHome& home, const QByteArray& text)
{
    MachineIdUsageIdSource source(home.writeFile(QStringLiteral("machine-id"), text));
    return source.platformUUID();
}

} // namespace

TEST(UsageIdSource, DerivesAStableKeyedIdThatNeverRevealsTheMachineId)
{
    TempHome home;
    const std::optional<QString> id = usageIdFromFile(home, machineId + '\n');
    ASSERT_TRUE(id.has_value());

    // HMAC-SHA256 under this application's id, checked against an independent computation
    // (openssl dgst -sha256 -mac HMAC). A change here moves every machine to a new id.
    EXPECT_EQ(*id, QStringLiteral("d1c5ad9724a102f355520d657962fb91"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(*id).hasMatch());
    EXPECT_FALSE(id->contains(QString::fromLatin1(machineId.left(8))));

    // Read afresh at every call, the same id each time; a trailing newline makes no difference,
    // and neither does the letter case of the stored id.
    EXPECT_EQ(usageIdFromFile(home, machineId), id);
    EXPECT_EQ(usageIdFromFile(home, machineId.toUpper() + '\n'), id);

    const std::optional<QString> other = usageIdFromFile(home, "00000000000000000000000000000001\n");
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(*other, *id);
}

TEST(UsageIdSource, NoMachineIdGivesNothing)
{
    TempHome home;
    EXPECT_EQ(MachineIdUsageIdSource(home.file(QStringLiteral("missing"))).platformUUID(), std::nullopt);

    const QByteArray notMachineIds[] = {
        "",
        "\n",
        "uninitialized\n",                            // a first boot that has not set it yet
        "00000000000000000000000000000000\n",         // the null id
        "0f1e2d3c4b5a69788796a5b4c3d2e1f\n",          // one digit short
        "0f1e2d3c4b5a69788796a5b4c3d2e1f0aa\n",       // too long
        "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0\n",     // not the stored form
        "0f1e2d3c4b5a69788796a5b4c3d2e1fg\n",         // not hexadecimal
    };
    for (const QByteArray& text : notMachineIds)
        EXPECT_EQ(usageIdFromFile(home, text), std::nullopt) << text.constData();
}
