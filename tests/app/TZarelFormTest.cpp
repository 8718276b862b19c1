// The main window in-process on Qt's offscreen platform: its stored layout, the step cycle, the
// check boxes, resizing, saving with a failure, the keyboard and the end of the program.

#include "app/TZarelForm.h"
#include "model/ConstructionCycle.h"
#include "model/drawing/TStepMotion.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TPixelStyle.h"
#include "platform/ui/TPopupMenu.h"
#include "platform/ui/TTimer.h"
#include "support/BmpDecoder.h"
#include "support/ErrorBoxWatcher.h"
#include "support/FileReader.h"
#include "support/PictureComparison.h"
#include "support/PngDecoder.h"
#include "support/RenderTool.h"
#include "support/TApplicationTestAccess.h"
#include "support/TestPictures.h"
#include "support/TTempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileDialog>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QtTest/QTest>

#include "support/TPaintCounter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

// Drives the real form through its buttons, keys, menu and dialogs, and compares its picture with
// one that a second, windowless TZarel draws after the same number of steps. The fixture creates
// the form inside a temporary current folder and frees it afterwards; the inspector gives access
// to the form's inner state. Expected values follow from the number of presses: with the four
// steps Scale, Reflect, Connect and Complete, p presses give step index p % 4 and n = p / 4. A
// modal dialog blocks the call that opens it, so its answers are queued on the message loop
// beforehand.
class TZarelFormInspector {
public:
    static std::int32_t StepIndex(const TZarelForm& form) { return form.StepIndex; }
    // Null when the form's creation has failed, so a caller that dereferences the result needs a
    // form whose FormCreate went through.
    static TZarel* Model(const TZarelForm& form) { return form.Model.get(); }
    static TBitmap* TemplateBitmap(const TZarelForm& form) { return form.TemplateBitmap.get(); }
    // Not const, unlike the others, because the animation tests put their own clock into the
    // playback.
    static TStepPlayback& Playback(TZarelForm& form) { return form.Playback; }
};

namespace {

namespace fs = std::filesystem;
using Inspect = TZarelFormInspector;


// The picture the model draws on its own after the given presses, flags and a final re-fit.
TBitmap ReferencePicture(int width, int height, int presses, bool construction, bool labels, bool edgeColours = false)
{
    // Built with the application's own surface defaults, as the window's picture is. Another
    // PixelsPerInch or TextColor could draw the same figure with other pixels and fail the
    // comparison.
    TBitmap bitmap(Application->SurfaceDefaults());
    bitmap.SetHeight(height);
    bitmap.SetWidth(width);
    TZarel model(bitmap);
    PerformSteps(model, static_cast<std::uint64_t>(presses));
    // The switches are set after all the steps, whenever the tested window was switched. That
    // works because they change how the figure is drawn and not the figure, so the end state alone
    // decides the picture.
    if (!construction)
        model.SetConstructionOff();
    if (!labels)
        model.SetLabelsOff();
    if (edgeColours)
        model.SetEdgeColoursOn();
    model.Resize(width, height);
    return bitmap;
}

class TZarelFormTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body but still run TearDown. Home and
    // Form are therefore set before the assertion that can fail.
    void SetUp() override
    {
        Home = fs::current_path();
        // Pic writes to the current folder, so each test gets an empty one; several tests rely on
        // this when they list the folder or expect nothing in it.
        fs::current_path(Folder);

        Application->CreateForm(ZarelForm);
        Form = ZarelForm;
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }

    // The form is freed while its folder is still current. The global is then cleared so that it
    // does not point at the freed form, and the old folder is made current before Dir, a member,
    // is destroyed.
    void TearDown() override
    {
        TApplicationTestAccess::FreeForm(*Application, Form);
        ZarelForm = nullptr;
        fs::current_path(Home);
    }

    // Dereferences without a check: this holds only because the fixture's form was created with a
    // working model.
    TZarel& Model() { return *Inspect::Model(*Form); }
    TBitmap& Picture() { return *Form->Img->Picture(); }
    void Press(int times)
    {
        for (int i = 0; i < times; ++i)
            Form->NextBtn->click();
    }
    // The pending events are run so that the new layout and picture are in place on return. The
    // assertion leaves only this helper, not the test that called it, and it also shows that the
    // window took the size as asked, even one as low as 30.
    void ResizeWindow(int width, int height)
    {
        Form->resize(width, height);
        QCoreApplication::processEvents();
        ASSERT_EQ(Form->size(), QSize(width, height));
    }
    // Shortcuts and keyboard focus need an active window, so tests that send keys call this first.
    // Tests that only click controls or trigger menu items can do without it.
    void Activate()
    {
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
    }

    fs::path Home;
    // Folder is initialised from Dir, and members are initialised in the order of their
    // declaration, so Dir has to stay above it.
    const TTempDir Dir;
    const fs::path Folder = Dir.Path();
    TZarelForm* Form = nullptr;
};

} // namespace

