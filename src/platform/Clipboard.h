#pragma once
// Plain text on the clipboard. Text is bytes in the project's code page; the Qt back end converts
// at its edge. Opening can fail on a real desktop (another program holds the clipboard), so both
// operations report success and the caller decides whether to try again.

#include <optional>
#include <string>

namespace qlx {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Replaces the clipboard's content with the text. False when the clipboard could not be had.
    virtual bool SetText(const std::string& text) = 0;
    // The clipboard's plain text; nothing when it holds no text or could not be had.
    virtual std::optional<std::string> GetText() = 0;
};

// The headless clipboard: kept in memory for the run. `SetAvailable(false)` makes it behave like
// a clipboard another program holds, for tests of the retry path.
class CMemoryClipboard : public IClipboard {
public:
    bool SetText(const std::string& text) override
    {
        if (!m_available)
            return false;
        m_text = text;
        return true;
    }
    std::optional<std::string> GetText() override
    {
        if (!m_available)
            return std::nullopt;
        return m_text;
    }
    void SetAvailable(bool available) { m_available = available; }
    void Clear() { m_text.reset(); }

private:
    std::optional<std::string> m_text;
    bool m_available = true;
};

} // namespace qlx
