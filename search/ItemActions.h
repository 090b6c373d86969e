#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class Dialogs;
class MediaPlayer;
class Shell;

// The window's Open/Locate mode; every window starts in Locate.
enum class OpenMode { Open, Locate };

enum class ItemAction {
    ShowFolder, // the file manager shows the folder
    Reveal,     // the file manager opens on the parent folder with the item selected
    Open,       // the desktop opens the file with its application
    Play,       // the window's media player panel plays the file
};

// A path names a media file when its last three characters, upper-cased, are one of the twelve
// media endings. Always three characters: ".AU" includes its dot, "demo_avi" counts, "song.mpeg"
// does not.
bool isMediaFile(QByteArrayView path);

// What a double-click does to a file (pathOfFilez): Locate reveals it; Open plays a media file
// and hands any other file to the desktop.
ItemAction fileAction(OpenMode mode, QByteArrayView path);

// What a double-click on a line of the search-result list does: a folder result is shown in
// Open mode and revealed in Locate mode; a file result acts as fileAction says.
ItemAction resultAction(OpenMode mode, bool folderResult, QByteArrayView path);

// Closes the media player (hiding its panel) and then performs the action on `path`. Every
// double-click that reaches an item action starts from a closed player, so a file that is not
// played leaves the panel hidden and silent, and a new file never plays over an old one.
void actOnItem(ItemAction action, const QByteArray& path, Shell& shell, MediaPlayer& player);

// The information message that selecting a mode button shows: two lines joined by CR LF.
QString modeMessage(OpenMode mode);
void showModeMessage(Dialogs& dialogs, OpenMode mode);
