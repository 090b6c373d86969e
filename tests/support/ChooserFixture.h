#pragma once

#include "FakePlatform.h"
#include "Options.h"
#include "TestTree.h"
#include "WindowFixture.h"

#include <QDir>

// The chooser over a test tree, which is the current folder and the one fixed volume, for an
// administrator. The chooser asks its platform only from start() on, so a test changes `platform`
// (the rights, a scripted answer) before it calls start().
struct ChooserFixture {
    ChooserFixture()
    {
        QDir::setCurrent(QString::fromUtf8(tree.root()));
        platform.rights.administrator = true;
        platform.volumes.volumes = {volumeAt(tree.root(), DriveType::Fixed)};
    }

    TestTree tree;
    FakePlatform platform;
    Options options{platform.services()};
};
