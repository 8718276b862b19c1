// zarel._zarel: the hypercube picture model for Python, a thin layer over the core. Values are
// checked by zarel-render's own checks, the work is the core's, and the core's failures become
// Python's own exceptions. Long work lets the interpreter's lock go; the construction looks for
// Ctrl-C between its steps.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "model/ConstructionCycle.h"
#include "model/TPictureModel.h"
#include "model/TZarel.h"
#include "output/graph/GraphFile.h"
#include "output/graph/GraphWriters.h"
#include "output/PictureFormat.h"
#include "output/PictureSave.h"
#include "platform/files/TMemorySink.h"
#include "platform/files/WriteFileReplacing.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBudget.h"
#include "platform/system/PrintableText.h"
#include "platform/system/TWorkers.h"
#include "tools/zarel-render/TAnimationRun.h"
#include "tools/zarel-render/TRenderOptions.h"

#include "ZarelVersion.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;

// An integer argument as the text a command line would give, so that zarel-render's checks judge
// it: a Python int, or anything with __index__ (numpy's integers).
struct TIntegerText {
    std::string Text;
};
// A path argument, a str, bytes or os.PathLike, as os.fspath gives it.
struct TPathText {
    std::string Text;
};

// What is neither is no match: Python's own TypeError.
namespace pybind11::detail {

template <>
struct type_caster<TIntegerText> {
    PYBIND11_TYPE_CASTER(TIntegerText, const_name("int"));
    bool load(handle source, bool)
    {
        const object integer = reinterpret_steal<object>(PyNumber_Index(source.ptr()));
        if (!integer) {
            PyErr_Clear();
            return false;
        }
        value.Text = str(integer);
        return true;
    }
};

template <>
struct type_caster<TPathText> {
    PYBIND11_TYPE_CASTER(TPathText, const_name("os.PathLike"));
    bool load(handle source, bool)
    {
        try {
            value.Text = module_::import("os").attr("fspath")(source).cast<std::string>();
            return true;
        } catch (const error_already_set&) {
            return false;
        }
    }
};

} // namespace pybind11::detail

