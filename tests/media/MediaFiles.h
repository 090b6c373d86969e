#pragma once

// Media files the tests make, and what a test can see of the process playing them.

#include "MediaBackend.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A mono 16-bit PCM WAV file holding a quiet tone, with the given title, artist and album in
// its INFO list where they are not empty.
bool writeWav(const QString& path, int seconds, const MediaTags& tags = {});

// A file made by ffmpeg from its `arguments` (inputs and codecs), written to `path`.
bool makeWithFfmpeg(const QString& path, const QStringList& arguments);

// How many of this process's open files are `path`.
int openCount(const QByteArray& path);

// How many threads of this process play media: the player's playback threads ("playback") and
// the media library's ("mpv/...").
int playingThreadCount();
