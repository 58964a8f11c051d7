#pragma once
// The small adapters through which the evaluator, the page objects and the parser reach the player
// window. They are separate objects because their interfaces share operation names with the
// dispatcher's host interface.

#include "app/PlayerWnd.h"

#include <utility>

namespace qlx {

class CPlayerWnd::CEvaluatorBridge : public IEvaluatorHost {
public:
    explicit CEvaluatorBridge(CPlayerWnd& window) : m_window(window) {}
    double QueryNumber(std::string_view name) override;
    double QueryObject(std::string_view name, std::string_view object, std::string_view parameter) override;
    std::string QueryText(std::string_view name) override;
    std::string SongListItem(int n) override;
    std::string CurrentObject() override;
    void ShowMessage(std::string_view text) override;
    const CHostFileSystem* FileSystem() override { return m_window.m_services.files; }

private:
    CPlayerWnd& m_window;
};

class CPlayerWnd::CObjectHooks : public IObjectWindowHooks {
public:
    explicit CObjectHooks(CPlayerWnd& window) : m_window(window) {}
    void StopFade(CPageObject& object) override;
    void ShowChildWindows(CPageObject& object, bool visible) override;
    void SetTimer(int32_t id, int32_t periodMs) override;
    void KillTimer(int32_t id) override;
    void RestartAnimation(CPageObject& object) override;

private:
    CPlayerWnd& m_window;
};

class CPlayerWnd::CParserMessages : public IMessageSink {
public:
    explicit CParserMessages(CPlayerWnd& window) : m_window(window) {}
    void ShowMessage(std::string_view text) override
    {
        const bool compiling = std::exchange(m_window.m_compiling, true);
        m_window.ShowMessage(text, EMessageBoxButtons::Ok);
        m_window.m_compiling = compiling;
    }

private:
    CPlayerWnd& m_window;
};

} // namespace qlx
