/* qlxsendcommand: the player's SendCommand for a Windows program that runs in Wine and shows in a
 * page. It runs inside the same Wine prefix as the program, finds the program's window by the X
 * window Wine shows it in, and hands it the command there:
 *
 *   qlxsendcommand XWINDOW FIRST SECOND THIRD
 *
 * A FIRST above 40 is posted to the window as that message, SECOND its word parameter and THIRD
 * its long parameter. Otherwise FIRST is a position on the window's menu bar and SECOND a position
 * in that menu; when that item opens a menu of its own, THIRD is the position in it. The item's
 * command goes to the window, brought to the front first. Exit status 0 when delivered, 1 when
 * the window, menu or item is not there, 2 for a wrong command line. */

#include <windows.h>

#include <stdlib.h>

struct search {
    ULONG_PTR xWindow;
    HWND found;
};

static BOOL CALLBACK visit(HWND window, LPARAM data)
{
    struct search* search = (struct search*)data;
    /* Wine keeps the X window of each top-level window as properties of it. */
    if ((ULONG_PTR)GetPropA(window, "__wine_x11_whole_window") == search->xWindow
        || (ULONG_PTR)GetPropA(window, "__wine_x11_wm_window") == search->xWindow) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

int main(int argc, char** argv)
{
    struct search search;
    int first, second, third;
    HMENU bar, menu, inner;
    UINT id;

    if (argc != 5)
        return 2;
    search.xWindow = (ULONG_PTR)strtoul(argv[1], NULL, 0);
    search.found = NULL;
    first = atoi(argv[2]);
    second = atoi(argv[3]);
    third = atoi(argv[4]);
    if (!search.xWindow)
        return 2;
    EnumWindows(visit, (LPARAM)&search);
    if (!search.found)
        return 1;
    if (first > 40)
        return PostMessageA(search.found, (UINT)first, (WPARAM)second, (LPARAM)third) ? 0 : 1;
    bar = GetMenu(search.found);
    menu = bar ? GetSubMenu(bar, first) : NULL;
    if (!menu || second < 0 || second >= GetMenuItemCount(menu))
        return 1;
    inner = GetSubMenu(menu, second);
    if (inner) {
        if (third < 0 || third >= GetMenuItemCount(inner))
            return 1;
        id = GetMenuItemID(inner, third);
    } else {
        id = GetMenuItemID(menu, second);
    }
    if (id == (UINT)-1)
        return 1;
    SetForegroundWindow(search.found);
    SendMessageA(search.found, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return 0;
}
