#pragma once

#include "FakePlatform.h"
#include "MainWindowCore.h"
#include "Tavrolin.h"
#include "TavrolinMSF.h"
#include "TestTree.h"
#include "WindowControls.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

enum class Edition { List, Grid };
Q_DECLARE_METATYPE(Edition)

// Rows for a test that runs once in each edition.
inline void editionRows()
{
    QTest::addColumn<Edition>("edition");
    QTest::newRow("list edition") << Edition::List;
    QTest::newRow("grid edition") << Edition::Grid;
}

// The output folder lives in the home folder: keep the tests' files out of the real one. Texts
// are compared in one known locale.
inline void useTestHome(const QTemporaryDir& home)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QVERIFY(home.isValid());
    qputenv("HOME", QFile::encodeName(home.path()));
}

inline Volume volumeAt(const QByteArray& root, DriveType type, const QString& label = {})
{
    Volume volume;
    volume.rootPath = root;
    volume.type = type;
    volume.label = label;
    return volume;
}

// A window of either edition over a test tree, loaded as the chooser loads it. `fill` makes the
// tree's entries before the window loads, so that the folder box shows them.
struct WindowFixture {
    explicit WindowFixture(Edition edition, const std::function<void(TestTree&)>& fill = {})
    {
        if (fill)
            fill(tree);
        platform.volumes.volumes = {volumeAt(tree.root(), DriveType::Fixed),
                                    volumeAt("/media/cdrom", DriveType::CdDvd)};
        platform.volumes.setListable("/media/cdrom", false);
        QDir::setCurrent(QString::fromUtf8(tree.root()));
        if (edition == Edition::List)
            window.reset(new Tavrolin(platform.services()));
        else
            window.reset(new TavrolinMSF(platform.services()));
        window->Form_Load();
    }

    // Shows the window and makes it the active one, as the chooser does.
    void show()
    {
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
    }
    // Shown as above, once it is on the screen: a test that sends it keys or clicks waits for
    // that.
    [[nodiscard]] bool showExposed()
    {
        show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    void list()
    {
        QSignalSpy done(window.get(), &MainWindowCore::listingFinished);
        window->List_Folders_Click();
        QVERIFY(window->isListing() || done.count() == 1);
        QVERIFY(done.count() == 1 || done.wait(20000));
    }

    QString label(int i) const { return controlsOf(*window).Label1(i)->text(); }

    TestTree tree;
    FakePlatform platform;
    std::unique_ptr<MainWindowCore> window;
};