TEST_F(TZarelFormTest, CreationGivesTheStoredLayoutAndTheFirstPicture)
{
    // Bounds are relative to the parent. The parts add up: the panels 261 + 36 give the client
    // height 297, 159 + 101 give the width 260, and the picture is CubePanel less an inset of 2 on
    // each side, 260 - 4 by 261 - 4.
    const struct {
        const char* Name;
        QWidget* Control;
        QWidget* Parent;
        QRect Bounds;
    } controls[] = {
        {"CubePanel", Form->CubePanel, Form, {0, 0, 260, 261}},
        {"Img", Form->Img, Form->CubePanel, {2, 2, 256, 257}},
        {"CtrlPanel", Form->CtrlPanel, Form, {0, 261, 260, 36}},
        {"Panel1", Form->Panel1, Form->CtrlPanel, {0, 0, 159, 36}},
        {"QuitBtn", Form->QuitBtn, Form->Panel1, {55, 4, 50, 28}},
        {"NextBtn", Form->NextBtn, Form->Panel1, {4, 4, 50, 28}},
        {"PicBtn", Form->PicBtn, Form->Panel1, {106, 4, 50, 28}},
        {"Panel2", Form->Panel2, Form->CtrlPanel, {159, 0, 101, 36}},
        {"CBConstruction", Form->CBConstruction, Form->Panel2, {4, 2, 92, 16}},
        {"CBLabel", Form->CBLabel, Form->Panel2, {4, 17, 92, 16}},
    };
    for (const auto& c : controls) {
        ASSERT_NE(c.Control, nullptr) << c.Name;
        EXPECT_EQ(c.Control->parentWidget(), c.Parent) << c.Name;
        EXPECT_EQ(c.Control->geometry(), c.Bounds) << c.Name;
        EXPECT_EQ(c.Control->font().pixelSize(), 11) << c.Name;
    }
    EXPECT_EQ(Form->NextBtn->text(), "Next");
    EXPECT_EQ(Form->QuitBtn->text(), "Quit");
    EXPECT_EQ(Form->PicBtn->text(), "Pic");
    EXPECT_EQ(Form->CBConstruction->text(), "Construction");
    EXPECT_EQ(Form->CBLabel->text(), "Labels");
    for (TPanel* panel : {Form->CubePanel, Form->Panel1, Form->Panel2})
        EXPECT_EQ(panel->AlignInset(), 2);
    EXPECT_EQ(Form->CtrlPanel->AlignInset(), 0);

    EXPECT_EQ(Form->windowTitle(), "Zarel");
    EXPECT_EQ(Form->size(), QSize(260, 297));
    // QFont reports the family that was asked for, so this holds even where that font is not
    // installed and another is drawn in its place.
    EXPECT_EQ(Form->font().family(), "MS Sans Serif");
    // The application's style is a proxy: TPixelStyle wraps Qt's own "windows" style, and both
    // layers are checked because the base style still draws what the proxy leaves alone.
    const auto* style = dynamic_cast<const TPixelStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), "windows");
    EXPECT_FALSE(Form->windowIcon().pixmap(32, 32).isNull());
    const QRect screen = Form->screen()->geometry();
    const QRect outer = Form->frameGeometry();
    // The frame is centred, not the client area, so the expected corner is worked out from the
    // outer size.
    EXPECT_EQ(outer.topLeft(), QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));

    EXPECT_EQ(Inspect::StepIndex(*Form), 0);
    EXPECT_TRUE(Form->CBConstruction->Checked());
    EXPECT_TRUE(Form->CBLabel->Checked());
    EXPECT_TRUE(Model().ShowConstruction());
    EXPECT_TRUE(Model().ShowLabels());
    EXPECT_EQ(Model().N(), 0);
    // At n = 0 the figure is a single point. No step has been made yet, but the start already
    // counts as a completed cycle, hence the name "Complete" below together with step index 0.
    EXPECT_EQ(Model().Vertices().Count(), 1u);
    EXPECT_EQ(Model().StepName(), "Complete");

    // The model draws on the picture's own bitmap, not on the template it was copied from.
    ASSERT_NE(Form->Img->Picture(), nullptr);
    EXPECT_EQ(&Model().Bitmap(), Form->Img->Picture());
    ASSERT_NE(Inspect::TemplateBitmap(*Form), nullptr);
    EXPECT_NE(Inspect::TemplateBitmap(*Form), Form->Img->Picture());
    EXPECT_EQ(Inspect::TemplateBitmap(*Form)->Width(), 256);
    EXPECT_EQ(Inspect::TemplateBitmap(*Form)->Height(), 257);
    EXPECT_EQ(Picture().Width(), 256);
    EXPECT_EQ(Picture().Height(), 257);
    EXPECT_EQ(Picture().Defaults().PixelsPerInch, Application->SurfaceDefaults().PixelsPerInch);
    EXPECT_EQ(Picture().Defaults().TextColor, Application->SurfaceDefaults().TextColor);
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, 0, true, true), Picture()));
    // What the control paints must equal the bitmap pixel for pixel, so scaling or an offset of
    // one pixel would fail. Both sides are in RGB32 because images of different formats do not
    // compare as equal in a useful way.
    EXPECT_EQ(Form->Img->grab().toImage().convertToFormat(QImage::Format_RGB32), BitmapToImage(Picture()));
}

TEST_F(TZarelFormTest, NextRunsTheStepCycleAndShowsEachPictureAtOnce)
{
    // Presses are counted from the start, not from the row before. The vertices double at Reflect,
    // the second press of a cycle, while N rises only at Complete, the fourth: 6 presses would
    // already give 4 vertices with N still 1.
    const struct {
        int Presses;
        const char* StepName;
        int StepIndex;
        int N;
        std::size_t Vertices;
    } cases[] = {
        {1, "Scale", 1, 0, 1},    {2, "Reflect", 2, 0, 2},  {3, "Connect", 3, 0, 2},  {4, "Complete", 0, 1, 2},
        {5, "Scale", 1, 1, 2},    {8, "Complete", 0, 2, 4}, {12, "Complete", 0, 3, 8},
    };
    TPaintCounter paints;
    Form->Img->installEventFilter(&paints);
    int done = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Presses);
        while (done < c.Presses) {
            // No message loop runs between the two readings of the counter, so a repaint merely
            // scheduled for later would leave the count unchanged and fail the check.
            const int before = paints.Count;
            Form->NextBtn->click();
            ++done;
            // Repainted inside the handler, with no help from the message loop.
            EXPECT_GT(paints.Count, before);
        }
        EXPECT_EQ(Model().StepName(), c.StepName);
        EXPECT_EQ(Inspect::StepIndex(*Form), c.StepIndex);
        EXPECT_EQ(Model().N(), c.N);
        EXPECT_EQ(Model().Vertices().Count(), c.Vertices);
        EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, c.Presses, true, true), Picture()));
        EXPECT_EQ(Form->Img->grab().toImage().convertToFormat(QImage::Format_RGB32), BitmapToImage(Picture()));
    }
}

