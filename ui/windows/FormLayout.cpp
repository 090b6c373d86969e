/*
 * Turns an outer window size and a window state into whole-pixel rectangles for the named
 * controls. formLayout takes the raw numbers from one of two sources: maximized, which derives
 * them from the window's size, or fixed, which returns set values and ignores the size. Both fill
 * the same Values struct in a mix of window units and twips, and formLayout then converts each
 * number with the helper for its unit. The code moves no widget itself and keeps no state beyond
 * the two constant design records, so equal inputs give equal layouts.
 */
#include "FormLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Geometry the layouts never change, in pixels.
constexpr int kFrame4Left = 4;
// The file-name panel is drawn a little narrower than the design width the maximized rules read,
// so that a window 13,560 twips wide shows it whole inside a window frame of up to two pixels a
// side, and one 10,530 twips wide shows none of it.
constexpr int kFrame3ShownWidth = 198;
constexpr int kListTopInFrame = 22;
constexpr int kMediaPanelTop = 60;
constexpr int kMediaPanelHeight = 300;
constexpr double kMediaPanelWidthTwips = 4770;
constexpr int kBandHeight = 20;
constexpr int kSelectionLabelTop = 2;
constexpr int kSelectionLabelHeight = 16;
constexpr double kText1LeftTwips = 2535;
constexpr int kText1Top = 58;
constexpr int kText2Top = 80;
constexpr int kPathBoxHeight = 20;
// The top of 0 in these three rectangles is not used: at() supplies the top and keeps left, width
// and height.
constexpr QRect kLabel10(4, 0, 192, 40);
constexpr QRect kImage3(4, 0, 40, 40);
constexpr QRect kImage4(50, 0, 40, 34);

// The values both layouts set, in the units the rules use.
struct Values {
    // The unit of a field decides its conversion: pixels() for window units, fromTwips() for
    // twips. Using the wrong one puts a control off by a factor of 15.
    double frame3Left, frame2Width, frame4Width;                                     // window units
    double filePathListWidth, mediaPanelLeft, label5Width, label1_6Left, text1Width; // twips
    double frame3Height, frame2Height;                                               // window units
    double filePathListHeight;                                                       // twips
    double folderSizeListHeight;                                                     // window units
    double fileNameListHeight;                                                       // twips
    bool label8Enabled;
    double frame4Top;                        // window units
    double label10Top, image3Top, image4Top; // twips
    bool showGoToPanel;
};

double atLeastZero(double value)
{
    return std::max(0.0, value);
}

Values maximized(const LayoutDesign& d, double W, double H)
{
    Values v{};
    // Both side columns in twips, 8518.005 in the list edition. The factors 1.05 and 1.18 below
    // widen them, so the file-path list ends short of Frame2's right edge: 28,800 - 1.05 *
    // 8518.005 = 19,856.09 twips, or 1324 pixels inside a frame of 1352.
    const double leftAndRight = kTwipsPerPixel * d.frame2Left + kTwipsPerPixel * d.frame3Width;
    v.frame3Left = atLeastZero(W / 15 - d.frame3Width);
    v.frame2Width = atLeastZero(W / 15 - d.frame2Left - d.frame3Width);
    v.frame4Width = atLeastZero(W / 15 - 1.05 * d.frame3Width);
    v.filePathListWidth = atLeastZero(W - 1.05 * leftAndRight);
    // Builds on the list width, which must be set first. Unless clamped, a share of 1 makes the
    // panel's right edge meet the list's, and 0.97 takes it 143.1 twips, about 10 pixels, past it.
    v.mediaPanelLeft = atLeastZero(v.filePathListWidth - d.mediaPanelShare * kMediaPanelWidthTwips);
    v.label5Width = atLeastZero(W - 1.05 * leftAndRight);
    v.label1_6Left = atLeastZero(W - 1.18 * leftAndRight);
    v.text1Width = atLeastZero(0.98 * W - kTwipsPerPixel * d.frame3Width - kText1LeftTwips);
    v.frame3Height = atLeastZero(0.97 * H / 15 - d.frame3Top);
    v.frame2Height = atLeastZero(0.97 * H / 15 - d.frame2Top - d.frame4Height);
    v.filePathListHeight = atLeastZero(0.93 * H - kTwipsPerPixel * (d.frame4Height + d.frame2Top));
    // Divided by 15 because this height is kept in window units, unlike the file-path list's
    // height it is derived from.
    v.folderSizeListHeight = atLeastZero(d.folderListShare * v.filePathListHeight / 15);
    v.fileNameListHeight = atLeastZero(1.01 * v.filePathListHeight);
    v.label8Enabled = false;
    v.frame4Top = atLeastZero(0.97 * H / 15 - d.frame4Height);
    v.label10Top = atLeastZero(0.98 * kTwipsPerPixel * v.frame4Top);
    // 52 and 59 pixels below Label10's top, the same offsets that the fixed tops in both designs
    // have. The base is already clamped, so the sums need no clamp.
    v.image3Top = v.label10Top + 780;
    v.image4Top = v.label10Top + 885;
    v.showGoToPanel = d.hasGoToPanel;
    return v;
}

