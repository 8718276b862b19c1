// The main window when its FormCreate fails because no font at all can be loaded (the test runs
// with a font configuration that names no fonts): the error box, then a window that still shows
// and whose handlers do nothing.

#include "app/TZarelForm.h"
#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TButton.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TImage.h"
#include "support/ErrorBoxWatcher.h"
#include "support/TApplicationTestAccess.h"
#include "support/TTempDir.h"

#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

class TZarelFormInspector {
public:
    static std::int32_t StepIndex(const TZarelForm& form) { return form.StepIndex; }
    static TZarel* Model(const TZarelForm& form) { return form.Model.get(); }
};

namespace {

namespace fs = std::filesystem;

// What the model itself reports when it cannot draw its first picture here.
std::string ModelFailure()
{
    TBitmap bitmap;
    bitmap.SetHeight(10);
    bitmap.SetWidth(10);
    try {
        TZarel model(bitmap);
    } catch (const Exception& e) {
        return e.what();
    }
    return {};
}

} // namespace

TEST(TZarelFormNoFontTest, AFailedCreationIsReportedAndLeavesAWindowThatDoesNothing)
{
    const std::string failure = ModelFailure();
    ASSERT_FALSE(failure.empty()) << "the model drew without fonts; this test needs a configuration with none";

    const TTempDir dir;
    const fs::path folder = dir.Path();
    const fs::path home = fs::current_path();
    fs::current_path(folder);

    // The icon is drawn by the same model, so its failure is reported before FormCreate's.
    std::vector<TSeenBox> seen;
    AnswerMessageBoxes(seen, 2);
    Application->CreateForm(ZarelForm);
    ASSERT_EQ(seen.size(), 2u);
    for (const TSeenBox& box : seen) {
        EXPECT_EQ(box.Text.toStdString(), failure + ".");
        EXPECT_EQ(box.Icon, QMessageBox::Critical);
    }
    EXPECT_EQ(Application->MainForm, ZarelForm);
    EXPECT_EQ(TZarelFormInspector::Model(*ZarelForm), nullptr);

    ZarelForm->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ZarelForm));
    EXPECT_TRUE(ZarelForm->isVisible());

    std::vector<TSeenBox> later;
    AnswerMessageBoxes(later, 1);
    ZarelForm->NextBtn->click();
    ZarelForm->PicBtn->click();
    ZarelForm->CBConstruction->click();
    ZarelForm->CBLabel->click();
    ZarelForm->resize(400, 350);
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.empty());
    EXPECT_EQ(TZarelFormInspector::StepIndex(*ZarelForm), 0);
    EXPECT_TRUE(fs::is_empty(folder));

    QTimer::singleShot(0, [] { ZarelForm->QuitBtn->click(); });
    EXPECT_EQ(Application->Run(), 0);

    TApplicationTestAccess::FreeForm(*Application, ZarelForm);
    ZarelForm = nullptr;
    fs::current_path(home);
}
