#include <gtest/gtest.h>

#include <QApplication>

// Widget tests share one QApplication. Without a chosen platform they run offscreen,
// also when CTest lists the tests at build time.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