Values fixed(const LayoutDesign& d)
{
    Values v{};
    v.frame3Left = 702.017;
    v.frame2Width = 364.121;
    v.frame4Width = 695.965;
    v.filePathListWidth = 4800;
    v.mediaPanelLeft = d.fixedMediaPanelLeftTwips;
    v.label5Width = 4785;
    v.label1_6Left = d.fixedLabel1_6LeftTwips;
    v.text1Width = 7740;
    v.frame3Height = d.fixedFrame3Height;
    v.frame2Height = 429;
    v.filePathListHeight = 5910;
    v.folderSizeListHeight = 395;
    v.fileNameListHeight = 5925;
    v.label8Enabled = true;
    v.frame4Top = 448;
    v.label10Top = d.fixedLabel10TopTwips;
    v.image3Top = d.fixedImage3TopTwips;
    v.image4Top = d.fixedImage4TopTwips;
    v.showGoToPanel = false;
    return v;
}

// lround takes halves away from zero, so 7.5 becomes 8, whatever the floating-point rounding mode
// is.
int pixels(double windowUnits)
{
    return int(std::lround(windowUnits));
}

int fromTwips(double twips)
{
    return pixels(twips / kTwipsPerPixel);
}

QRect at(QRect design, double topTwips)
{
    return QRect(design.left(), fromTwips(topTwips), design.width(), design.height());
}

} // namespace

// The record is built on the first call and lives until the program ends, so callers may keep the
// reference. The height of 0 in folderSizeList is filled in by formLayout on its own copy.
const LayoutDesign& listEditionDesign()
{
    static const LayoutDesign design{.frame2Left = 364.121,
                                     .frame2Top = 21,
                                     .frame3Width = 203.746,
                                     .frame3Top = 25,
                                     .frame4Height = 115,
                                     .mediaPanelShare = 0.97,
                                     .folderListShare = 1.01,
                                     .hasGoToPanel = false,
                                     .fixedLabel1_6LeftTwips = 3750,
                                     .fixedFrame3Height = 522,
                                     .fixedMediaPanelLeftTwips = 165,
                                     .fixedLabel10TopTwips = 6330,
                                     .fixedImage3TopTwips = 7110,
                                     .fixedImage4TopTwips = 7215,
                                     .folderSizeList = QRect(182, 42, 180, 0),
                                     .searchSection = QRect(0, 6, 182, 286)};
    return design;
}

const LayoutDesign& gridEditionDesign()
{
    static const LayoutDesign design{.frame2Left = 369.164,
                                     .frame2Top = 22,
                                     .frame3Width = 205.764,
                                     .frame3Top = 22,
                                     .frame4Height = 114,
                                     .mediaPanelShare = 1.0,
                                     .folderListShare = 1.0,
                                     .hasGoToPanel = true,
                                     .fixedLabel1_6LeftTwips = 3830,
                                     .fixedFrame3Height = 535,
                                     .fixedMediaPanelLeftTwips = 30,
                                     .fixedLabel10TopTwips = 6510,
                                     .fixedImage3TopTwips = 7290,
                                     .fixedImage4TopTwips = 7395,
                                     .folderSizeList = QRect(184, 43, 182, 0),
                                     .searchSection = QRect(0, 6, 182, 262)};
    return design;
}

FormLayout formLayout(const LayoutDesign& d, FormState state, QSize outer)
{
    const double W = outer.width() * kTwipsPerPixel;
    const double H = outer.height() * kTwipsPerPixel;
    const Values v = state == FormState::Maximized ? maximized(d, W, H) : fixed(d);

    FormLayout layout;
    layout.Frame2 = QRect(pixels(d.frame2Left), pixels(d.frame2Top), pixels(v.frame2Width),
                          pixels(v.frame2Height));
    layout.Frame3 =
        QRect(pixels(v.frame3Left), pixels(d.frame3Top), kFrame3ShownWidth, pixels(v.frame3Height));
    layout.Frame4 =
        QRect(kFrame4Left, pixels(v.frame4Top), pixels(v.frame4Width), pixels(d.frame4Height));
    layout.filePathList =
        QRect(0, kListTopInFrame, fromTwips(v.filePathListWidth), fromTwips(v.filePathListHeight));
    layout.mediaPanel = QRect(fromTwips(v.mediaPanelLeft), kMediaPanelTop,
                              fromTwips(kMediaPanelWidthTwips), kMediaPanelHeight);
    layout.Label5 = QRect(0, 0, fromTwips(v.label5Width), kBandHeight);
    const int label1_6Left = fromTwips(v.label1_6Left);
    // QRect::right() is left + width - 1, hence the + 1. In the fixed list layout Label5 is 319
    // pixels wide and Label1_6 starts at 250, which leaves it 69; max keeps the width from going
    // negative when the start lies past Label5's end.
    layout.Label1_6 =
        QRect(label1_6Left, kSelectionLabelTop,
              std::max(0, layout.Label5.right() + 1 - label1_6Left), kSelectionLabelHeight);
    layout.Text1 =
        QRect(fromTwips(kText1LeftTwips), kText1Top, fromTwips(v.text1Width), kPathBoxHeight);
    layout.Text2 = layout.Text1.translated(0, kText2Top - kText1Top);
    layout.folderSizeList = d.folderSizeList;
    // Only the copy in layout is changed; the shared design keeps its own rectangle.
    layout.folderSizeList.setHeight(pixels(v.folderSizeListHeight));
    layout.fileNameList =
        QRect(0, kListTopInFrame, kFrame3ShownWidth, fromTwips(v.fileNameListHeight));
    layout.Label10 = at(kLabel10, v.label10Top);
    layout.Image3 = at(kImage3, v.image3Top);
    layout.Image4 = at(kImage4, v.image4Top);
    layout.label8Enabled = v.label8Enabled;
    layout.showGoToPanel = v.showGoToPanel;
    return layout;
}
