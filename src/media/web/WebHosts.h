#pragma once
// The hosts of the shown WebBrowser objects and the Browser command. The player window calls the
// lifecycle operations from its page set-up, its page change and when objects are shown or hidden:
// a host exists while its page is shown and its object was not hidden when it was made. The host
// is the object's child window, so it goes with the object.

#include "media/web/WebHost.h"

namespace qlx {

class CPage;
class CScriptRunner;

class CWebHosts {
public:
    // services.publishAddress is set here: CBK_URLpath through the runner's system variables.
    CWebHosts(CScriptRunner& runner, SWebHostServices services);

    // Browser (code 88).
    void RegisterCommands(CScriptRunner& runner);

    // The object is shown or its page set up: a host shows or hides with the object's hidden flag;
    // without one, a visible object gets its host, which opens the object's text.
    void Show(CPageObject& object);
    // The objects of a page leave it: their hosts go.
    void Leave(CPage& page);

private:
    CScriptRunner& m_runner;
    SWebHostServices m_services;
};

} // namespace qlx
