/*
 * Reads the window settings of a project in two stages and then settles the flags that depend on
 * each other. SerializeHead takes the fields in front of the page list and SerializeTail those
 * behind it; ApplyCorrections then works on the values both have stored. The fields are read
 * purely by position, so each read has to keep its place and its version test, or everything after
 * it shifts. A field the version lacks keeps the value the struct already held.
 */
#include "model/ProjectSettings.h"

#include "model/ArchiveReader.h"

namespace qlx {

namespace {

// Moves past a stored list without keeping it: a count of 3 takes four reads, the count and three
// values.
void SkipIntList(CArchiveReader& archive)
{
    const int32_t count = archive.ReadInt();
    if (!archive.CheckCount(count, 4))
        return;
    for (int32_t i = 0; i < count; ++i)
        archive.ReadInt();
}

} // namespace

bool CProjectSettings::SerializeHead(CArchiveReader& archive)
{
    const int32_t version = archive.Version();
    if (version >= 8) {
        dragByBackground = archive.ReadFlag();
        spare1 = archive.ReadInt();
        noDesktopMode = archive.ReadFlag();
        spare2 = archive.ReadInt();
        spare3 = archive.ReadInt();
        spare4 = archive.ReadInt();
        earlyWindowLayer = archive.ReadInt();
        // This value sits between two older ones, so versions 8 and 9 go straight from
        // earlyWindowLayer to lockSystemKeys.
        if (version >= 10)
            spare5 = archive.ReadInt();
        lockSystemKeys = archive.ReadFlag();
        archive.ReadInt();
    }
    title = archive.ReadString();
    caption = archive.ReadFlag();
    frameLine = archive.ReadFlag();
    archive.ReadInt();
    shapedWindow = archive.ReadFlag();
    if (version >= 7)
        archive.ReadString();
    return !archive.Failed();
}

bool CProjectSettings::SerializeTail(CArchiveReader& archive)
{
    const int32_t version = archive.Version();
    reserved = archive.ReadInt();
    pageWidth = archive.ReadInt();
    pageHeight = archive.ReadInt();
    lowColourAction = archive.ReadInt();
    lowColourProject = archive.ReadString();
    lowColourPage = archive.ReadString();
    for (int i = 0; i < 3; ++i)
        archive.ReadString();
    archive.ReadInt();
    if (version >= 5) {
        windowLayer = archive.ReadInt();
        rememberPosition = archive.ReadFlag();
        settingsSection = archive.ReadString();
    }
    if (version >= 6)
        pagePaletteOff = archive.ReadFlag();
    if (version >= 9)
        seeThrough = archive.ReadFlag();
    if (version >= 12) {
        archive.ReadInt();
        archive.ReadInt();
    }
    if (version >= 13) {
        fullScreen = archive.ReadInt();
        screenMode = archive.ReadInt();
        priority = archive.ReadInt();
    }
    if (version >= 14) {
        SkipIntList(archive);
        SkipIntList(archive);
    }
    if (version >= 17)
        for (int i = 0; i < 6; ++i)
            archive.ReadString();
    // The tests follow the order of the record, not of the versions: this string comes before the
    // flag that version 18 brought in.
    if (version >= 29)
        archive.ReadString();
    if (version >= 18)
        minimizeButton = archive.ReadFlag();
    if (version >= 30) {
        maximizeButton = archive.ReadFlag();
        resizable = archive.ReadFlag();
    }
    if (version >= 19) {
        silentInstallation = archive.ReadFlag();
        spare6 = archive.ReadInt();
        archive.ReadInt();
    }
    if (version >= 20)
        archive.ReadInt();
    return !archive.Failed();
}

void CProjectSettings::ApplyCorrections()
{
    if (earlyWindowLayer == 2)
        desktopMode = true;
    // Tested second so that it wins: earlyWindowLayer 2 together with noDesktopMode ends with
    // desktopMode false.
    if (noDesktopMode)
        desktopMode = false;
    if (settingsSection.empty())
        settingsSection = "QLX";
    // Must be taken before fullScreen is cut to 1: a stored 3 becomes force with fullScreen 1. A
    // second call would see that 1 and clear the force flag.
    fullScreenForce = fullScreen > 1;
    if (fullScreenForce)
        fullScreen = 1;
    if (windowLayer != 0 || caption)
        seeThrough = false;
}

} // namespace qlx
