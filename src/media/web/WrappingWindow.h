#pragma once
// The part of a host that is a child window of the page: it keeps its place and the region the
// page leaves visible, and hands both, and its visibility, on to the platform's window it wraps
// (when it has one). WebBrowser and Flash hosts are such windows.

#include "model/PageObject.h"
#include "platform/ChildWindows.h"

#include <optional>

namespace qlx {

class CWrappingWindow : public IChildWindow {
public:
    void SetRect(const SRect& pageRect) override
    {
        m_rect = pageRect;
        if (m_inner)
            m_inner->SetRect(pageRect);
    }
    SRect Rect() const override { return m_rect; }
    SRect ClientRect() const override { return {0, 0, m_rect.Width(), m_rect.Height()}; }
    void SetVisible(bool visible) override
    {
        if (m_inner)
            m_inner->SetVisible(visible);
    }
    bool IsVisible() const override { return m_inner && m_inner->IsVisible(); }
    void SetWindowRegion(std::optional<CRegion> region) override
    {
        m_region = region;
        if (m_inner)
            m_inner->SetWindowRegion(std::move(region));
    }
    std::optional<CRegion> WindowRegion() const override { return m_region; }

    // The object's child window when it is a host of type T (whose windows are of the kind).
    template <typename T>
    static T* HostOf(const CPageObject& object, EChildWindowKind kind)
    {
        return object.childWindow && object.childWindow->Kind() == kind ? dynamic_cast<T*>(object.childWindow.get())
                                                                         : nullptr;
    }

protected:
    // At the object's place: its rectangle where it is drawn.
    explicit CWrappingWindow(const CPageObject& object)
        : m_rect(object.rect.Normalized().Offset(object.drawOffset.x, object.drawOffset.y))
    {
    }
    // The window of the platform; it must outlive its wrapping (the host owns it).
    void Wrap(IChildWindow* inner) { m_inner = inner; }

    SRect m_rect;

private:
    std::optional<CRegion> m_region;
    IChildWindow* m_inner = nullptr;
};

} // namespace qlx
