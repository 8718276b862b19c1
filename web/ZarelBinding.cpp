// The page's binding: the core's model as a JavaScript class, Zarel, that the page drives as the
// window drives its model. Each core failure reaches JavaScript as an Error with the core's text.

#include "model/ConstructionCycle.h"
#include "model/FigureSummary.h"
#include "model/TPictureModel.h"
#include "model/TStepPlayback.h"
#include "output/PictureFormat.h"
#include "output/PictureSave.h"
#include "platform/files/TMemorySink.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

using emscripten::val;

namespace {

// The JavaScript exception leaves every C++ frame below it without unwinding, so it is raised
// with nothing left to free: the text waits here.
std::string FailureText;

EM_JS(void, ThrowError, (const char* message), { throw new Error(UTF8ToString(message)); });

// Runs the action; a failure is raised as a JavaScript Error once its C++ exception is gone.
template <typename TAction>
auto Guarded(TAction&& action) -> decltype(action())
{
    try {
        return action();
    } catch (...) {
        FailureText = FailureMessage(std::current_exception());
    }
    ThrowError(FailureText.c_str());
    __builtin_unreachable();
}

// A format by its name ("png"); one this build lacks raises the core's ENotInBuild.
TPictureFormat PageFormat(const std::string& name)
{
    const std::optional<TPictureFormat> format = FormatByName(name);
    if (!format)
        throw Exception("No picture format is called " + name);
    RequireFormatInBuild(*format);
    return *format;
}

// A copy of the bytes as a Uint8Array of JavaScript's own, which outlives the wasm memory growing.
val CopiedBytes(const std::uint8_t* bytes, std::size_t count)
{
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(count, bytes)).call<val>("slice");
}

} // namespace

// The window's model, its step counter and its step playback, on a picture of the canvas's size.
// As in the window, every action but Back first ends a motion under way with the step's own
// picture; Back ends it where it is and goes back from there.
class TZarelPage {
public:
    TZarelPage(std::int32_t width, std::int32_t height)
        : Picture(Guarded([&] { return std::make_unique<TPictureModel>(width, height); }))
    {
    }

    // "Next": the step the counter names; a step that fails leaves the counter, and the next
    // press retries it.
    void Next()
    {
        Guarded([&] {
            Playback.Finish();
            PerformStep(Model(), StepIndex);
        });
        StepIndex = (StepIndex + 1) % StepsPerCycle;
    }

    // "Next" with "Animate steps" on: the step, shown with its first in-between frame. True when
    // its motion is under way, for the page's timer to call Tick; false when the step's own
    // picture stands at once.
    bool PlayNext()
    {
        const bool moving = Guarded([&] {
            Playback.Finish();
            return Playback.Play(Model(), StepIndex);
        });
        StepIndex = (StepIndex + 1) % StepsPerCycle;
        return moving;
    }

    // The frame for the time now, or the step's own picture once the motion's time is up; false
    // from then on.
    bool Tick()
    {
        return Guarded([&] { return Playback.Tick(); });
    }

    void FinishMotion()
    {
        Guarded([&] { Playback.Finish(); });
    }

    // Takes the last step back, down to the start, where it does nothing.
    void Back()
    {
        if (!Model().CanGoBack())
            return;
        Playback.Stop();
        Guarded([&] { Model().Back(); });
        // The page's steps follow the cycle, so the step taken back is the one before StepIndex.
        StepIndex = (StepIndex + StepsPerCycle - 1) % StepsPerCycle;
    }

    void Resize(std::int32_t width, std::int32_t height)
    {
        Guarded([&] {
            Playback.Finish();
            Model().Resize(width, height);
        });
    }

    // The check boxes: the flag, then the redraw at the same size that shows it.
    void SetConstruction(bool on) { SetFlag(on, &TZarel::SetConstructionOn, &TZarel::SetConstructionOff); }
    void SetLabels(bool on) { SetFlag(on, &TZarel::SetLabelsOn, &TZarel::SetLabelsOff); }
    void SetEdgeColours(bool on) { SetFlag(on, &TZarel::SetEdgeColoursOn, &TZarel::SetEdgeColoursOff); }

    std::int32_t Width() const { return Picture->Model().Bitmap().Width(); }
    std::int32_t Height() const { return Picture->Model().Bitmap().Height(); }
    std::int32_t N() const { return Picture->Model().N(); }
    std::string StepName() const { return Picture->Model().StepName(); }
    int NextStepIndex() const { return static_cast<int>(StepIndex); }
    bool Construction() const { return Picture->Model().ShowConstruction(); }
    bool Labels() const { return Picture->Model().ShowLabels(); }
    bool EdgeColours() const { return Picture->Model().ShowEdgeColours(); }
    bool Moving() const { return Playback.Playing(); }
    // The menu's first line: "n = 3, Complete: 8 vertices, 12 edges".
    std::string Summary() const { return FigureSummary(Picture->Model()); }