namespace {

// The core keeps state for the whole process (the workers and their count, the fonts, the memory
// check's last reading), so one figure works at a time. The lock is waited for only with the
// interpreter's lock let go: a thread waiting here never holds what the working thread takes back
// between steps.
std::mutex CoreLock;
// Whether this thread works in the core now: a signal handler run between two steps that used a
// figure would wait for itself.
thread_local bool WorkingInCore = false;
// The thread count the core was last given; each figure keeps its own.
std::optional<int> CoreThreads;

// Runs work in the core for a figure that asked for that many threads (0: the default), with
// the interpreter's lock let go.
template <typename TWork>
auto InCore(int threads, TWork&& work)
{
    if (WorkingInCore)
        throw std::runtime_error("a zarel figure is already at work in this thread");
    py::gil_scoped_release unlocked;
    std::lock_guard<std::mutex> lock(CoreLock);
    struct TWorking {
        TWorking() { WorkingInCore = true; }
        ~TWorking() { WorkingInCore = false; }
    } working;
    if (CoreThreads != threads) {
        TWorkers::SetCount(threads);
        CoreThreads = threads;
    }
    return work();
}

// Between two steps of long work, back in the interpreter (its lock held): a Ctrl-C pending now,
// or what another signal's handler raises, is raised, and the work ends there.
void RaisePendingSignal()
{
    if (PyErr_CheckSignals() != 0)
        throw py::error_already_set();
}

TPictureSize PictureSize(const TIntegerText& width, const TIntegerText& height)
{
    return ParsePictureSize(width.Text + "x" + height.Text);
}

// The format named, or else the one the path's extension names.
TPictureFormat PictureFormatFor(const std::string& path, const std::optional<std::string>& format)
{
    if (format)
        return ParsePictureFormat(*format);
    if (const std::optional<TPictureFormat> byExtension = FormatByExtension(path))
        return *byExtension;
    throw EUsageError("cannot tell the format of " + QuotedText(path) + " by its extension: give format as one of "
                      + FormatNames(", "));
}

// An array over data that the array keeps alive, without copying it.
template <typename T, typename TOwner>
py::array_t<T> ArrayOver(std::unique_ptr<TOwner> owner, const T* data, std::vector<py::ssize_t> shape)
{
    using THolder = std::unique_ptr<TOwner>;
    auto holder = std::make_unique<THolder>(std::move(owner));
    py::capsule keeper(holder.get(), [](void* held) { delete static_cast<THolder*>(held); });
    holder.release();
    return py::array_t<T>(std::move(shape), data, keeper);
}

template <typename T>
py::array_t<T> ArrayOf(std::vector<T>&& values, std::vector<py::ssize_t> shape)
{
    auto owner = std::make_unique<std::vector<T>>(std::move(values));
    const T* data = owner->data();
    return ArrayOver(std::move(owner), data, std::move(shape));
}

// The bytes a large result takes, asked for first: on Linux a growth past what the process can
// have ends in the kernel killing it instead of an error.
void RequireMemory(std::size_t bytes)
{
    if (!MemoryBudget::CanHave(bytes))
        throw EOutOfMemory();
}

constexpr std::size_t ChannelsPerPixel = 3;
// Rows per part of the conversion split over the workers.
constexpr std::size_t RowsPerPart = 8;

// The picture's pixels as rows top to bottom of red, green and blue bytes.
std::unique_ptr<std::uint8_t[]> RgbPixels(const TBitmap& bitmap)
{
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const auto height = static_cast<std::size_t>(bitmap.Height());
    RequireMemory(width * height * ChannelsPerPixel);
    auto pixels = std::make_unique_for_overwrite<std::uint8_t[]>(width * height * ChannelsPerPixel);
    std::uint8_t* rows = pixels.get();
    TWorkers::ParallelFor(height, RowsPerPart, [&](std::size_t first, std::size_t last) {
        for (std::size_t y = first; y < last; ++y) {
            const TColor* source = bitmap.ScanLine(static_cast<int>(y));
            std::uint8_t* target = rows + y * width * ChannelsPerPixel;
            for (std::size_t x = 0; x < width; ++x, target += ChannelsPerPixel) {
                target[0] = RedOf(source[x]);
                target[1] = GreenOf(source[x]);
                target[2] = BlueOf(source[x]);
            }
        }
    });
    return pixels;
}

// The figure as arrays, for a graph built in Python.
struct TGraphArrays {
    std::string Labels; // every label, one after another, each LabelLength long
    int LabelLength = 0;
    std::vector<double> Angles;
    std::vector<std::int32_t> X;
    std::vector<std::int32_t> Y;
    std::vector<std::int32_t> Edges; // source, target, source, target, ...
};

TGraphArrays GraphArrays(const TZarel& model)
{
    const TFigure& figure = model.Vertices();
    const std::size_t count = figure.Count();
    TGraphArrays graph;
    graph.LabelLength = figure.LabelLength();
    RequireMemory(count * (graph.LabelLength + sizeof(double) + 2 * sizeof(std::int32_t))
                  + 2 * figure.EdgeEntryCount() * sizeof(std::int32_t));
    graph.Labels.reserve(count * graph.LabelLength);
    graph.Angles.reserve(count);
    graph.X.reserve(count);
    graph.Y.reserve(count);
    ForEachGraphNode(model, [&](const TGraphNode& node) {
        graph.Labels += node.Label;
        graph.Angles.push_back(node.Angle);
        graph.X.push_back(node.Pixel.X);
        graph.Y.push_back(node.Pixel.Y);
    });
    graph.Edges.reserve(2 * figure.EdgeEntryCount());
    ForEachGraphEdge(figure, [&](std::size_t source, std::int32_t target) {
        graph.Edges.push_back(static_cast<std::int32_t>(source));
        graph.Edges.push_back(target);
    });
    return graph;
}

// The system's number for a reason the core gives as its text, so that Python picks the
// matching OSError (PermissionError, FileNotFoundError, ...); 0 when none has that text.
int ErrorNumberOf(const std::string& reason)
{
    constexpr int LargestErrorNumber = 200;
    for (int number = 1; !reason.empty() && number <= LargestErrorNumber; ++number)
        if (reason == std::strerror(number))
            return number;
    return 0;
}

void SetFileError(const EFileError& e)
{
    const std::string message = e.WithReason(e.FileName());
    const int number = ErrorNumberOf(e.Reason());
    if (number == 0) {
        PyErr_SetString(PyExc_OSError, message.c_str());
        return;
    }
    const py::tuple args = e.FileName().empty() ? py::make_tuple(number, message)
                                                : py::make_tuple(number, message, e.FileName());
    PyErr_SetObject(PyExc_OSError, args.ptr());
}

void TranslateFailure(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EUsageError& e) {
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const ENotInBuild& e) {
        // A format the build was made without, asked for by a file's extension.
        PyErr_SetString(PyExc_ValueError, e.what());
    } catch (const EFileError& e) {
        SetFileError(e);
    } catch (const ENoFileDescriptor& e) {
        PyErr_SetObject(PyExc_OSError, py::make_tuple(EMFILE, e.what()).ptr());
    } catch (const EOutOfMemory& e) {
        PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const EOutOfResources& e) {
        PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const EStreamError& e) {
        PyErr_SetString(PyExc_MemoryError, e.what());
    } catch (const EListError& e) {
        PyErr_SetString(PyExc_IndexError, e.what());
    }
    // Anything else goes on to pybind11's own translation: std::bad_alloc is MemoryError, the
    // core's other failures (fonts, encoders) RuntimeError with their text.
}

