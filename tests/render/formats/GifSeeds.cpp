// Writes the seed files of the GIF fuzz target: fx_gif_seeds DIR
#include "support/GifWriter.h"

#include <fstream>
#include <iostream>

using namespace qlx::test;

// Builds all the seeds in memory before writing any. DIR must already exist, since opening a file
// does not create directories. Returns 2 for wrong usage and 1 at the first failed write, leaving
// earlier files in place.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fx_gif_seeds DIR\n";
        return 2;
    }
    const std::string dir = argv[1];
    auto frame = [](int left, int top, int w, int h, int seed) {
        STestGifFrame f;
        f.left = left, f.top = top, f.width = w, f.height = h;
        // Steps through all four indices: seed 1 gives 1, 0, 3, 2 and repeats.
        for (int i = 0; i < w * h; ++i)
            f.indices.push_back(uint8_t((i * 7 + seed) % 4));
        return f;
    };
    std::vector<std::pair<std::string, STestGif>> seeds;
    {
        STestGif g;
        g.width = 6, g.height = 9;
        g.globalTable = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
        // Nine rows reach all four interlace passes: 0 and 8, then 4, then 2 and 6, then the odd
        // rows.
        STestGifFrame f = frame(0, 0, 6, 9, 1);
        f.interlaced = true;
        g.frames = {f};
        seeds.push_back({"interlaced.gif", g});
    }
    {
        STestGif g;
        g.width = 4, g.height = 4;
        g.globalTable = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF};
        g.loop = 0;
        g.comment = true;
        STestGifFrame a = frame(0, 0, 4, 4, 0), b = frame(1, 1, 2, 2, 1), c = frame(0, 2, 3, 2, 2);
        // Disposal is in packed form: 4 keeps, 8 clears to background, 12 restores the previous
        // image.
        a.control = true, a.disposal = 4;
        b.control = true, b.transparent = true, b.transparentIndex = 3, b.disposal = 8;
        c.control = true, c.disposal = 12, c.delay = 5;
        g.frames = {a, b, c};
        seeds.push_back({"disposal.gif", g});
    }
    {
        STestGif g;
        g.width = 3, g.height = 3;
        STestGifFrame a = frame(0, 0, 3, 3, 3);
        a.localTable = {0x102030, 0x405060};
        // Limits the indices to the two-entry table. This must come before b is copied from a.
        for (auto& v : a.indices)
            v &= 1;
        STestGifFrame b = a;
        b.localTable = {0xABCDEF, 0x123456, 0x0, 0x0};
        g.frames = {a, b};
        seeds.push_back({"local-tables.gif", g});
    }
    for (const auto& [name, gif] : seeds) {
        const std::vector<uint8_t> bytes = WriteGif(gif);
        // Binary mode prevents newline translation from altering the data.
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        if (!out) {
            std::cerr << "cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}
