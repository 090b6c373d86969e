#pragma once

#include <QRect>
#include <QSize>

// Window units are about one pixel each way; twips are 1/15 of a pixel.
inline constexpr double kTwipsPerPixel = 15.0;

enum class FormState { Normal, Minimized, Maximized };

// One edition's design values: what the layout reads but never changes, and the fixed layout's
// values where the editions differ. Window units unless named twips.
struct LayoutDesign {
    double frame2Left;
    double frame2Top;
    double frame3Width;
    double frame3Top;
    double frame4Height;
    // Maximized: the media panel's left edge is the file-path list's width less this share of
    // the panel's width; the folder-size list's height is this share of the file-path list's.
    double mediaPanelShare;
    double folderListShare;
    bool hasGoToPanel;

    double fixedLabel1_6LeftTwips;
    double fixedFrame3Height;
    double fixedMediaPanelLeftTwips;
    double fixedLabel10TopTwips;
    double fixedImage3TopTwips;
    double fixedImage4TopTwips;

    // Parts of the named controls' geometry that no layout changes, in pixels.
    QRect folderSizeList; // left, top and width; on the window
    // The search section Frame1, on the window. It lies over the drive and folder boxes, which a
    // search does not use, and leaves in sight what it needs: the Open/Locate choice, the go-to
    // panel, the folder and file lists and the path boxes.
    QRect searchSection;
};

const LayoutDesign& listEditionDesign();
const LayoutDesign& gridEditionDesign();

// Where the named controls go; each rectangle in its container's pixels.
struct FormLayout {
    QRect Frame2;
    QRect Frame3;
    QRect Frame4;
    QRect filePathList; // List3 / MSFlexGrid3, in Frame2
    QRect mediaPanel;   // Frame6 / Frame7, in Frame2
    QRect Label5;       // in Frame2
    QRect Label1_6;     // in Frame2, up to Label5's right end
    QRect Text1;        // in Frame4
    QRect Text2;
    QRect folderSizeList; // List2 / MSFlexGrid2, on the window
    QRect fileNameList;   // List4 / MSFlexGrid4, in Frame3
    QRect Label10;        // in Frame3
    QRect Image3;
    QRect Image4;
    bool label8Enabled = true;
    // Maximizing shows the go-to panel; no layout hides it again.
    bool showGoToPanel = false;
};

// The layout for a window of `outer` size (borders included) in `state`: the maximized layout
// while maximized, the fixed one otherwise. Values are kept exact through the steps, clamped at
// 0 and rounded to whole pixels at the end.
FormLayout formLayout(const LayoutDesign& design, FormState state, QSize outer);