TEST_F(TZarelFormTest, AStepShowsTheBusyCursorWhileItDraws)
{
    std::vector<bool> busyWhileDrawing;
    // The subscriber is called as the bitmap changes, which is in the middle of the step, so it
    // can see a cursor that is already gone when click() returns.
    const int id = Picture().Subscribe([&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyWhileDrawing.push_back(cursor != nullptr && cursor->shape() == Qt::WaitCursor);
    });
    Form->NextBtn->click();
    Picture().Unsubscribe(id);
    // Without this check the next one would pass on an empty list, that is, if the bitmap had
    // never reported a change.
    ASSERT_FALSE(busyWhileDrawing.empty());
    EXPECT_EQ(std::count(busyWhileDrawing.begin(), busyWhileDrawing.end(), false), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor is back once the step is done";
}

TEST_F(TZarelFormTest, BackAndBackspaceTakeTheStepsBackToTheStartWhereTheyDoNothing)
{
    Activate();
    // Both ways must behave alike, so they run through the same checks on the same form. The
    // shortcut is sent to the form and not to a button, as the key belongs to the window as a
    // whole.
    const struct {
        const char* Way;
        std::function<void()> Back;
    } ways[] = {
        {"Backspace", [this] { QTest::keyClick(Form, Qt::Key_Backspace); }},
        {"the menu's Back", [this] { Form->BackItem->trigger(); }},
    };
    TPaintCounter paints;
    Form->Img->installEventFilter(&paints);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Way);
        // Six presses cross the end of a cycle, so going back must also undo a Complete: from 4
        // steps left (index 0, N 1) to 3 left (index 3, N 0).
        const int presses = StepsPerCycle + 2;
        Press(presses);
        for (int left = presses - 1; left >= 0; --left) {
            const int before = paints.Count;
            way.Back();
            EXPECT_GT(paints.Count, before) << "shown before the handler returns";
            EXPECT_EQ(Inspect::StepIndex(*Form), left % StepsPerCycle);
            EXPECT_EQ(Model().N(), left / StepsPerCycle);
            EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, left, true, true), Picture())) << left << " steps left";
        }
        // A copy of the picture at the start. One more Back must leave it as it is, and must not
        // turn the step index negative or wrap it round to 3.
        const TBitmap start(Picture());
        way.Back();
        EXPECT_EQ(Inspect::StepIndex(*Form), 0);
        EXPECT_EQ(Model().StepName(), "Complete");
        EXPECT_TRUE(SamePicture(start, Picture()));
        // Next goes on from the start.
        Press(1);
        EXPECT_EQ(Model().StepName(), "Scale");
        // Takes back the one step just made, so that the second way also begins with no steps
        // done; otherwise its expected counts would be off by one.
        QTest::keyClick(Form, Qt::Key_Backspace);
    }
    // The key is no stop of the keyboard order, and the focus stays where it was.
    EXPECT_EQ(QApplication::focusWidget(), Form->NextBtn);
}

TEST_F(TZarelFormTest, PicAfterBackSavesWhatTheRendererGivesForTheStepsBefore)
{
    Activate();
    // Eleven presses less one Back leave ten steps, n = 2 at Reflect, which is where the 02 and
    // the R of the file name come from.
    Press(2 * StepsPerCycle + 3);
    QTest::keyClick(Form, Qt::Key_Backspace);
    Form->PicBtn->click();
    const TTempDir rendered;
    // The renderer is given the ten steps directly and has never gone back. Equal files therefore
    // show that Back leaves no trace in the saved picture.
    const TRunResult run = RunRender(rendered.Path(), "--steps " + std::to_string(2 * StepsPerCycle + 2));
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The names are compared first, and exactly one file is required, so that front() below has
    // something to return and an extra file does not go unnoticed.
    ASSERT_EQ(Dir.FileNames(), rendered.FileNames());
    ASSERT_EQ(Dir.FileNames().size(), 1u);
    const std::string name = Dir.FileNames().front();
    EXPECT_EQ(name, "Zarel02R.bmp");
    EXPECT_TRUE(ReadWholeFile(Folder / name) == ReadWholeFile(rendered.Path() / name)) << "the files differ";
}

TEST_F(TZarelFormTest, CheckBoxRedrawsAtOnceAndChangesNothingElse)
{
    const struct {
        const char* Name;
        TCheckBox* Box;
        bool Construction;
        bool Labels;
    } boxes[] = {
        {"Construction", Form->CBConstruction, false, true},
        {"Labels", Form->CBLabel, true, false},
    };
    // Nine presses stop at a Scale with n = 2, a state in which construction and labels are both
    // drawn, so switching either one off has to change pixels.
    Press(2 * StepsPerCycle + 1);
    const TBitmap before(Picture());
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.Name);
        // A real mouse click inside the 92 by 16 control, not a call that sets the state, so the
        // path from the mouse to the redraw is tested as a whole.
        QTest::mouseClick(b.Box, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
        EXPECT_FALSE(b.Box->Checked());
        EXPECT_EQ(Model().ShowConstruction(), b.Construction);
        EXPECT_EQ(Model().ShowLabels(), b.Labels);
        // Guards the comparison that follows: if the switch drew nothing different, a box that
        // failed to redraw could go unseen.
        EXPECT_NE(PixelsOf(Picture()), PixelsOf(before));
        EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, 2 * StepsPerCycle + 1, b.Construction, b.Labels), Picture()));
        EXPECT_EQ(Inspect::StepIndex(*Form), 1);
        EXPECT_EQ(Model().N(), 2);
        EXPECT_EQ(Model().Vertices().Count(), 4u);
        EXPECT_EQ(Model().StepName(), "Scale");

        // The second click restores the box, which the next row needs, since each row expects the
        // other box to be checked.
        QTest::mouseClick(b.Box, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
        EXPECT_TRUE(b.Box->Checked());
        EXPECT_TRUE(SamePicture(before, Picture()));
    }
}

