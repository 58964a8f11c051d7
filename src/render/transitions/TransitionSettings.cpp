// A page's transition settings as the transition engine reads them.

#include "model/Page.h"
#include "render/transitions/Transition.h"

namespace qlx {

STransitionSettings STransitionSettings::FromPage(const CPage& page)
{
    STransitionSettings s;
    s.type = page.transitionType;
    s.duration = page.transitionDuration;
    s.pattern = page.dissolvePattern;
    s.patternWidth = page.dissolveWidth;
    s.patternHeight = page.dissolveHeight;
    s.flagA = page.transitionFlagA;
    s.flagB = page.transitionFlagB;
    s.pluginFile = page.transitionPlugin;
    return s;
}

} // namespace qlx
