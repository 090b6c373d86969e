#pragma once

#include "MediaPlayer.h"

#include <QByteArrayList>

// Records what the media player is asked to do, in order: "close", or "play " and the path.
class RecordingMediaPlayer final : public MediaPlayer {
public:
    QByteArrayList calls;

    void play(const QByteArray& path) override { calls.append("play " + path); }
    void closePlayer() override { calls.append("close"); }
};
