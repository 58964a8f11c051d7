// Loading a picture-heavy project against decoding its pictures with plain zlib and libjpeg-turbo
// calls. The project (about 50 MB over 40 pages, JPEG page backgrounds and zlib object pictures)
// is written in memory with the project writer. Each side runs several times; the fastest run
// counts. Heap use while loading is counted by replacing the global allocation operators.
//
// Prints the two times, the peak heap during a load against the decoded picture bytes, and last
//   ratio load_vs_decode VALUE

#include "model/Project.h"
#include "writer/ProjectBuilder.h"
#include "writer/ProjectWriter.h"

#include <jpeglib.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

// Bytes now live through operator new, without the 16-byte headers. Blocks that C code takes
// straight from malloc are not in it.
std::atomic<size_t> g_current{0};
// Highest value of g_current since main last reset it.
std::atomic<size_t> g_peak{0};

// fetch_add returns the old total, hence the added size. A failed exchange reloads peak, so the
// loop ends as soon as this thread has stored its total or another has stored one at least as
// high.
void Count(size_t size)
{
    const size_t now = g_current.fetch_add(size) + size;
    size_t peak = g_peak.load();
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
    }
}

} // namespace

// Each block carries its size in front so the delete side can count it.
void* operator new(size_t size)
{
    // The header is 16 bytes although the size needs fewer, so that the pointer handed out keeps
    // malloc's 16-byte alignment. The default new[] forwards here, so arrays are counted too.
    void* block = std::malloc(size + 16);
    if (!block)
        throw std::bad_alloc();
    *static_cast<size_t*>(block) = size;
    Count(size);
    return static_cast<char*>(block) + 16;
}

// Steps back to the header to find the size and the address malloc gave, so it may only get
// pointers made by the operator new above. The peak is left as it was.
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    void* block = static_cast<char*>(p) - 16;
    g_current.fetch_sub(*static_cast<size_t*>(block));
    std::free(block);
}

// The compiler may call this sized form instead; it must lead to the same code, because freeing p
// itself would hand free an address malloc never returned.
void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}

namespace {

constexpr int kPages = 40;
constexpr int kWidth = 832;
constexpr int kHeight = 624;
constexpr int kRuns = 5;

// A picture with smooth shapes and a little grain: JPEG keeps it large at high quality, zlib
// halves it, as photographs and scanned art in projects do.
qlx::CPicture MakePicture(int seed, qlx::EPictureStorage storage)
{
    qlx::CPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.storage = storage;
    picture.rgb.resize(size_t(kWidth) * kHeight * 3);
    uint32_t noise = 0x9E3779B9u * uint32_t(seed + 1);
    uint8_t* p = picture.rgb.data();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            // The top three bits give a grain of 0 to 7. The generator starts from the seed alone,
            // so every run builds the same pictures.
            const int grain = int(noise >> 29);
            *p++ = uint8_t((x + seed * 7) / 4 + grain);
            *p++ = uint8_t((y * 3 + x) / 8 + ((x / 64 + y / 64 + seed) % 2) * 60 + grain);
            *p++ = uint8_t(((x * y) >> 10) + seed * 13 + grain);
        }
    }
    return picture;
}