// What the properties read, kept apart from the model: written only while the interpreter's lock
// is held, so it can be read while another thread's step runs.
struct TShownState {
    std::int32_t N = 0;
    std::string Step;
    std::uint64_t Steps = 0;
    std::size_t VertexCount = 0;
    std::size_t EdgeCount = 0;
    TPictureSize Size;
    bool Construction = true;
    bool Labels = true;
    bool EdgeColours = false;
};

class TPythonFigure {
public:
    TPythonFigure(const TIntegerText& width, const TIntegerText& height, bool construction, bool labels,
                  const std::optional<TIntegerText>& threads, bool edgeColours)
        : Threads(ThreadCount(threads))
    {
        const TPictureSize size = PictureSize(width, height);
        Held = InCore(Threads, [&] {
            return std::make_unique<TPictureModel>(size.Width, size.Height, construction, labels, edgeColours);
        });
        Show();
    }

    // The model shares the core's state (the fonts) with figures at work in other threads. A
    // signal handler between two steps holds the core already, at rest.
    ~TPythonFigure()
    {
        if (WorkingInCore) {
            Held.reset();
            return;
        }
        py::gil_scoped_release unlocked;
        std::lock_guard<std::mutex> lock(CoreLock);
        Held.reset();
    }
    TPythonFigure(const TPythonFigure&) = delete;
    TPythonFigure& operator=(const TPythonFigure&) = delete;

    const TShownState& Shown() const { return State; }

    void Next(const TIntegerText& k)
    {
        const std::uint64_t count = ParseStepCount("--steps", k.Text);
        InCore(Threads, [&] {
            for (std::uint64_t i = 0; i < count; ++i) {
                PerformStep(Model(), Steps);
                ++Steps;
                py::gil_scoped_acquire held;
                Show();
                RaisePendingSignal();
            }
        });
    }

    void SetConstruction(bool on)
    {
        InCore(Threads, [&] {
            on ? Model().SetConstructionOn() : Model().SetConstructionOff();
            RedrawAtSameSize();
        });
        Show();
    }

    void SetLabels(bool on)
    {
        InCore(Threads, [&] {
            on ? Model().SetLabelsOn() : Model().SetLabelsOff();
            RedrawAtSameSize();
        });
        Show();
    }

    void SetEdgeColours(bool on)
    {
        InCore(Threads, [&] {
            on ? Model().SetEdgeColoursOn() : Model().SetEdgeColoursOff();
            RedrawAtSameSize();
        });
        Show();
    }

    void Resize(const TIntegerText& width, const TIntegerText& height)
    {
        const TPictureSize size = PictureSize(width, height);
        InCore(Threads, [&] { Model().Resize(size.Width, size.Height); });
        Show();
    }

    py::array_t<std::uint8_t> Picture() const
    {
        py::ssize_t width = 0;
        py::ssize_t height = 0;
        std::unique_ptr<std::uint8_t[]> pixels = InCore(Threads, [&] {
            width = Model().Bitmap().Width();
            height = Model().Bitmap().Height();
            return RgbPixels(Model().Bitmap());
        });
        const std::uint8_t* data = pixels.get();
        return ArrayOver(std::move(pixels), data, {height, width, static_cast<py::ssize_t>(ChannelsPerPixel)});
    }

