// Plays any bytes as an enhanced metafile, upright and mirrored, into a small page.
#include "render/formats/MetafilePlayer.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdlib>

using namespace qlx;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Fonts need an application object; it lives for the whole run.
    static QGuiApplication* app = new QGuiApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(0);
    CDrawDevice dc(image);
    CMetafilePlayer::Play(dc, std::span(data, size), SRect{0, 0, 64, 48});
    CMetafilePlayer::Play(dc, std::span(data, size), SRect{60, 40, 4, 8});
    return 0;
}