// out must hold width * height * 3 bytes. libjpeg's standard error handler ends the process on a
// fatal error, so a return means the decoder ran to its end.
bool DecodeJpegPlain(const std::vector<uint8_t>& jpeg, uint8_t* out)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), jpeg.size());
    jpeg_read_header(&info, TRUE);
    // Reading the header sets a default output colour space, so this has to come after it and
    // before decompression starts.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const size_t stride = size_t(info.output_width) * 3;
    JSAMPROW rows[16];
    // libjpeg may deliver fewer rows than asked for, so the row pointers are rebuilt from
    // output_scanline on each pass. Near the end the group shrinks: at row 616 of 624 only 8 are
    // requested.
    while (info.output_scanline < info.output_height) {
        int n = 0;
        for (; n < 16 && info.output_scanline + JDIMENSION(n) < info.output_height; ++n)
            rows[n] = out + (info.output_scanline + size_t(n)) * stride;
        jpeg_read_scanlines(&info, rows, JDIMENSION(n));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main()
{
    qlx::CProjectBuilder project;
    project.settings.pageWidth = kWidth;
    project.settings.pageHeight = kHeight;
    std::vector<std::vector<uint8_t>> jpegs;
    std::vector<std::vector<uint8_t>> zlibs;
    size_t decodedBytes = 0;
    for (int i = 0; i < kPages; ++i) {
        qlx::CPage& page = i == 0 ? project.Page(0) : project.AddPage("Page " + std::to_string(i + 1));
        page.hasPicture = true;
        page.picture = MakePicture(i, qlx::EPictureStorage::Jpeg);
        std::vector<uint8_t> jpeg;
        // The same stream goes into the project and into the plain side's list, so both decode
        // identical JPEG data.
        qlx::EncodeJpeg(page.picture, 92, jpeg);
        page.picture.storedJpeg = jpeg;
        jpegs.push_back(std::move(jpeg));
        qlx::CPageObject& object = project.AddObject(qlx::kKindBitmap, "Picture", {0, 0, kWidth, kHeight}, &page);
        object.pictures[0] = MakePicture(100 + i, qlx::EPictureStorage::Zlib);
        zlibs.push_back(qlx::DeflateBytes(object.pictures[0].rgb, 6));
        decodedBytes += page.picture.rgb.size() + object.pictures[0].rgb.size();
        // The builder's own pixels are not needed once the streams exist.
        page.picture.rgb.assign(size_t(kWidth) * kHeight * 3, 0);
    }
    qlx::CWriteOptions options;
    // The same level as the DeflateBytes call above, to keep the two sides' zlib work alike.
    options.zlibLevel = 6;
    const std::vector<uint8_t> bytes = project.Build(options);
    if (bytes.empty()) {
        std::fprintf(stderr, "the project could not be written\n");
        return 1;
    }
    // Frees the builder's pictures before anything is measured.
    project = qlx::CProjectBuilder();

    double loadBest = 1e9;
    size_t peakBest = SIZE_MAX;
    for (int run = 0; run < kRuns; ++run) {
        // The project bytes and the plain side's streams are already live, so they belong to this
        // baseline and drop out of the difference below. The result is destroyed at the end of
        // each pass, outside the timed span, and does not add to the next baseline.
        const size_t before = g_current.load();
        g_peak.store(before);
        const auto start = std::chrono::steady_clock::now();
        qlx::CProjectLoadResult result = qlx::LoadProject(bytes);
        const auto end = std::chrono::steady_clock::now();
        // ok is tested first, so pageManager is not touched after a failed load.
        if (!result.ok || result.pageManager->pages.size() != size_t(kPages)) {
            std::fprintf(stderr, "the project did not load: %s\n", result.error.c_str());
            return 1;
        }
        loadBest = std::min(loadBest, Seconds(end - start));
        peakBest = std::min(peakBest, g_peak.load() - before);
    }

    double decodeBest = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        // Keeps all 80 decoded pictures until the run ends, as a loaded project would, so each
        // decode writes to a block of its own. They are freed after the clock has stopped.
        std::vector<std::unique_ptr<uint8_t[]>> pictures;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPages; ++i) {
            const size_t size = size_t(kWidth) * kHeight * 3;
            // Plain new leaves the bytes unset; make_unique would zero them first and add that to
            // the decoding time.
            std::unique_ptr<uint8_t[]> jpegOut(new uint8_t[size]);
            DecodeJpegPlain(jpegs[size_t(i)], jpegOut.get());
            pictures.push_back(std::move(jpegOut));
            std::unique_ptr<uint8_t[]> zlibOut(new uint8_t[size]);
            // Goes in as the room in the output and comes back as the bytes written.
            uLongf length = uLongf(size);
            if (uncompress(zlibOut.get(), &length, zlibs[size_t(i)].data(), uLong(zlibs[size_t(i)].size())) != Z_OK)
                return 1;
            pictures.push_back(std::move(zlibOut));
        }
        const auto end = std::chrono::steady_clock::now();
        decodeBest = std::min(decodeBest, Seconds(end - start));
    }

    // On Linux ru_maxrss is in kilobytes, hence the division by 1024 below. It covers the whole
    // process, including building the project.
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double mb = 1024.0 * 1024.0;
    // With about 118.8 MB decoded this comes to roughly 204.5 MB.
    const double goal = 1.3 * double(decodedBytes) + 50 * mb;
    std::printf("project %.1f MB, %d pictures, %.1f MB decoded\n", double(bytes.size()) / mb, 2 * kPages,
                double(decodedBytes) / mb);
    std::printf("load %.3f s, plain decoding %.3f s (fastest of %d)\n", loadBest, decodeBest, kRuns);
    std::printf("peak heap while loading %.1f MB (goal at most %.1f MB: 1.3 x decoded + 50 MB); process peak %.1f MB\n",
                double(peakBest) / mb, goal / mb, double(usage.ru_maxrss) / 1024.0);
    std::printf("ratio load_memory_vs_goal %.3f\n", double(peakBest) / goal);
    std::printf("ratio load_vs_decode %.3f\n", loadBest / decodeBest);
    return 0;
}