    // The picture as canvas ImageData wants it: rows top to bottom, red, green, blue, opaque
    // alpha, in bytes in that order (the words of a little-endian machine, as WebAssembly is).
    // A view of memory of the binding's own, valid until the next call.
    val Rgba()
    {
        return Guarded([&] {
            const TBitmap& bitmap = Picture->Model().Bitmap();
            const std::size_t pixels = static_cast<std::size_t>(bitmap.Width()) * bitmap.Height();
            RgbaWords.resize(pixels);
            std::uint32_t* out = RgbaWords.data();
            constexpr std::uint32_t OpaqueAlpha = 0xFF000000;
            for (int y = 0; y < bitmap.Height(); ++y) {
                const TColor* row = bitmap.ScanLine(y);
                for (int x = 0; x < bitmap.Width(); ++x, ++out) {
                    const TColor c = row[x];
                    *out = OpaqueAlpha | (std::uint32_t{BlueOf(c)} << 16) | (std::uint32_t{GreenOf(c)} << 8) | RedOf(c);
                }
            }
            return val(emscripten::typed_memory_view(pixels * sizeof(std::uint32_t),
                                                     reinterpret_cast<const std::uint8_t*>(RgbaWords.data())));
        });
    }

    // The name "Pic" gives the file, with the format's extension.
    std::string PictureFileName(const std::string& format) const
    {
        return Guarded([&] { return ::PictureFileName(Picture->Model(), PageFormat(format)); });
    }

    // The picture file's bytes, as "Pic" (BMP) or "Save picture as" writes them: the step's own
    // picture, a motion under way ended first.
    val EncodePicture(const std::string& format)
    {
        return Guarded([&] {
            Playback.Finish();
            TMemorySink sink;
            ::EncodePicture(Picture->Model(), PageFormat(format), sink);
            return CopiedBytes(sink.Bytes().data(), sink.Bytes().size());
        });
    }

private:
    std::unique_ptr<TPictureModel> Picture;
    std::uint64_t StepIndex = 0;
    std::vector<std::uint32_t> RgbaWords;
    TStepPlayback Playback;

    TZarel& Model() { return Picture->Model(); }

    void SetFlag(bool on, void (TZarel::*setOn)(), void (TZarel::*setOff)())
    {
        Guarded([&] {
            Playback.Finish();
            (Model().*(on ? setOn : setOff))();
            Model().Resize(Width(), Height());
        });
    }
};

namespace {

// The formats the page offers, those of the window this build has, in the window's order:
// {name, extension, title}.
val Formats()
{
    val list = val::array();
    for (const TPictureFormatInfo& info : PictureFormats())
        if (FormatInBuild(info.Format)) {
            val entry = val::object();
            entry.set("name", std::string(info.Name));
            entry.set("extension", std::string(info.Extension));
            entry.set("title", std::string(info.Title));
            list.call<void>("push", entry);
        }
    return list;
}

// Where a name chosen with one format offered saves, as the window's save dialog decides:
// {name, format}. The extension of a format this build lacks is no extension here.
val SaveTargetOf(const std::string& chosenName, const std::string& offered)
{
    return Guarded([&] {
        const TPictureFormat offeredFormat = PageFormat(offered);
        TSaveTarget target = SaveTarget(chosenName, offeredFormat);
        if (!FormatInBuild(target.Format))
            target = {chosenName + std::string(FormatExtension(offeredFormat)), offeredFormat};
        val result = val::object();
        result.set("name", target.Path);
        result.set("format", std::string(FormatInfo(target.Format).Name));
        return result;
    });
}

} // namespace

EMSCRIPTEN_BINDINGS(zarel)
{
    emscripten::class_<TZarelPage>("Zarel")
        .constructor<std::int32_t, std::int32_t>()
        .function("next", &TZarelPage::Next)
        .function("playNext", &TZarelPage::PlayNext)
        .function("tick", &TZarelPage::Tick)
        .function("finishMotion", &TZarelPage::FinishMotion)
        .function("back", &TZarelPage::Back)
        .function("resize", &TZarelPage::Resize)
        .function("setConstruction", &TZarelPage::SetConstruction)
        .function("setLabels", &TZarelPage::SetLabels)
        .function("setEdgeColours", &TZarelPage::SetEdgeColours)
        .function("rgba", &TZarelPage::Rgba)
        .function("pictureFileName", &TZarelPage::PictureFileName)
        .function("encodePicture", &TZarelPage::EncodePicture)
        .property("width", &TZarelPage::Width)
        .property("height", &TZarelPage::Height)
        .property("n", &TZarelPage::N)
        .property("stepName", &TZarelPage::StepName)
        .property("nextStepIndex", &TZarelPage::NextStepIndex)
        .property("construction", &TZarelPage::Construction)
        .property("labels", &TZarelPage::Labels)
        .property("edgeColours", &TZarelPage::EdgeColours)
        .property("moving", &TZarelPage::Moving)
        .property("summary", &TZarelPage::Summary);
    // How often the page's timer calls Tick while a step moves, in milliseconds.
    emscripten::constant("motionTickMs", TStepPlayback::TickMs);
    emscripten::function("formats", &Formats);
    emscripten::function("saveTarget", &SaveTargetOf);
}
