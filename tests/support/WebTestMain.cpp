// The main of the test programs that show web pages and Flash movies: the browser engine is set up
// before the application object, which is a widgets one (views are widgets), on the offscreen
// platform.
#include "platform/web/WebEngineSetup.h"

#include <QApplication>

#include "support/PrivateRuntimeFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// Chromium, inside Qt WebEngine, deletes some of its objects through a base class of another size,
// which the address sanitizer takes for a fault of the program; everything else stays checked.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qlx::test::CPrivateRuntimeFolder runtime;
    qlx::PrepareWebEngine();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
