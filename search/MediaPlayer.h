#pragma once

#include <QByteArray>

// The window's media player panel as the item actions see it.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Shows the panel and plays the file. A file that cannot be played shows no message.
    virtual void play(const QByteArray& path) = 0;
    // Stops, lets go of the file and hides the panel; harmless when nothing plays.
    virtual void closePlayer() = 0;
};
