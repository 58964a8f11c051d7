#pragma once
// Objects made at run time by the Create... commands: each gets its kind's defaults and a name
// unique on its page, is appended to the page (drawn in front) and raises the page's counter.

#include "model/Geometry.h"
#include "platform/LogFont.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace qlx {

class CPage;
class CPageObject;

// The natural size of a text in a font; the renderer measures with real font metrics. Without
// one, a created Text object is 0 x 0.
using TextMeasureFunction = std::function<CSize(const SLogFont& font, std::string_view text)>;

CPageObject& CreateCircle(CPage& page, std::string_view name, CRect rect, uint32_t colour);
CPageObject& CreateHotSpot(CPage& page, std::string_view name, CRect rect);
CPageObject& CreateLine(CPage& page, std::string_view name, CPoint from, CPoint to, uint32_t colour);
CPageObject& CreateParagraph(CPage& page, std::string_view name, CRect rect, std::string_view text);
CPageObject& CreateRectangle(CPage& page, std::string_view name, CRect rect, uint32_t colour);
CPageObject& CreateScript(CPage& page, std::string_view name, CPoint at);
CPageObject& CreateText(CPage& page, std::string_view name, CPoint at, std::string_view text,
                        const TextMeasureFunction& measure = {});
CPageObject& CreateTextButton(CPage& page, std::string_view name, CPoint at, std::string_view text);

} // namespace qlx
