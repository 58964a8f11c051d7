#pragma once
// A page with edit boxes, list boxes and tooltip objects under the real dispatcher, on the headless
// message loop and window: virtual time, an in-memory clipboard, headless list views and bubble.

#include "model/PageManager.h"
#include "platform/BubbleWindow.h"
#include "platform/Clipboard.h"
#include "platform/headless/HeadlessMessageLoop.h"
#include "platform/headless/HeadlessWindow.h"
#include "platform/ListViewWindow.h"
#include "render/forms/EditBox.h"
#include "render/forms/EditBoxController.h"
#include "render/forms/ListBoxController.h"
#include "render/page/Compositor.h"
#include "script/Evaluator.h"
#include "script/ScriptHost.h"
#include "script/ScriptParser.h"
#include "script/ScriptRunner.h"
#include "support/DrawingCompositor.h"
#include "support/LoopScriptHost.h"

#include <gtest/gtest.h>

#include <QImage>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qlx::test {

class CFormsHost : public CLoopScriptHost {
public:
    explicit CFormsHost(CHeadlessMessageLoop& loop) : CLoopScriptHost(loop) { title = "Forms"; }

    std::vector<std::string> messages;   // the player's own boxes

    int ShowMessage(std::string_view text, EMessageBoxButtons) override
    {
        messages.emplace_back(text);
        return kIdOk;
    }
};

// The player window's routing of input to the edit boxes, as far as these tests need it: presses,
// moves and releases on an edit box go to it, keys and characters to the controller.
class CFormsInput : public IWindowHandler {
public:
    CFormsInput(CEditBoxController& edit, CPage& page) : m_edit(edit), m_page(page) {}

    void OnMouseDown(EMouseButton, SPoint point, uint32_t keyState) override
    {
        if (CPageObject* box = BoxAt(point))
            m_edit.OnMouseDown(*box, point, (keyState & kStateShift) != 0);
        else
            m_edit.UnfocusAll(m_page);
    }
    void OnMouseDoubleClick(EMouseButton, SPoint point, uint32_t) override
    {
        if (CPageObject* box = BoxAt(point))
            m_edit.OnDoubleClick(*box, point);
    }
    void OnMouseMove(SPoint point, uint32_t) override
    {
        if (CPageObject* box = BoxAt(point))
            m_edit.OnMouseMove(*box, point);
    }
    void OnMouseUp(EMouseButton, SPoint point, uint32_t) override
    {
        if (CPageObject* box = BoxAt(point))
            m_edit.OnMouseUp(*box, point);
    }
    void OnKeyDown(int virtualKey, uint32_t keyState, bool) override { m_edit.OnKeyDown(virtualKey, keyState); }
    void OnChar(char32_t character) override { m_edit.OnChar(character); }

private:
    CPageObject* BoxAt(SPoint point)
    {
        for (auto it = m_page.objects.rbegin(); it != m_page.objects.rend(); ++it)
            if ((*it)->kind == kKindEditBox && !(*it)->hidden && (*it)->rect.Contains(point))
                return it->get();
        return nullptr;
    }
    CEditBoxController& m_edit;
    CPage& m_page;
};

class FormsFixture : public ::testing::Test {
protected:
    CHeadlessMessageLoop loop;
    CHeadlessWindow window;
    CFormsHost host{loop};
    CEvaluator evaluator;
    CScriptRunner runner{host, evaluator};
    CDrawingCompositor compositor;
    CMemoryClipboard clipboard;
    CHeadlessListViewFactory listViews;
    std::mt19937 random{7};
    CPage* page = nullptr;

    FormsFixture()
    {
        window.SetClientSize({640, 480});
        loop.AttachWindow(&window);
        page = &host.pages.AddPage("Form");
        host.pages.SetCurrentPage(page);
    }

    SEditBoxServices EditServices()
    {
        return {&runner, &compositor, &loop, &clipboard, nullptr, [] { return 640; }};
    }
    SListBoxServices ListServices(const CHostFileSystem* files = nullptr)
    {
        return {&runner, &listViews, files, [this](uint32_t bound) { return uint32_t(random() % bound); }, {}};
    }

    CPageObject& Add(int32_t kind, std::string name, SRect rect)
    {
        return page->AddObject(kind, std::move(name), rect);
    }
    // An edit box with a plain black line border on white, growing with its text.
    CPageObject& AddEditBox(std::string name, SRect rect, std::string text = {})
    {
        CPageObject& box = Add(kKindEditBox, std::move(name), rect);
        box.text = std::move(text);
        box.colour1 = 0x000000;
        box.colour2 = 0xFFFFFF;
        box.colour3 = 0x000000;
        box.styleValue = 0;
        box.panByDragging = true;   // fill the background
        return box;
    }

    bool Run(std::string_view text)
    {
        CScript script;
        EXPECT_TRUE(CScriptParser::Compile(script, text, false, nullptr)) << text;
        return runner.RunScript(script);
    }
    std::string Text(std::string_view name)
    {
        std::string value;
        evaluator.GetText(name, value);
        return value;
    }
    double Number(std::string_view name)
    {
        double value = 0.0;
        evaluator.GetNumber(name, value);
        return value;
    }

    // The page as the window would show it.
    QImage Paint()
    {
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::white);
        CDrawDevice dc(frame);
        SComposeOptions options;
        options.pageWidth = 640;
        options.pageHeight = 480;
        compositor.ComposePage(dc, host.pages, options, SRect{0, 0, 640, 480});
        return frame;
    }
    static TColor PixelAt(const QImage& image, int x, int y) { return Pixel32ToColor(image.pixel(x, y)); }
};

} // namespace qlx::test
