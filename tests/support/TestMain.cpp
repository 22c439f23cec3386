#include <QCoreApplication>
#include <gtest/gtest.h>

// Every test executable runs with an application object, so the main queue (the Qt event loop) and
// the global queue exist as they do in the program.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