TEST_F(TZarelFormTest, ResizeRefitsThePictureAndAWindowTooSmallKeepsTheLastBounds)
{
    Press(StepsPerCycle + 1);
    // Labels are switched off before the resize, to show that the new fit keeps the switches and
    // does not go back to the defaults.
    QTest::mouseClick(Form->CBLabel, Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    ASSERT_FALSE(Model().ShowLabels());

    // The control panel keeps its height of 36, so the picture gets 400 - 4 = 396 by 350 - 36 - 4
    // = 310, and the model's centre moves to half of each.
    ResizeWindow(400, 350);
    EXPECT_EQ(Form->Img->geometry(), QRect(2, 2, 396, 310));
    EXPECT_EQ(Picture().Width(), 396);
    EXPECT_EQ(Picture().Height(), 310);
    EXPECT_EQ(Model().CenterX(), 198);
    EXPECT_EQ(Model().CenterY(), 155);
    EXPECT_FALSE(Model().ShowLabels());
    EXPECT_TRUE(SamePicture(ReferencePicture(396, 310, StepsPerCycle + 1, true, false), Picture()));
    EXPECT_EQ(Inspect::StepIndex(*Form), 1);
    EXPECT_EQ(Model().N(), 1);
    EXPECT_EQ(Model().StepName(), "Scale");

    // The control panel stays 36 high at the bottom, so its top is 30 - 36 = -6 and no height is
    // left for CubePanel. That panel then keeps its last bounds, width included, and the picture
    // is not fitted to an empty area.
    ResizeWindow(300, 30);
    EXPECT_EQ(Form->CtrlPanel->geometry(), QRect(0, -6, 300, 36));
    EXPECT_EQ(Form->CubePanel->geometry(), QRect(0, 0, 400, 314));
    EXPECT_EQ(Form->Img->geometry(), QRect(2, 2, 396, 310));
    EXPECT_EQ(Picture().Width(), 396);
    EXPECT_EQ(Picture().Height(), 310);
    EXPECT_TRUE(SamePicture(ReferencePicture(396, 310, StepsPerCycle + 1, true, false), Picture()));
}

TEST_F(TZarelFormTest, FailedPicShowsTheErrorBoxAndChangesNothing)
{
    Press(StepsPerCycle);
    // Four presses complete n = 1. A completed figure has no step letter in its file name, unlike
    // the R, S and C names elsewhere.
    const fs::path file = Folder / "Zarel01.bmp";
    std::ofstream(file) << "an older picture";
    // Read-only, so that opening the file for writing fails and the older content can be checked
    // afterwards.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TBitmap before(Picture());

    TSeenBox seen;
    // Armed before the click: the error box is modal, and click() does not return until it has
    // been answered.
    AnswerNextMessageBox(seen);
    Form->PicBtn->click();
    ASSERT_TRUE(seen.Seen);
    EXPECT_TRUE(seen.Modal);
    EXPECT_EQ(seen.Text, "Cannot create file Zarel01.bmp.");
    // The box is titled with the application's title, which comes from the name of the test
    // program: the first letter stays and the later ones are lowered.
    EXPECT_EQ(seen.Title, "Tzarelformtest");
    EXPECT_EQ(seen.Icon, QMessageBox::Critical);
    EXPECT_EQ(seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    EXPECT_EQ(ReadFileText(file), "an older picture");
    EXPECT_EQ(Inspect::StepIndex(*Form), 0);
    EXPECT_EQ(Model().N(), 1);
    EXPECT_TRUE(SamePicture(before, Picture()));

    // The failure must not leave the form stuck, so the cycle has to go on from where it was.
    Form->NextBtn->click();
    EXPECT_EQ(Model().StepName(), "Scale");
    EXPECT_EQ(Inspect::StepIndex(*Form), 1);
}

TEST_F(TZarelFormTest, PicWritesThePictureShownToTheCurrentFolder)
{
    Press(StepsPerCycle);
    Form->PicBtn->click();
    const fs::path file = Folder / "Zarel01.bmp";
    ASSERT_TRUE(fs::exists(file));
    // The size is worked out for the whole picture, 256 by 257, so a file cut short or saved at
    // another size fails here.
    EXPECT_EQ(fs::file_size(file), BmpFileSize(256, 257));
}

TEST_F(TZarelFormTest, EnterAtStartPressesNext)
{
    Activate();
    ASSERT_EQ(QApplication::focusWidget(), Form->NextBtn);
    // Return is sent to the focused widget, which is the Next button at start, as the assertion
    // before makes sure.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Model().StepName(), "Scale");
    EXPECT_EQ(Inspect::StepIndex(*Form), 1);
}

TEST_F(TZarelFormTest, TabFollowsTheKeyboardOrder)
{
    Activate();
    // The order begins and ends with Next, so the last press of Tab also checks that the focus
    // wraps round.
    const QWidget* order[] = {Form->NextBtn, Form->QuitBtn, Form->PicBtn, Form->CBConstruction, Form->CBLabel,
                              Form->NextBtn};
    EXPECT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < std::size(order); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after " << i << " presses of Tab";
    }
}

TEST_F(TZarelFormTest, QuitEndsTheMessageLoopWithStatusZero)
{
    Press(3);
    // Queued before Run, so that the click comes from inside the message loop; a click made
    // earlier would find no loop to end.
    QTimer::singleShot(0, [this] { Form->QuitBtn->click(); });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_EQ(Inspect::StepIndex(*Form), 3);
}

TEST_F(TZarelFormTest, ClosingTheWindowEndsTheMessageLoopWithStatusZero)
{
    Press(6);
    // The window is closed from inside the loop, and closing it must end the loop just as Quit
    // does.
    QTimer::singleShot(0, [this] { Form->close(); });
    EXPECT_EQ(Application->Run(), 0);
    EXPECT_FALSE(Form->isVisible());
}

namespace {

// Answers the modal dialogs of one action in turn, from inside their own message loops: each
// answer is given the dialog on top and returns whether it dealt with it.
using TAnswer = std::function<bool(QWidget* dialog)>;

// Looks at the modal dialog on top once per turn of the message loop and queues itself again until
// the answers are used up. The list is shared because each queued turn outlives the call that made
// it. turnsLeft bounds the watch, so that a dialog that never appears does not keep it going for
// ever.
void AnswerDialogs(std::shared_ptr<std::vector<TAnswer>> answers, int turnsLeft = 500)
{
    QTimer::singleShot(0, [answers, turnsLeft] {
        if (answers->empty() || turnsLeft <= 0)
            return;
        QWidget* dialog = QApplication::activeModalWidget();
        // The dialog may not be open yet, or be active but not shown. The answer stays in the list
        // and is tried again on the next turn.
        if (!dialog || !dialog->isVisible()) {
            AnswerDialogs(answers, turnsLeft - 1);
            return;
        }
        // An answer may open the next dialog and wait in it, so the watch goes on before it runs.
        const TAnswer answer = answers->front();
        // Removed before it runs: if it opens a second dialog, the nested loop there must find the
        // next answer at the front and not this one again.
        answers->erase(answers->begin());
        AnswerDialogs(answers, turnsLeft - 1);
        // An answer that did not fit its dialog goes back to the front, keeping the order. The
        // turn queued above has not run yet, or has used up only later dialogs' answers, and can
        // offer it again.
        if (!answer(dialog))
            answers->insert(answers->begin(), answer);
    });
}

// Chooses the kind of file by its filter's position and types the path, then saves.
TAnswer SaveAs(const fs::path& path, int filter)
{
    // Captures by value, since the answer runs from the message loop after the caller's
    // temporaries are gone.
    return [path, filter](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files)
            return false;
        // Chosen in the list of kinds of file, as a user chooses it.
        auto* kinds = files->findChild<QComboBox*>("fileTypeCombo");
        // The list of file kinds is a child of Qt's own dialog; where it is not found, the answer
        // declines and leaves the dialog open.
        if (!kinds)
            return false;
        kinds->setCurrentIndex(filter);
        // Setting the index from code does not emit the signals of a user's choice, so they are
        // sent by hand; otherwise the dialog would show the new kind without acting on it.
        emit kinds->activated(filter);
        emit kinds->textActivated(kinds->currentText());
        files->selectFile(QString::fromStdString(path.string()));
        // accept() is protected in QFileDialog and public in QDialog; the call is QFileDialog's.
        static_cast<QDialog*>(files)->accept();
        return true;
    };
}

TAnswer PressButton(QMessageBox::StandardButton which, QString* text = nullptr)
{
    // A box without the wanted button is declined, so an answer meant for a question cannot close
    // an error box. The text is read before the click, while the box is still open. A pointer
    // passed for it must stay valid until then.
    return [which, text](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (!box || !box->button(which))
            return false;
        if (text)
            *text = box->text();
        box->button(which)->click();
        return true;
    };
}

// Notes the folder, the kind of file and the path the save dialog offers, then cancels it.
TAnswer NoteAndCancel(QString& folder, QString& filter, QString& proposed)
{
    // Holds references to the caller's strings, which is sound because the caller stays inside
    // trigger() or keyClick() until the dialog is closed, and reads them only after that.
    return [&folder, &filter, &proposed](QWidget* dialog) {
        auto* files = qobject_cast<QFileDialog*>(dialog);
        if (!files)
            return false;
        folder = files->directory().absolutePath();
        filter = files->selectedNameFilter();
        proposed = files->selectedFiles().value(0);
        files->reject();
        return true;
    };
}

void ExpectSamePixels(const TBitmap& picture, const QImage& image)
{
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), BitmapToImage(picture));
}

