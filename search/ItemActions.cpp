/*
 * Decides what a double-click does to a file or a search result, and does it. resultAction settles
 * folders itself and passes files to fileAction, which asks isMediaFile only in Open mode; the
 * chosen action then goes to actOnItem.
 */
#include "ItemActions.h"

#include "Dialogs.h"
#include "MediaPlayer.h"
#include "PathText.h"
#include "Shell.h"

#include <array>

bool isMediaFile(QByteArrayView path)
{
    // Each ending must be three capitals or a dot and two, because it is compared whole with the
    // upper-cased last three characters: "x.au" gives ".AU".
    static const std::array<QLatin1StringView, 12> endings = {
        QLatin1StringView(".AU"), QLatin1StringView("AMR"), QLatin1StringView("MP4"),
        QLatin1StringView("MPG"), QLatin1StringView("WMV"), QLatin1StringView("MOV"),
        QLatin1StringView("AVI"), QLatin1StringView("M4A"), QLatin1StringView("MID"),
        QLatin1StringView("MP3"), QLatin1StringView("WAV"), QLatin1StringView("WMA"),
    };
    // The locale-free mapping: a file type does not change with the user's language (a Turkish
    // locale would make "mid" "MİD").
    const QString ending = displayText(path).right(3).toUpper();
    for (const QLatin1StringView known : endings) {
        if (ending == known)
            return true;
    }
    return false;
}

ItemAction fileAction(OpenMode mode, QByteArrayView path)
{
    if (mode == OpenMode::Locate)
        return ItemAction::Reveal;
    return isMediaFile(path) ? ItemAction::Play : ItemAction::Open;
}

ItemAction resultAction(OpenMode mode, bool folderResult, QByteArrayView path)
{
    // Tested before the path is looked at, so a folder named "live.mp3" is shown or revealed,
    // never played.
    if (folderResult)
        return mode == OpenMode::Open ? ItemAction::ShowFolder : ItemAction::Reveal;
    return fileAction(mode, path);
}

void actOnItem(ItemAction action, const QByteArray& path, Shell& shell, MediaPlayer& player)
{
    // Must come before the switch: after it, this would stop the file that Play has just started.
    player.closePlayer();
    switch (action) {
    case ItemAction::ShowFolder:
        shell.showFolder(path);
        break;
    case ItemAction::Reveal:
        shell.revealItem(path);
        break;
    case ItemAction::Open:
        shell.openItem(path);
        break;
    case ItemAction::Play:
        player.play(path);
        break;
    }
}

QString modeMessage(OpenMode mode)
{
    // Any mode other than Open gets the Locate text.
    if (mode == OpenMode::Open) {
        return QStringLiteral(
            "By choosing this option, you can directly open any FILE/ FOLDER from\r\n"
            "the generated FILE/ FOLDER lists item.");
    }
    return QStringLiteral("By choosing this option, you can locate any FILE/ FOLDER by double\r\n"
                          "clicking the generated FILE/ FOLDER lists item.");
}

void showModeMessage(Dialogs& dialogs, OpenMode mode)
{
    dialogs.message(modeMessage(mode), MessageIcon::Information, MessageButtons::Ok);
}
