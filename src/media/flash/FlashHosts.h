#pragma once
// The hosts of the shown Flash objects and the Flash commands (Flash, FlashSetVar, FlashGetVar,
// FlashSetFrame, FlashGetFrame, FlashGetProp). The player window calls the lifecycle operations
// from its page set-up, its page change and when objects are shown or hidden: a host exists while
// its page is shown and its object was not hidden when it was made. The host is the object's child
// window, so it goes with the object.

#include "media/flash/FlashHost.h"

#include <string>
#include <string_view>
#include <vector>

namespace qlx {

class CPage;
class CScriptRunner;

class CFlashHosts {
public:
    explicit CFlashHosts(SFlashHostServices services);

    void RegisterCommands(CScriptRunner& runner);

    // The object is shown or its page set up: a host shows or hides with the object's hidden flag;
    // without one, a visible object gets its host, which loads and starts the object's movie.
    void Show(CPageObject& object);
    // The objects of a page leave it: their hosts go.
    void Leave(CPage& page);

    // The parts of a command's text split at every comma.
    static std::vector<std::string> SplitAtCommas(std::string_view text);

private:
    SFlashHostServices m_services;
};

} // namespace qlx