    py::bytes Encode(const std::string& format) const
    {
        const TPictureFormat chosen = ParsePictureFormat(format);
        const std::unique_ptr<TMemorySink> sink = InCore(Threads, [&] {
            auto bytes = std::make_unique<TMemorySink>();
            EncodePicture(Model(), chosen, *bytes);
            return bytes;
        });
        const std::vector<std::uint8_t>& bytes = sink->Bytes();
        return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
    }

    std::string Save(const std::optional<TPathText>& path, const std::optional<std::string>& format) const
    {
        const std::optional<std::string> given = path ? std::optional(path->Text) : std::nullopt;
        const TPictureFormat chosen = given ? PictureFormatFor(*given, format)
                                            : format ? ParsePictureFormat(*format) : TPictureFormat::Bmp;
        return InCore(Threads, [&] {
            const std::string written = given ? *given : PictureFileName(Model(), chosen);
            SavePictureAs(Model(), written, chosen);
            return written;
        });
    }

    std::string FileName(const std::string& format) const
    {
        const TPictureFormat chosen = ParsePictureFormat(format);
        return InCore(Threads, [&] { return PictureFileName(Model(), chosen); });
    }

    std::string Animate(const TPathText& path, const TIntegerText& tween, const TIntegerText& frameMs) const
    {
        const std::string& written = path.Text;
        RequireAnimationFile(written);
        TRenderOptions options;
        options.Timing.Tweens = ParseTween(tween.Text);
        options.Timing.FrameMs = ParseFrameMs(frameMs.Text);
        InCore(Threads, [&] {
            options.Steps = Steps;
            options.Width = Model().Bitmap().Width();
            options.Height = Model().Bitmap().Height();
            RequireAnimationSize({options.Width, options.Height});
            options.ShowConstruction = Model().ShowConstruction();
            options.ShowLabels = Model().ShowLabels();
            options.EdgeColours = Model().ShowEdgeColours();
            // A build without giflib has refused the file above.
#if ZAREL_WITH_GIF
            WriteFileReplacing(written, [&](TByteSink& sink) {
                WriteAnimation(options, sink, [](std::uint64_t, std::string_view) {
                    py::gil_scoped_acquire held;
                    RaisePendingSignal();
                });
            });
#endif
        });
        return written;
    }

    std::string SaveGraph(const TPathText& path) const
    {
        const std::string& written = path.Text;
        const TGraphFormat format = ParseGraphName(written);
        InCore(Threads, [&] {
            WriteFileReplacing(written, [&](TByteSink& sink) { WriteGraph(Model(), format, sink); });
        });
        return written;
    }

    // n, step, width, height, labels, angles, x, y and the edges as an array of (source, target).
    py::tuple Graph() const
    {
        std::int32_t n = 0;
        std::string step;
        TPictureSize size;
        auto graph = InCore(Threads, [&] {
            n = Model().N();
            step = Model().StepName();
            size = {Model().Bitmap().Width(), Model().Bitmap().Height()};
            return GraphArrays(Model());
        });
        const auto count = static_cast<py::ssize_t>(graph.Angles.size());
        py::list labels(count);
        for (py::ssize_t k = 0; k < count; ++k)
            labels[k] = py::str(graph.Labels.data() + k * graph.LabelLength, graph.LabelLength);
        const auto edges = static_cast<py::ssize_t>(graph.Edges.size() / 2);
        return py::make_tuple(n, step, size.Width, size.Height, labels, ArrayOf(std::move(graph.Angles), {count}),
                              ArrayOf(std::move(graph.X), {count}), ArrayOf(std::move(graph.Y), {count}),
                              ArrayOf(std::move(graph.Edges), {edges, 2}));
    }

private:
    int Threads = 0;
    std::unique_ptr<TPictureModel> Held;
    std::uint64_t Steps = 0;
    TShownState State;

    // 0 for None: ZAREL_THREADS, or else the CPUs the process may use.
    static int ThreadCount(const std::optional<TIntegerText>& threads)
    {
        if (threads)
            return ParseThreadCount("--threads", threads->Text);
        if (const std::optional<std::string> problem = TWorkers::SettingProblem())
            throw EUsageError(*problem);
        return 0;
    }