// The filters in the order the dialog offers them.
[[maybe_unused]] constexpr int BmpFilter = 0;
constexpr int PngFilter = 1;
constexpr int SvgFilter = 2;

} // namespace

TEST_F(TZarelFormTest, ARightClickOnThePictureOpensItsMenu)
{
    // The event carries the point twice, in the control's and in the screen's coordinates; the
    // menu must open at the second.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(100, 120), Form->Img->mapToGlobal(QPoint(100, 120)));
    QCoreApplication::sendEvent(Form->Img, &click);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->ImgMenu));
    QStringList captions;
    // The empty captions in the expected list are the separators, so their places are checked too.
    for (const QAction* action : Form->ImgMenu->actions())
        captions << action->text();
    EXPECT_EQ(captions, QStringList({"n = 0, Complete: 1 vertex, 0 edges", "", "Back", "Copy picture",
                                     "Save picture as\u2026", "", "Animate steps", "Colour edges by direction",
                                     "Full screen"}));
    EXPECT_EQ(Form->ImgMenu->pos(), Form->Img->mapToGlobal(QPoint(100, 120)));
    Form->ImgMenu->close();
    EXPECT_EQ(Inspect::StepIndex(*Form), 0);
}

TEST_F(TZarelFormTest, TheMenuShowsEachItemsKeyAndChecksNothingAtStart)
{
    const struct {
        TMenuItem* Item;
        QKeySequence Key;
        bool Checkable;
    } items[] = {
        {Form->BackItem, QKeySequence(Qt::Key_Backspace), false},
        {Form->CopyPictureItem, QKeySequence(Qt::CTRL | Qt::Key_C), false},
        {Form->SavePictureAsItem, QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {Form->AnimateStepsItem, QKeySequence(), true},
        {Form->ColourEdgesItem, QKeySequence(), true},
        {Form->FullScreenItem, QKeySequence(Qt::Key_F11), true},
    };
    for (const auto& i : items) {
        SCOPED_TRACE(i.Item->text().toStdString());
        EXPECT_EQ(i.Item->shortcut(), i.Key);
        // Qt can hide shortcuts in context menus, depending on the platform and style, so an item
        // with a key must have that display switched on.
        EXPECT_TRUE(i.Key.isEmpty() || i.Item->isShortcutVisibleInContextMenu());
        EXPECT_TRUE(i.Item->isEnabled());
        EXPECT_EQ(i.Item->isCheckable(), i.Checkable);
        EXPECT_FALSE(i.Item->Checked());
    }
    EXPECT_FALSE(Model().ShowEdgeColours());
}

// The first line tells the figure shown, and cannot be chosen.
TEST_F(TZarelFormTest, TheMenusFirstLineTellsTheFigure)
{
    // Edges follow the step as well as n. At n = 3 the cube has 12; Reflect only adds a copy,
    // giving 2 * 12 = 24, before Connect joins the two. The first rows also cover the singular
    // "vertex" and "edge".
    const struct {
        int Presses;
        const char* Line;
    } cases[] = {
        {0, "n = 0, Complete: 1 vertex, 0 edges"},
        {3, "n = 0, Connect: 2 vertices, 1 edge"},
        {12, "n = 3, Complete: 8 vertices, 12 edges"},
        {14, "n = 3, Reflect: 16 vertices, 24 edges"},
    };
    int done = 0;
    for (const auto& c : cases) {
        // Presses in the table count from the start, so only the difference is pressed: 0, 3, 9
        // and 2.
        Press(c.Presses - done);
        done = c.Presses;
        Form->ImgMenu->popup(Form->Img->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->ImgMenu));
        EXPECT_EQ(Form->ImgMenu->actions().front(), Form->FigureItem);
        EXPECT_EQ(Form->FigureItem->text().toStdString(), c.Line);
        EXPECT_FALSE(Form->FigureItem->isEnabled());
        Form->ImgMenu->close();
    }
}

