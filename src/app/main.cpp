// qlxplayer: plays a Quillanex project in a window, or headless.

#include "app/CommandLine.h"
#include "app/PlayerApp.h"
#include "platform/qt/QtDisplay.h"
#include "platform/web/WebEngineSetup.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const qlx::SOptionsResult parsed = qlx::ParsePlayerOptions(args);
    const bool needsNoWindow = !parsed.ok || parsed.options.help || parsed.options.version;
    const bool headless = parsed.ok && parsed.options.headless;

    // Headless runs draw and lay out text like a window, without a display.
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a display Qt would end the process itself; say what is missing instead.
    if (!needsNoWindow && !headless && !qlx::DisplayAvailable()) {
        std::fputs("qlxplayer: no display: set DISPLAY, or use --headless\n", stderr);
        return 1;
    }
    // Page pixels are shown as whole blocks of screen pixels: the player picks an integer scale
    // for HiDPI screens itself instead of letting Qt scale the window by a fraction.
    if (!needsNoWindow && !headless && qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING")
        && qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR") && qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // Web views are widgets, headless ones too, and the browser engine is set up before the
    // application object.
    std::unique_ptr<QCoreApplication> application;
    if (needsNoWindow) {
        application = std::make_unique<QCoreApplication>(argc, argv);
    } else {
        qlx::PrepareWebEngine();
        application = std::make_unique<QApplication>(argc, argv);
    }

    qlx::SAppIo io;
    io.out = [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
    };
    io.err = [](std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), stderr);
        std::fflush(stderr);
    };
    io.ownExecutable = QCoreApplication::applicationFilePath().toStdString();
    qlx::CPlayerApp app(io);
    return app.Run(args);
}
