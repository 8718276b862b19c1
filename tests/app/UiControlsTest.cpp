// The window toolkit's own behaviour: the form's event order, the bevelled panel, the image
// control, and the buttons and check boxes.

#include "platform/graphics/TBitmap.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPixelStyle.h"
#include "support/ErrorBoxWatcher.h"

#include <QApplication>
#include <QResizeEvent>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QtTest/QTest>

#include "support/TPaintCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A window with one client-aligned panel holding one client-aligned child, which records the
// order of its events and where the child was when each resize was reported.
class TRecordingForm : public TForm {
public:
    // Takes "create" and "resize" in the order the handlers ran, so one list shows both order and
    // number.
    std::vector<std::string> Events;
    // Grows by one entry with each "resize" in Events, so the last entries of the two lists belong
    // to the same event.
    std::vector<QRect> ChildAtResize;
    // Panel and Child stay null until LoadLayout has run; after that their Qt parents own and
    // delete them.
    TPanel* Panel = nullptr;
    QWidget* Child = nullptr;

protected:
    void LoadLayout() override
    {
        Panel = new TPanel(this);
        // The two bevels take one pixel each, so the child should lie 2 pixels inside the panel on
        // every side.
        Panel->BevelOuter = TBevelCut::bvRaised;
        Panel->BevelInner = TBevelCut::bvLowered;
        // This size is only a starting value that client alignment has to replace; the sizes
        // checked later cannot come from it.
        Panel->setGeometry(0, 0, 10, 10);
        AddControl(Panel, TAlign::alClient);
        Child = new QWidget(Panel);
        AddControl(Child, TAlign::alClient);
        OnCreate = [this](TObject*) { Events.push_back("create"); };
        OnResize = [this](TObject*) {
            Events.push_back("resize");
            ChildAtResize.push_back(Child->geometry());
        };
        resize(120, 80);
        // Even a size event delivered while loading must not reach the handler.
        QResizeEvent early(QSize(120, 80), QSize(0, 0));
        // sendEvent delivers at once, while LoadLayout is still running and OnResize is already
        // set. If the form passed the event on, "resize" would stand before "create" in Events.
        QCoreApplication::sendEvent(this, &early);
    }
};

} // namespace

TEST(UiControlsTest, FormRaisesCreateAfterLoadingAndResizeOnlyAfterAligning)
{
    TRecordingForm form;
    form.Create();
    // Comparing the whole list also shows that the early size event left no entry.
    EXPECT_EQ(form.Events, std::vector<std::string>{"create"});

    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Showing may bring more than one resize, so the count is only a lower bound. The assertion is
    // fatal because Events[1] is read next.
    ASSERT_GE(form.Events.size(), 2u);
    EXPECT_EQ(form.Events[1], "resize");
    // 120 x 80 less 2 pixels on each side leaves 116 x 76. The handler read this geometry itself,
    // so a form that aligned after raising the event would have recorded the old one.
    EXPECT_EQ(form.ChildAtResize.back(), QRect(2, 2, 116, 76));

    // No message loop runs before the checks, so the alignment and the handler must both have
    // finished inside resize(): 200 - 4 = 196 and 50 - 4 = 46.
    form.resize(200, 50);
    EXPECT_EQ(form.Events.back(), "resize");
    EXPECT_EQ(form.ChildAtResize.back(), QRect(2, 2, 196, 46));
}

TEST(UiControlsTest, UpdateCarriesOutAPendingRepaintAndRepaintPaintsAtOnce)
{
    TRecordingForm form;
    form.Create();
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Paints left over from showing the window are worked off before the counter is installed, so
    // that it counts only those the test causes.
    QCoreApplication::processEvents();
    TPaintCounter paints;
    form.Child->installEventFilter(&paints);

    // Qt's update() only schedules a paint, so the count must stay at 0 until the form's Update
    // carries it out.
    form.Child->update();
    EXPECT_EQ(paints.Count, 0);
    form.Update();
    EXPECT_EQ(paints.Count, 1);
    // With nothing pending a second Update must not paint again.
    form.Update();
    EXPECT_EQ(paints.Count, 1);

    // Nothing is pending here either, so this paint can come only from Repaint itself.
    form.Repaint();
    EXPECT_EQ(paints.Count, 2);
}

