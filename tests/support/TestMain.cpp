// The main of the test programs. Fonts, images and sockets need a GUI application object; the
// offscreen platform needs no display.
#include <QGuiApplication>

#include "support/PrivateRuntimeFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qlx::test::CPrivateRuntimeFolder runtime;
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
