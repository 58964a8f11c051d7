/*
 * Asks the environment first and opens a trial X connection only when DISPLAY alone has to decide.
 */
#include "platform/qt/QtDisplay.h"

#include <QByteArray>
#include <QtGlobal>

#ifdef QLX_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace qlx {

bool DisplayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !platform.startsWith("xcb"))
        return true;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
#ifdef QLX_HAVE_XCB
    // xcb_connect gives an object even on failure, so the error is asked for and the object is
    // released either way.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reachable = connection && xcb_connection_has_error(connection) == 0;
    if (connection)
        xcb_disconnect(connection);
    return reachable;
#else
    return true;
#endif
}

} // namespace qlx
