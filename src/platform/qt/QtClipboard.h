#pragma once
// The desktop clipboard through QClipboard, plain text only, converted with the project's code
// page (characters the code page lacks become '?').

#include "platform/Clipboard.h"
#include "platform/CodePage.h"

namespace qlx {

class CQtClipboard : public IClipboard {
public:
    explicit CQtClipboard(CCodePage codePage = CCodePage()) : m_codePage(std::move(codePage)) {}
    bool SetText(const std::string& text) override;
    std::optional<std::string> GetText() override;

private:
    CCodePage m_codePage;
};

} // namespace qlx