TEST_F(TZarelFormTest, ShiftF10AndTheMenuKeyOpenTheMenuAtThePicture)
{
    Activate();
    // Keyboard requests have no mouse position, so the menu must open at the picture's top left
    // corner. The key goes to the form, whose focus is on a button and not on the picture.
    for (const QKeyCombination key : {QKeyCombination(Qt::ShiftModifier, Qt::Key_F10), QKeyCombination(Qt::Key_Menu)}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        ASSERT_FALSE(Form->ImgMenu->isVisible());
        QTest::keyClick(Form, key.key(), key.keyboardModifiers());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->ImgMenu));
        EXPECT_EQ(Form->ImgMenu->pos(), Form->Img->mapToGlobal(QPoint(0, 0)));
        Form->ImgMenu->close();
        // Lets the closing finish, since the next round asserts that the menu is hidden before it
        // sends its key.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Inspect::StepIndex(*Form), 0);
}

TEST_F(TZarelFormTest, ColourEdgesByDirectionRedrawsAtOnceAndChangesNothingElse)
{
    // Eleven presses end at a Connect with n = 2, so edges are on show in more than one direction
    // and the colours have something to change.
    Press(2 * StepsPerCycle + 3);
    const TBitmap before(Picture());
    Form->ColourEdgesItem->trigger();
    EXPECT_TRUE(Form->ColourEdgesItem->Checked());
    EXPECT_TRUE(Model().ShowEdgeColours());
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, 2 * StepsPerCycle + 3, true, true, true), Picture()));
    EXPECT_EQ(Inspect::StepIndex(*Form), 3);
    EXPECT_EQ(Model().StepName(), "Connect");
    Form->ColourEdgesItem->trigger();
    EXPECT_FALSE(Model().ShowEdgeColours());
    EXPECT_TRUE(SamePicture(before, Picture()));
    Form->ColourEdgesItem->trigger();
    // The colours stay through the steps and a resize, and Pic saves them.
    Press(2);
    ResizeWindow(400, 350);
    EXPECT_TRUE(SamePicture(ReferencePicture(396, 310, 2 * StepsPerCycle + 5, true, true, true), Picture()));
    Form->PicBtn->click();
    const std::vector<std::uint8_t> saved = ReadWholeFile(Folder / "Zarel03S.bmp");
    const TBmpHeaders headers = DecodeBmpHeaders(saved);
    // The saved file is decoded and compared with the window's picture, so the colours are checked
    // as stored in the file and not just as drawn.
    EXPECT_TRUE(SamePicture(Picture(), BitmapOf(headers.Width, headers.Height, DecodeBmpPixels(saved, headers))));
    // Back to the first size before the colours go off: the plain picture at 256 by 257 then shows
    // that neither the resize nor the colours left anything behind.
    ResizeWindow(260, 297);
    Form->ColourEdgesItem->trigger();
    EXPECT_FALSE(Model().ShowEdgeColours());
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, 3 * StepsPerCycle + 1, true, true), Picture()));
}

namespace {

// The picture after the presses with the last step's motion t of the way, drawn by another model.
TBitmap MovingPicture(int presses, double t)
{
    // Only supplies a bitmap of the right size and defaults; the model made on it next starts from
    // no steps, so the presses have to be performed again.
    TBitmap bitmap = ReferencePicture(256, 257, presses, true, true);
    TZarel model(bitmap);
    PerformSteps(model, static_cast<std::uint64_t>(presses));
    // The motion is built from the figure after the step together with the step that led to it, so
    // t = 0 shows the step not yet begun, although the model already holds its result.
    TStepMotion motion(model.Vertices(), model.LastStep());
    model.RedrawMoving(motion.At(model.Vertices(), t));
    return bitmap;
}

} // namespace

