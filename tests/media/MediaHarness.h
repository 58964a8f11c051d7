#pragma once
// A media engine on a clock the test moves: wakes the engine asks for fire at their exact ticks,
// as the player's timers fire them in a headless run.

#include "media/MediaEngine.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qlx::test {

class MediaHarness : public ::testing::Test {
protected:
    MediaHarness()
    {
        CMediaEngine::SClock clock;
        clock.now = [this] { return m_tick; };
        clock.wakeIn = [this](std::optional<uint32_t> delay) {
            m_wake = delay ? std::optional<uint32_t>(m_tick + std::max<uint32_t>(*delay, 1)) : std::nullopt;
        };
        clock.post = [this] { m_posted = true; };
        m_engine = std::make_unique<CMediaEngine>(std::move(clock));
    }

    // Moves the clock to `tick`, firing the engine's wakes on the way at their ticks.
    void RunTo(uint32_t tick)
    {
        Deliver();
        while (m_wake && *m_wake <= tick) {
            m_tick = *m_wake;
            m_wake.reset();
            m_engine->Wake();
            Deliver();
        }
        m_tick = tick;
    }
    // Posted messages are handled before the clock moves on.
    void Deliver()
    {
        while (m_posted) {
            m_posted = false;
            m_engine->DeliverEvents();
        }
    }
    void RunFor(uint32_t ms) { RunTo(m_tick + ms); }

    std::string Path(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }

    uint32_t m_tick = 0;
    std::optional<uint32_t> m_wake;
    bool m_posted = false;
    std::unique_ptr<CMediaEngine> m_engine;
    QTemporaryDir m_dir;
};

} // namespace qlx::test