TEST(UiControlsTest, AFailingHandlerEndsInTheErrorBoxNotInQt)
{
    TButton button(nullptr);
    int calls = 0;
    button.OnClick = [&calls](TObject*) {
        ++calls;
        throw std::runtime_error("Disk on fire");
    };
    TSeenBox seen;
    // This has to come before the click: click() does not return until the box is closed, and only
    // the queued answer closes it.
    AnswerNextMessageBox(seen);
    button.click();
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(seen.Seen);
    EXPECT_TRUE(seen.Modal);
    // The thrown text has no full stop; the box is expected to add it.
    EXPECT_EQ(seen.Text, "Disk on fire.");
    EXPECT_EQ(seen.Title, "Uicontrolstest");
    EXPECT_EQ(seen.Icon, QMessageBox::Critical);
    EXPECT_EQ(seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(UiControlsTest, PanelDrawsARaisedOuterAndALoweredInnerBevel)
{
    TPanel panel(nullptr);
    panel.BevelOuter = TBevelCut::bvRaised;
    panel.BevelInner = TBevelCut::bvLowered;
    panel.resize(10, 8);
    EXPECT_EQ(panel.AlignInset(), 2);
    // grab() renders the panel without a window on the screen, so the test need not show it.
    const QImage image = panel.grab().toImage();
    const QPalette& colours = panel.palette();
    const QRgb light = colours.color(QPalette::Light).rgb();
    const QRgb dark = colours.color(QPalette::Dark).rgb();
    const QRgb face = colours.color(QPalette::Button).rgb();
    // With equal colours the pixel checks below could not tell a raised edge from a lowered one.
    ASSERT_NE(light, dark);
    // On a panel of 10 x 8 the outer bevel runs along x 0 and 9, y 0 and 7, the inner one along x
    // 1 and 8, y 1 and 6, and the face fills x 2 to 7, y 2 to 5. The corners where light meets
    // dark are listed too, since they show which edge is drawn over the other: dark for the outer
    // bevel, light at the inner bottom-left.
    const struct {
        int X, Y;
        QRgb Colour;
        const char* Where;
    } pixels[] = {
        {0, 0, light, "outer top-left"},   {5, 0, light, "outer top"},      {0, 4, light, "outer left"},
        {9, 0, dark, "outer top-right"},   {9, 4, dark, "outer right"},     {0, 7, dark, "outer bottom-left"},
        {5, 7, dark, "outer bottom"},      {1, 1, dark, "inner top-left"},  {5, 1, dark, "inner top"},
        {8, 4, light, "inner right"},      {5, 6, light, "inner bottom"},   {1, 6, light, "inner bottom-left"},
        {2, 2, face, "inside"},            {7, 5, face, "inside"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(image.pixel(p.X, p.Y), p.Colour) << p.Where << " (" << p.X << ", " << p.Y << ")";

    TPanel flat(nullptr);
    flat.BevelOuter = TBevelCut::bvNone;
    flat.BevelInner = TBevelCut::bvNone;
    EXPECT_EQ(flat.AlignInset(), 0);
}

TEST(UiControlsTest, ImageShowsItsOwnCopyUnscaledAtTheTopLeftAndRepaintsOnChange)
{
    QWidget window;
    window.resize(40, 30);
    TImage image(&window);
    image.setGeometry(0, 0, 40, 30);
    TBitmap source;
    source.SetHeight(10);
    source.SetWidth(20);
    image.SetPicture(source);
    ASSERT_NE(image.Picture(), nullptr);
    // The control must hold a bitmap of its own; the check on source further down shows that
    // drawing into it leaves the original white.
    EXPECT_NE(image.Picture(), &source);
    EXPECT_EQ(image.Picture()->Width(), 20);
    EXPECT_EQ(image.Picture()->Height(), 10);

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TPaintCounter paints;
    image.installEventFilter(&paints);

    // (19, 9) and (0, 0) are opposite corners of the 20 x 10 picture, so a shifted, scaled or
    // flipped drawing would miss at least one of them.
    image.Picture()->ScanLine(9)[19] = 0x123456;
    image.Picture()->ScanLine(0)[0] = 0xABCDEF;
    image.Picture()->Changed();
    QCoreApplication::processEvents();
    // Qt may add paints of its own, so only the lower bound is certain.
    EXPECT_GE(paints.Count, 1);

    const QImage shown = image.grab().toImage();
    // The grabbed image has an opaque alpha byte above the colour, so 0xABCDEF is read back as
    // 0xFFABCDEF.
    EXPECT_EQ(shown.pixel(0, 0), 0xFFABCDEFu);
    EXPECT_EQ(shown.pixel(19, 9), 0xFF123456u);
    EXPECT_EQ(shown.pixel(1, 1), 0xFFFFFFFFu);
    // Outside the picture the control shows its parent's ground, not a stretched picture.
    EXPECT_NE(shown.pixel(20, 9), 0xFF123456u);
    // Both points lie outside the 20 x 10 picture and must show the same ground.
    EXPECT_EQ(shown.pixel(25, 20), shown.pixel(39, 29));
    EXPECT_EQ(source.Pixel(0, 0), clWhite);

    // The bitmap is converted for Qt once per change, not at every paint: pixels written without
    // a change report are not seen until one comes.
    image.Picture()->ScanLine(5)[5] = 0x0000FF;
    // grab() paints the control anew, yet the pixel is still white, because the image converted at
    // the last change is used again.
    EXPECT_EQ(image.grab().toImage().pixel(5, 5), 0xFFFFFFFFu);
    image.Picture()->Changed();
    EXPECT_EQ(image.grab().toImage().pixel(5, 5), 0xFF0000FFu);
}

TEST(UiControlsTest, FormIconIsTheBitmapWithItsClearColourTransparent)
{
    constexpr TColor Clear = 0xFF00FF;
    TBitmap icon;
    icon.SetHeight(32);
    icon.SetWidth(32);
    // Columns 0 to 15 become clear and 16 to 31 keep the bitmap's white, so the checks at x = 15
    // and x = 16 test both sides of the border.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x)
            icon.ScanLine(y)[x] = Clear;
    icon.ScanLine(3)[20] = 0x123456;

    const QImage converted = BitmapToImage(icon, Clear);
    EXPECT_EQ(qAlpha(converted.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(converted.pixel(15, 31)), 0);
    EXPECT_EQ(converted.pixel(16, 0), 0xFFFFFFFFu);
    EXPECT_EQ(converted.pixel(20, 3), 0xFF123456u);

    TRecordingForm form;
    form.Create();
    form.SetIcon(icon, Clear);
    // A pixmap may hand back another pixel format; converting to ARGB32 makes alpha and colour
    // comparable with plain numbers.
    const QImage shown = form.windowIcon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(shown.pixel(4, 4)), 0);
    EXPECT_EQ(shown.pixel(20, 3), 0xFF123456u);
}

TEST(UiControlsTest, EnterAndSpacePressAFocusedButton)
{
    // The window is a plain widget and not a dialog, so no dialog's default-button handling can
    // turn Return into a click.
    QWidget window;
    TButton button(&window);
    int clicks = 0;
    button.OnClick = [&clicks](TObject* sender) {
        EXPECT_NE(sender, nullptr);
        ++clicks;
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    button.setFocus();
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Name;
    } keys[] = {
        {Qt::Key_Return, Qt::NoModifier, "Return"},
        {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},
    };
    int expected = 0;
    for (const auto& k : keys) {
        QTest::keyClick(&button, k.Key, k.Modifiers);
        // The expected number rises by one for each key, so a key that clicks twice fails just as
        // one that does nothing.
        EXPECT_EQ(clicks, ++expected) << k.Name;
    }
    QTest::keyClick(&button, Qt::Key_A);
    EXPECT_EQ(clicks, expected);
}

TEST(UiControlsTest, CheckBoxReportsChangesByTheUserOnly)
{
    QWidget window;
    TCheckBox box(&window);
    box.setGeometry(0, 0, 92, 16);
    box.setText("Labels");
    std::vector<bool> seen;
    // The state is read inside the handler, so the list also shows that the box has changed before
    // it reports.
    box.OnClick = [&](TObject*) { seen.push_back(box.Checked()); };
    // A change made by the program must stay silent; it also sets the starting state for the
    // clicks below.
    box.setChecked(true);
    EXPECT_TRUE(seen.empty());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The box starts checked, so two clicks report false and then true.
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(box.isTristate());
}

namespace {

// The resolution at which Qt's styles use their metrics as written.
constexpr qreal BaseDpi = 96.0;

// A check box's style option as a screen of the given resolution would give it.
QStyleOptionButton CheckBoxOptionAt(qreal dpi, QImage& device)
{
    // Qt takes an image's resolution in whole dots per metre: 96 / 0.0254 is 3779.5, rounded to
    // 3780, which is 96.01 dots per inch again.
    constexpr qreal InchesPerMetre = 1 / 0.0254;
    // Nothing is drawn on this single pixel; the image only carries the resolution to the font
    // metrics.
    device = QImage(1, 1, QImage::Format_RGB32);
    device.setDotsPerMeterX(static_cast<int>(std::lround(dpi * InchesPerMetre)));
    device.setDotsPerMeterY(static_cast<int>(std::lround(dpi * InchesPerMetre)));
    QFont font("MS Sans Serif");
    // A size in pixels does not grow with the resolution, so the options differ in their dpi and
    // not in the size of the font.
    font.setPixelSize(11);
    QStyleOptionButton option;
    option.fontMetrics = QFontMetrics(font, &device);
    option.text = "Construction";
    option.rect = QRect(0, 0, 92, 16);
    return option;
}

} // namespace

TEST(UiControlsTest, PixelStyleKeepsTheCheckBoxSizesOfTheBaseResolutionAtEveryResolution)
{
    const QStyle::PixelMetric metrics[] = {QStyle::PM_IndicatorWidth, QStyle::PM_IndicatorHeight,
                                           QStyle::PM_CheckBoxLabelSpacing, QStyle::PM_ButtonMargin,
                                           QStyle::PM_DefaultFrameWidth, QStyle::PM_FocusFrameHMargin};
    const std::unique_ptr<QStyle> windows(QStyleFactory::create("Windows"));
    ASSERT_NE(windows, nullptr);
    TPixelStyle pixels(QStyleFactory::create("Windows"));
    QImage baseDevice;
    const QStyleOptionButton base = CheckBoxOptionAt(BaseDpi, baseDevice);
    // Makes sure that the rounding to dots per metre has not moved the base away from 96.
    ASSERT_EQ(base.fontMetrics.fontDpi(), BaseDpi);

    // Without the proxy the square grows: the fault this style exists for.
    QImage largeDevice;
    const QStyleOptionButton large = CheckBoxOptionAt(144, largeDevice);
    EXPECT_GT(windows->pixelMetric(QStyle::PM_IndicatorWidth, &large),
              windows->pixelMetric(QStyle::PM_IndicatorWidth, &base));

    // At 96 dpi the proxy must change nothing; the others are 1.25, 1.5 and 2 times the base. No
    // widget is passed, so the resolution can reach the style only through the option.
    for (const qreal dpi : {96.0, 120.0, 144.0, 192.0}) {
        QImage device;
        const QStyleOptionButton option = CheckBoxOptionAt(dpi, device);
        for (const QStyle::PixelMetric metric : metrics)
            EXPECT_EQ(pixels.pixelMetric(metric, &option), windows->pixelMetric(metric, &base))
                << "metric " << metric << " at " << dpi << " dpi";
        // Sizes alone do not fix the square's place, so its rectangle within the 92 x 16 box is
        // compared as well.
        EXPECT_EQ(pixels.subElementRect(QStyle::SE_CheckBoxIndicator, &option, nullptr),
                  windows->subElementRect(QStyle::SE_CheckBoxIndicator, &base, nullptr))
            << dpi << " dpi";
    }
}