// With "Animate steps" on, Next shows the step's in-between frames, each for the time it is shown
// (the window's clock is the test's here), and the step's picture when the motion's time is up.
TEST_F(TZarelFormTest, AnimateStepsShowsEachStepMovingAndThenItsPicture)
{
    double now = 0;
    // With the clock in the test's hands, a frame depends on the value of now and not on how fast
    // the machine runs.
    Inspect::Playback(*Form).SetClock([&now] { return now; });
    Press(2 * StepsPerCycle + 1);
    Form->AnimateStepsItem->trigger();
    EXPECT_TRUE(Form->AnimateStepsItem->Checked());
    const int presses = 2 * StepsPerCycle + 2; // the Reflect to n = 3
    Form->NextBtn->click();
    EXPECT_EQ(Inspect::StepIndex(*Form), 2);
    EXPECT_EQ(Model().StepName(), "Reflect");
    EXPECT_TRUE(Form->MotionTimer->Enabled());
    // Next shows the frame for t = 0 at once. The step itself is already made, as index and name
    // above show; only the drawing lags behind.
    EXPECT_TRUE(SamePicture(MovingPicture(presses, 0), Picture()));
    EXPECT_EQ(Form->Img->grab().toImage().convertToFormat(QImage::Format_RGB32), BitmapToImage(Picture()));
    now = 0.4;
    // The handler is called directly. No message loop runs in this stretch, so the timer cannot
    // tick by itself and add a frame in between.
    Form->MotionTimerTimer(Form->MotionTimer);
    EXPECT_TRUE(SamePicture(MovingPicture(presses, 0.5), Picture()));
    // At the full duration the motion is over: the timer stops, and the plain redraw replaces the
    // last moving frame.
    now = TStepPlayback::Duration;
    Form->MotionTimerTimer(Form->MotionTimer);
    EXPECT_FALSE(Form->MotionTimer->Enabled());
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, presses, true, true), Picture()));
    // A Connect moves, and Next during its motion goes on to the Complete, which moves nothing:
    // its picture at once.
    Press(2);
    EXPECT_FALSE(Form->MotionTimer->Enabled());
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, presses + 2, true, true), Picture()));
}

TEST_F(TZarelFormTest, DuringAMotionPicSavesTheStepsPictureNextGoesOnAndBackReturnsToThePictureBefore)
{
    double now = 0;
    Inspect::Playback(*Form).SetClock([&now] { return now; });
    Activate();
    // Pressed before the animation is switched on, so these four steps are drawn at once and no
    // motion is left running.
    Press(StepsPerCycle);
    Form->AnimateStepsItem->trigger();
    Form->NextBtn->click(); // a Scale
    ASSERT_TRUE(Form->MotionTimer->Enabled());
    // Saving ends the motion first, so the file holds the finished Scale and not the frame that
    // happened to be on the screen.
    Form->PicBtn->click();
    EXPECT_FALSE(Form->MotionTimer->Enabled());
    const std::vector<std::uint8_t> saved = ReadWholeFile(Folder / "Zarel01S.bmp");
    const TBmpHeaders headers = DecodeBmpHeaders(saved);
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, StepsPerCycle + 1, true, true),
                            BitmapOf(headers.Width, headers.Height, DecodeBmpPixels(saved, headers))));

    Form->NextBtn->click(); // a Reflect, then at once a Connect
    ASSERT_TRUE(Form->MotionTimer->Enabled());
    // The Reflect is cut short and the Connect begins its own motion from t = 0. The clock has
    // stood still throughout, so the expected frame is exact.
    Form->NextBtn->click();
    EXPECT_TRUE(Form->MotionTimer->Enabled());
    EXPECT_EQ(Model().StepName(), "Connect");
    EXPECT_EQ(Inspect::StepIndex(*Form), 3);
    EXPECT_TRUE(SamePicture(MovingPicture(StepsPerCycle + 3, 0), Picture()));

    // Back takes away the Connect, seven presses down to six, and stops its motion. The Reflect is
    // shown finished and is not played again.
    QTest::keyClick(Form, Qt::Key_Backspace);
    EXPECT_FALSE(Form->MotionTimer->Enabled());
    EXPECT_EQ(Model().StepName(), "Reflect");
    EXPECT_EQ(Inspect::StepIndex(*Form), 2);
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, StepsPerCycle + 2, true, true), Picture()));
}

// On the window's own clock the timer plays the motion out by itself.
TEST_F(TZarelFormTest, TheMotionEndsByItselfWithTheStepsPicture)
{
    Press(3 * StepsPerCycle + 1);
    Form->AnimateStepsItem->trigger();
    Form->NextBtn->click();
    EXPECT_TRUE(Form->MotionTimer->Enabled());
    // Waiting runs the message loop, which is what lets the timer tick; the wait has a time limit,
    // so a motion that never ends fails the test.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->MotionTimer->Enabled(); }));
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, 3 * StepsPerCycle + 2, true, true), Picture()));
    // Off again, Next shows the step's picture at once.
    Form->AnimateStepsItem->trigger();
    // This step is a Connect, which does move when animation is on, so a stopped timer shows that
    // the switch is off and not that there was nothing to play.
    Form->NextBtn->click();
    EXPECT_FALSE(Form->MotionTimer->Enabled());
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, 3 * StepsPerCycle + 3, true, true), Picture()));
}

TEST_F(TZarelFormTest, F11FillsTheScreenAndBackAndThePictureRefits)
{
    Activate();
    Press(StepsPerCycle + 1);
    const QSize screen = Form->screen()->geometry().size();
    QTest::keyClick(Form, Qt::Key_F11);
    // A change to full screen may reach the window only after some turns of the message loop, so
    // the size is waited for and not read straight after the key.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->size() == screen; }));
    EXPECT_TRUE(Form->isFullScreen());
    // The picture loses 4 in width to the inset, and 40 in height: 36 for the control panel and 4
    // for the inset.
    EXPECT_EQ(Picture().Width(), screen.width() - 4);
    EXPECT_EQ(Picture().Height(), screen.height() - 40);
    EXPECT_TRUE(SamePicture(ReferencePicture(screen.width() - 4, screen.height() - 40, StepsPerCycle + 1, true, true),
                            Picture()));
    QTest::keyClick(Form, Qt::Key_F11);
    // Waits for the exact old size, since leaving full screen must restore the earlier window and
    // not just some smaller one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->size() == QSize(260, 297); }));
    EXPECT_FALSE(Form->isFullScreen());
    EXPECT_EQ(Picture().Width(), 256);
    EXPECT_EQ(Picture().Height(), 257);
    EXPECT_TRUE(SamePicture(ReferencePicture(256, 257, StepsPerCycle + 1, true, true), Picture()));
    EXPECT_EQ(Inspect::StepIndex(*Form), 1);
}

