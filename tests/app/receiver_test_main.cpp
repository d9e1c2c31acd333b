#include <QCoreApplication>

#include <gtest/gtest.h>

// The receiver needs an event loop, not a display.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