    TZarel& Model() const { return Held->Model(); }

    // As the window's check boxes apply a switch.
    void RedrawAtSameSize() { Model().Resize(Model().Bitmap().Width(), Model().Bitmap().Height()); }

    // Called with the interpreter's lock held, the model at rest.
    void Show()
    {
        const TZarel& model = Model();
        State = {model.N(), model.StepName(), Steps, model.Vertices().Count(), model.Vertices().EdgeEntryCount(),
                 {model.Bitmap().Width(), model.Bitmap().Height()}, model.ShowConstruction(), model.ShowLabels(),
                 model.ShowEdgeColours()};
    }
};

} // namespace

PYBIND11_MODULE(_zarel, m)
{
    m.doc() = "The hypercube picture model of Zarel; use the package zarel.";
    m.attr("__version__") = ZarelVersion;
    py::register_exception_translator(TranslateFailure);

    py::class_<TPythonFigure>(m, "Figure")
        .def(py::init<const TIntegerText&, const TIntegerText&, bool, bool, const std::optional<TIntegerText>&, bool>(),
             py::arg("width") = 256, py::arg("height") = 257, py::arg("construction") = true, py::arg("labels") = true,
             py::arg("threads") = py::none(), py::arg("edge_colours") = false)
        .def(
            "next",
            [](py::object self, const TIntegerText& k) {
                self.cast<TPythonFigure&>().Next(k);
                return self;
            },
            py::arg("k") = 1, "Performs the next k construction steps; returns the figure.")
        .def_property_readonly("n", [](const TPythonFigure& f) { return f.Shown().N; },
                               "The dimension the picture shows.")
        .def_property_readonly("step", [](const TPythonFigure& f) { return f.Shown().Step; },
                               "The last step as the header shows it; \"Complete\" at the start.")
        .def_property_readonly("steps", [](const TPythonFigure& f) { return f.Shown().Steps; },
                               "How many steps were performed.")
        .def_property_readonly("vertex_count", [](const TPythonFigure& f) { return f.Shown().VertexCount; })
        .def_property_readonly("edge_count", [](const TPythonFigure& f) { return f.Shown().EdgeCount; })
        .def_property_readonly("width", [](const TPythonFigure& f) { return f.Shown().Size.Width; })
        .def_property_readonly("height", [](const TPythonFigure& f) { return f.Shown().Size.Height; })
        .def_property("construction", [](const TPythonFigure& f) { return f.Shown().Construction; },
                      &TPythonFigure::SetConstruction,
                      "Whether the mirror axis, the centre dot and the step's name are drawn.")
        .def_property("labels", [](const TPythonFigure& f) { return f.Shown().Labels; }, &TPythonFigure::SetLabels,
                      "Whether the vertices' labels are drawn.")
        .def_property("edge_colours", [](const TPythonFigure& f) { return f.Shown().EdgeColours; },
                      &TPythonFigure::SetEdgeColours,
                      "Whether every edge is drawn in the colour of the coordinate it changes instead of black, "
                      "in the picture, every file and the animation.")
        .def("resize", &TPythonFigure::Resize, py::arg("width"), py::arg("height"),
             "Fits the picture to the new size.")
        .def("picture", &TPythonFigure::Picture,
             "The picture as an array of shape (height, width, 3) of red, green and blue bytes.")
        .def("encode", &TPythonFigure::Encode, py::arg("format"), "The picture file's bytes: bmp, png, svg or pdf.")
        .def("save", &TPythonFigure::Save, py::arg("path") = py::none(), py::arg("format") = py::none(),
             "Saves the picture; returns the path written.")
        .def("file_name", &TPythonFigure::FileName, py::arg("format") = "bmp",
             "The picture file's name as \"Pic\" gives it: Zarel03.bmp.")
        .def("animate", &TPythonFigure::Animate, py::arg("path"), py::arg("tween") = 0,
             py::arg("frame_ms") = TAnimationTiming::DefaultFrameMs,
             "Writes the construction up to this step as an animated GIF; returns the path.")
        .def("save_graph", &TPythonFigure::SaveGraph, py::arg("path"),
             "Writes the figure as a graph file (.graphml, .dot or .json); returns the path.")
        .def("_graph", &TPythonFigure::Graph);
}