TEST_F(TZarelFormTest, CopyAndCtrlCPutThePictureShownOnTheClipboard)
{
    Activate();
    Press(7);
    QTest::keyClick(Form, Qt::Key_C, Qt::ControlModifier);
    ExpectSamePixels(Picture(), QGuiApplication::clipboard()->image());
    // One more press changes the picture, so the second comparison cannot pass on what Ctrl+C left
    // on the clipboard.
    Press(1);
    Form->CopyPictureItem->trigger();
    ExpectSamePixels(Picture(), QGuiApplication::clipboard()->image());
    EXPECT_EQ(Inspect::StepIndex(*Form), 0);
    EXPECT_EQ(Model().N(), 2);
    // The shortcut is no stop of the keyboard order, and the focus stays where it was.
    EXPECT_EQ(QApplication::focusWidget(), Form->NextBtn);
}

TEST_F(TZarelFormTest, SavePictureAsWritesTheFormatOfTheFilterOrOfTheNamesExtension)
{
    Press(StepsPerCycle * 2 + 1);
    // A known picture extension in the typed name wins over the filter, so "old.bmp" is a BMP
    // although PNG is chosen. Start is the signature the written content must begin with, which
    // checks the format and not just the name.
    const struct {
        const char* Typed;
        int Filter;
        const char* Written;
        const char* Start;
    } cases[] = {
        {"cube", SvgFilter, "cube.svg", "<?xml"},
        {"cube.v2", SvgFilter, "cube.v2.svg", "<?xml"}, // an extension of no picture's: the filter's is added
        {"slide.pdf", PngFilter, "slide.pdf", "%PDF-"},
        {"old.bmp", PngFilter, "old.bmp", "BM"},
        {"Zarel02S.png", PngFilter, "Zarel02S.png", "\x89PNG"},
    };
    for (const auto& c : cases) {
        // The answers are queued before the item is triggered, because trigger() stays inside the
        // dialog until it is closed.
        AnswerDialogs(std::make_shared<std::vector<TAnswer>>(std::vector<TAnswer>{SaveAs(Folder / c.Typed, c.Filter)}));
        Form->SavePictureAsItem->trigger();
        EXPECT_EQ(ReadFileText(Folder / c.Written).rfind(c.Start, 0), 0u) << c.Typed;
    }
    // For the lossless format the signature is not enough: the pixels read back must be the
    // window's own.
    const std::optional<TPngPicture> png = DecodePng(ReadWholeFile(Folder / "Zarel02S.png"));
    ASSERT_TRUE(png.has_value());
    EXPECT_TRUE(SamePicture(Picture(), BitmapOf(png->Width, png->Height, png->Pixels)));
    EXPECT_EQ(Inspect::StepIndex(*Form), 1);
}

TEST_F(TZarelFormTest, SavePictureAsProposesThePicturesNameAsPngInTheCurrentFolder)
{
    Press(3);
    QString proposed, folder, filter;
    AnswerDialogs(std::make_shared<std::vector<TAnswer>>(std::vector<TAnswer>{NoteAndCancel(folder, filter, proposed)}));
    Form->SavePictureAsItem->trigger();
    // The path is made canonical because the current folder is reported with symbolic links
    // resolved, while the temporary folder's own path may go through one.
    EXPECT_EQ(folder.toStdString(), fs::canonical(Folder).string());
    EXPECT_EQ(filter, "PNG picture (*.png)");
    // Three presses are the Connect of n = 0, hence 00C.
    EXPECT_TRUE(proposed.endsWith("/Zarel00C.png")) << proposed.toStdString();
    // Cancelled: nothing written.
    EXPECT_TRUE(Dir.FileNames().empty());
}

TEST_F(TZarelFormTest, CtrlSOpensSaveAsWhichRemembersTheFolderAndFormatLastUsed)
{
    Activate();
    // Six presses are the Reflect of n = 1, and the one pressed after the first save makes it a
    // Connect, so the name proposed the second time has to be 01C.
    Press(StepsPerCycle + 2);
    const fs::path slides = Folder / "slides";
    fs::create_directory(slides);
    AnswerDialogs(std::make_shared<std::vector<TAnswer>>(std::vector<TAnswer>{SaveAs(slides / "cube", SvgFilter)}));
    QTest::keyClick(Form, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ReadFileText(slides / "cube.svg").rfind("<?xml", 0), 0u);
    Press(1);
    Activate(); // the window the dialog left
    QString proposed, folder, filter;
    AnswerDialogs(std::make_shared<std::vector<TAnswer>>(std::vector<TAnswer>{NoteAndCancel(folder, filter, proposed)}));
    QTest::keyClick(Form, Qt::Key_S, Qt::ControlModifier);
    // The folder is now the one saved to last and not the current folder, and the format is the
    // last one used. The name is not remembered: it comes from the picture again, so "cube" is not
    // offered.
    EXPECT_EQ(folder.toStdString(), fs::canonical(slides).string());
    EXPECT_EQ(filter, "SVG drawing (*.svg)");
    EXPECT_TRUE(proposed.endsWith("/Zarel01C.svg")) << proposed.toStdString();
    EXPECT_EQ(Inspect::StepIndex(*Form), 3);
}

TEST_F(TZarelFormTest, AFailedSaveAsShowsTheErrorBoxAndChangesNothing)
{
    const fs::path file = Folder / "kept.png";
    std::ofstream(file) << "an older picture";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TBitmap before(Picture());
    QString error;
    // Three dialogs come in turn: the save dialog, the question whether to replace the existing
    // file, and the error box once the write has failed. The question opens while the first answer
    // is still running.
    AnswerDialogs(std::make_shared<std::vector<TAnswer>>(std::vector<TAnswer>{
        SaveAs(file, PngFilter), PressButton(QMessageBox::Yes), PressButton(QMessageBox::Ok, &error)}));
    Form->SavePictureAsItem->trigger();
    // The message gives the full path here, because the dialog passes one on, while Pic names its
    // file relative to the current folder.
    EXPECT_EQ(error.toStdString(), "Cannot create file " + file.string() + ".");
    EXPECT_EQ(ReadFileText(file), "an older picture");
    EXPECT_TRUE(SamePicture(before, Picture()));
    EXPECT_EQ(Inspect::StepIndex(*Form), 0);
}
