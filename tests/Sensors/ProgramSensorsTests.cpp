#include "support/FakeSmartPlatform.h"
#include "support/FakeSmcTransport.h"
#include "support/TempHome.h"
#include "support/TestPlatform.h"

#include "Platform/NotificationCenter.h"
#include "Program/ProgramServices.h"
#include "Tab/LiSd/CSMARTAttribute.h"
#include "Tab/LiSd/TemperatureReader.h"

#include <gtest/gtest.h>

// The program's one temperature reader and the SMART readers its pages make work through the
// platform services the program's services are built over.
TEST(ProgramSensors, TheProgramsReadersWorkThroughTheGivenPlatform)
{
    TempHome home;
    FakeSmcTransport smc({{"TC0P", "sp78", QByteArray::fromHex("2A80")}});
    FakeSmartPlatform smart;
    auto disk = std::make_shared<FakeSmartInterface>();
    disk->data[2] = 194;
    disk->data[2 + 5] = 37;
    smart.bsdNames = {{"disk0", "disk0"}};
    smart.capable = {"disk0"};
    smart.interfaces = {{"disk0", disk}};

    ProgramServices program(platformWith({.smart = &smart, .smc = &smc}));
    ASSERT_NE(program.services().temperatures, nullptr);
    EXPECT_EQ(program.services().temperatures->defaultSensor(), QStringLiteral("TC0P"));
    EXPECT_FLOAT_EQ(program.services().temperatures->temperatureOfSensorWithName(QStringLiteral("TC0P")), 42.5f);

    CSMARTAttribute reader(CSMARTAttribute::Services::from(program.services()));
    reader.getSmartAttribute(QString());
    EXPECT_EQ(reader.getTemperature(), 37);

    // Its re-read posts "updateTemperature" on the program's notification centre, with the
    // temperature as text.
    QStringList posted;
    const int token = program.services().notifications->addObserver(
        QStringLiteral("updateTemperature"), [&posted](const QVariant& object, const QVariantMap&) { posted.append(object.toString()); });
    disk->data[2 + 5] = 38;
    reader.getThreaholds();
    program.services().notifications->removeObserver(token);
    EXPECT_EQ(posted, QStringList{"38"});
}
