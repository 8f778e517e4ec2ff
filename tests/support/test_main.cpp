#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // ctest discovery does not pass ENVIRONMENT, so the platform is chosen here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
