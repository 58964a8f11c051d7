// The main of the test programs of Qt widgets (real windows, list views, bubbles, dialogs), on the
// offscreen platform.
#include <QApplication>

#include "support/PrivateRuntimeFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qlx::test::CPrivateRuntimeFolder runtime;
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
