// MCI command strings of any content: the parser, the time and number readings, the reply
// reading, and the interpreter's dispatch on a device set where no file opens.

#include "media/MciInterpreter.h"
#include "media/MciParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qlx::SMciParse parse = qlx::ParseMciCommand(text);
    qlx::SMciTimeBase base;
    base.framesPerSecond = 29.97;
    base.samplesPerSecond = 22050;
    base.bytesPerSecond = 88200;
    for (const std::string& word : parse.command.words) {
        qlx::ParseMciNumber(word);
        qlx::ParseMciSignedNumber(word);
        for (int f = 0; f <= int(qlx::EMciTimeFormat::Bytes); ++f) {
            const auto format = qlx::EMciTimeFormat(f);
            if (std::optional<int64_t> ms = qlx::ParseMciTime(word, format, base))
                qlx::FormatMciTime(*ms, format, base);
        }
    }
    qlx::ReadMciReply(text);

    uint32_t tick = 0;
    qlx::CMediaEngine::SClock clock;
    clock.now = [&tick] { return tick; };
    qlx::CMediaEngine engine(clock);
    qlx::CMciInterpreter::SServices services;
    services.engine = &engine;
    services.resolveFile = [](std::string_view) { return std::optional<std::string>(); };
    qlx::CMciInterpreter mci(services);
    mci.Send(text);
    return 0;
}
