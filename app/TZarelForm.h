#pragma once
// The main window: the picture above a strip with the buttons "Next", "Quit", "Pic" and the check
// boxes "Construction" and "Labels", and a menu on the picture for a lesson: it tells the figure,
// takes the last step back, copies the picture or saves it in another format, has each step
// shown moving, colours the edges by direction and fills the screen. It owns the one model and turns each user action into model operations; it checks
// nothing and draws nothing itself.

#include "platform/ui/TForm.h"

#include "model/TStepPlayback.h"
#include "output/PictureFormat.h"

#include <cstdint>
#include <memory>
#include <string>

class TBitmap;
class TButton;
class TCheckBox;
class TImage;
class TMenuItem;
class TPanel;
class TPopupMenu;
class TTimer;
class TZarel;

class TZarelForm : public TForm {
public:
    TZarelForm();
    ~TZarelForm() override;

    TPanel* CubePanel = nullptr;
    TImage* Img = nullptr;
    TPanel* CtrlPanel = nullptr;
    TPanel* Panel1 = nullptr;
    TButton* QuitBtn = nullptr;
    TButton* NextBtn = nullptr;
    TPanel* Panel2 = nullptr;
    TCheckBox* CBConstruction = nullptr;
    TCheckBox* CBLabel = nullptr;
    TButton* PicBtn = nullptr;
    TPopupMenu* ImgMenu = nullptr;
    TMenuItem* FigureItem = nullptr;
    TMenuItem* BackItem = nullptr;
    TMenuItem* CopyPictureItem = nullptr;
    TMenuItem* SavePictureAsItem = nullptr;
    TMenuItem* AnimateStepsItem = nullptr;
    TMenuItem* ColourEdgesItem = nullptr;
    TMenuItem* FullScreenItem = nullptr;
    TTimer* MotionTimer = nullptr;

    // Each handler is given the object that raised its event and, by design, ignores it.
    void FormCreate(TObject* Sender);
    void FormActivate(TObject* Sender);
    void QuitBtnClick(TObject* Sender);
    void NextBtnClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void CBConstructionClick(TObject* Sender);
    void CBLabelClick(TObject* Sender);
    void PicBtnClick(TObject* Sender);
    void BackClick(TObject* Sender);
    void CopyPictureClick(TObject* Sender);
    void SavePictureAsClick(TObject* Sender);
    void ImgMenuPopup(TObject* Sender);
    void AnimateStepsClick(TObject* Sender);
    void MotionTimerTimer(TObject* Sender);
    void ColourEdgesClick(TObject* Sender);
    void FullScreenClick(TObject* Sender);

protected:
    void LoadLayout() override;

private:
    friend class TZarelFormInspector;

    // Kept for the life of the window though nothing reads it after FormCreate, by design.
    std::unique_ptr<TBitmap> TemplateBitmap;
    // The step the next press of "Next" performs: 0 Scale, 1 Reflect, 2 Connect, 3 Complete.
    std::int32_t StepIndex = 0;
    // Null when FormCreate failed: the handlers that need it then do nothing.
    std::unique_ptr<TZarel> Model;
    // Where "Save picture as" saved last and in what format, while the program runs: at first the
    // current folder, and PNG, for "Pic" gives the BMP already.
    std::string LastSaveFolder;
    TPictureFormat LastSaveFormat = TPictureFormat::Png;
    // The step shown moving, while "Animate steps" is on.
    TStepPlayback Playback;
    // Any action but Back ends a motion first with the step's own picture, which Pic then saves;
    // Back ends it where it is and goes back from there.
    void FinishMotion();
    void StopMotion();
};

// The one main window; set before its layout loads and its FormCreate runs.
extern TZarelForm* ZarelForm;
