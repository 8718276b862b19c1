#include "TFigure.h"

#include "platform/system/Errors.h"
#include "platform/system/StreamCopy.h"
#include "platform/system/TWorkers.h"
#include "TGrowArray.h"
#include "TwoPi.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr int LabelWordBits = 64;
constexpr double StartAngle = 3.141592653589793;
// Vertices, or edge entries, per part of a step split over the workers: enough to outweigh
// handing the part to a thread.
constexpr std::size_t VerticesPerPart = 16384;
constexpr std::size_t ListsPerPart = 1024;
constexpr std::size_t EntriesPerPart = 16384;
// A Connect moves the lowest first-half lists one at a time once their batches get this small.
constexpr std::size_t MinListBatch = 64;
// The most edge entries the figure's 32-bit offsets can tell.
constexpr std::size_t MaxEntryCount = UINT32_MAX;

// Words one label takes; a label of any length up to 64 characters takes one.
int LabelWords(int length)
{
    return std::max(1, (length + LabelWordBits - 1) / LabelWordBits);
}

} // namespace

// A label of L characters is an L-bit number whose top bit is the first character; it is kept
// in LabelWords(L) words per vertex, least significant word first. Vertex k's edge list is
// Edges[Offsets[k] .. Offsets[k + 1]). The offsets are 32-bit: the steps' cycle holds at most
// 26 * 2^25 entries before the vertex list's cap stops it, and more than MaxEntryCount entries
// (16 GiB of them) are refused as memory the figure cannot have.
struct TFigure::TStore {
    std::size_t ListCap = MaxListSize;
    std::size_t Count = 0;
    int LabelLength = 0;
    std::size_t EntryCount = 0;
    std::size_t LongestList = 0;
    bool Ascending = true; // halving keeps the order; a reflection keeps it when it joins in order
    // Names for the states of the angles, the edge lists and the labels. A change gives a name
    // never given before; Back gives back the names of the state it returns to, so that what was
    // worked out from that state holds again.
    struct TVersions {
        std::uint64_t Angles = 0;
        std::uint64_t Edges = 0;
        std::uint64_t Labels = 0;
        // The last change of the edge lists, and the names it started from and the angles' it
        // gave, for OnlyConnectedSince and OnlyReflectedSince.
        enum class TEdgeChange { Other, Connect, Reflect } LastEdgeChange = TEdgeChange::Other;
        std::uint64_t EdgesBefore = 0;
        std::uint64_t AnglesBefore = 0;
        std::uint64_t AnglesAfter = 0;
    } Versions;
    std::uint64_t LastVersion = 0;
    std::uint64_t NewVersion() { return ++LastVersion; }
    TGrowArray<double> Angles;
    TGrowArray<std::uint64_t> Labels;
    TGrowArray<std::uint32_t> Offsets;
    TGrowArray<std::int32_t> Edges;
    // What each step done noted for taking it back, the last step last.
    struct TNote {
        TStep Step;
        bool Ascending;          // as it was before the step
        std::size_t LongestList; // as it was before the step
        TVersions Versions;      // as they were before the step
        std::vector<std::uint64_t> Dropped; // a Complete of full labels: the last characters, a bit per vertex
    };
    std::vector<TNote> Done;

    int Words() const { return LabelWords(LabelLength); }
    // Room for one more note, taken before a step changes anything.
    void MakeRoomForNote();
    void Note(TStep step, std::vector<std::uint64_t> dropped = {})
    {
        assert(Done.size() < Done.capacity());
        Done.push_back({step, Ascending, LongestList, Versions, std::move(dropped)});
    }
    const std::uint64_t* LabelOf(std::size_t k) const { return Labels.Data() + k * Words(); }
    std::size_t ListSize(std::size_t k) const { return Offsets[k + 1] - Offsets[k]; }
};

void TFigure::TStore::MakeRoomForNote()
{
    if (Done.size() < Done.capacity())
        return;
    try {
        Done.reserve(std::max<std::size_t>(16, 2 * Done.capacity()));
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
}

TFigure::TFigure(std::size_t listCap)
{
    assert(listCap >= 1);
    try {
        Store = std::make_unique<TStore>();
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    }
    Store->ListCap = listCap;
    Store->Angles.Reserve(1);
    Store->Labels.Reserve(1);
    Store->Offsets.Reserve(2);
    Store->Angles[0] = StartAngle;
    Store->Labels[0] = 0;
    Store->Offsets[0] = 0;
    Store->Offsets[1] = 0;
    Store->Count = 1;
}

// Here, where TStore is complete.
TFigure::~TFigure() = default;

std::size_t TFigure::Count() const
{
    return Store->Count;
}

double TFigure::Angle(std::size_t k) const
{
    assert(k < Store->Count);
    return Store->Angles[k];
}

const double* TFigure::Angles() const
{
    return Store->Angles.Data();
}

bool TFigure::AnglesAscending() const
{
    return Store->Ascending;
}

int TFigure::LabelLength() const
{
    return Store->LabelLength;
}

std::string TFigure::Label(std::size_t k) const
{
    std::string label(Store->LabelLength, '0');
    LabelDigits(k, reinterpret_cast<std::uint8_t*>(label.data()));
    for (char& c : label)
        c = static_cast<char>('0' + c);
    return label;
}

void TFigure::LabelDigits(std::size_t k, std::uint8_t* digits) const
{
    assert(k < Store->Count);
    const std::uint64_t* words = Store->LabelOf(k);
    const int length = Store->LabelLength;
    for (int j = 0; j < length; ++j) {
        const int bit = length - 1 - j;
        digits[j] = static_cast<std::uint8_t>((words[bit / LabelWordBits] >> (bit % LabelWordBits)) & 1);
    }
}

std::uint64_t TFigure::AnglesVersion() const
{
    return Store->Versions.Angles;
}

std::uint64_t TFigure::EdgesVersion() const
{
    return Store->Versions.Edges;
}

std::uint64_t TFigure::LabelsVersion() const
{
    return Store->Versions.Labels;
}

bool TFigure::OnlyConnectedSince(std::uint64_t edgesVersion) const
{
    const TStore::TVersions& v = Store->Versions;
    return v.LastEdgeChange == TStore::TVersions::TEdgeChange::Connect && v.EdgesBefore == edgesVersion;
}

bool TFigure::OnlyReflectedSince(std::uint64_t anglesVersion, std::uint64_t edgesVersion) const
{
    // A Reflect names new angles and edge lists, and a Scale after it the angles again.
    const TStore::TVersions& v = Store->Versions;
    return v.LastEdgeChange == TStore::TVersions::TEdgeChange::Reflect && v.EdgesBefore == edgesVersion
        && v.AnglesBefore == anglesVersion && v.Angles == v.AnglesAfter;
}

int TFigure::LabelOnes(std::size_t k) const
{
    assert(k < Store->Count);
    const std::uint64_t* words = Store->LabelOf(k);
    int ones = 0;
    for (int w = 0; w < Store->Words(); ++w)
        ones += std::popcount(words[w]);
    return ones;
}

TFigure::TLabelBits TFigure::LabelBits() const
{
    return {Store->Labels.Data(), Store->Words(), Store->LabelLength};
}

std::span<const std::int32_t> TFigure::Edges(std::size_t k) const
{
    assert(k < Store->Count);
    return {Store->Edges.Data() + Store->Offsets[k], Store->ListSize(k)};
}

std::span<const std::int32_t> TFigure::EdgesOfRange(std::size_t first, std::size_t last) const
{
    assert(first <= last && last <= Store->Count);
    const auto count = static_cast<std::size_t>(Store->Offsets[last] - Store->Offsets[first]);
    return {Store->Edges.Data() + Store->Offsets[first], count};
}

std::size_t TFigure::EdgeEntryCount() const
{
    return Store->EntryCount;
}

namespace {

// Vertices [First, Last) of the figure at some earlier step, each standing for vertex
// Sign * k + Offset of today's figure.
struct TMappedRange {
    std::int64_t First;
    std::int64_t Last;
    std::int64_t Sign;
    std::int64_t Offset;
};

// The ranges in order, those that meet or touch joined.
void JoinRanges(std::vector<TFigure::TRange>& ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const TFigure::TRange& a, const TFigure::TRange& b) { return a.First < b.First; });
    std::size_t kept = 0;
    for (const TFigure::TRange& range : ranges) {
        if (kept > 0 && range.First <= ranges[kept - 1].Last)
            ranges[kept - 1].Last = std::max(ranges[kept - 1].Last, range.Last);
        else
            ranges[kept++] = range;
    }
    ranges.resize(kept);
}

} // namespace

// From the first step on: a Reflect adds the mirror images of what was named, a Connect the
// second half, every partner of the first.
TFigure::TNamedAfterSteps TFigure::NamedAfterSteps() const
{
    const std::vector<TStore::TNote>& done = Store->Done;
    TNamedAfterSteps named(done.size() + 1);
    std::int64_t count = 1;
    for (std::size_t j = 0; j < done.size(); ++j) {
        named[j + 1] = named[j];
        std::vector<TRange>& now = named[j + 1];
        if (done[j].Step == TStep::Reflect) {
            for (const TRange& range : named[j])
                now.push_back({2 * count - range.Last, 2 * count - range.First});
            count *= 2;
        } else if (done[j].Step == TStep::Connect && count / 2 > 0) {
            now.push_back({count - count / 2, count});
        }
        JoinRanges(now);
        if (now.size() > MaxTargetRanges)
            return {};
    }
    assert(count == static_cast<std::int64_t>(Store->Count));
    return named;
}

// From the last step back: a Connect gave the first-half vertices of each range their partners
// c - 1 - k, and a Reflect made the vertices of its new half the mirror images 2c - 1 - k of the
// old ones, lists and all; a range in that half goes on as its mirror image. A range of all the
// vertices of its step names what every list then named, worked out once from the first step
// on: else the ranges would double at every step below their length.
bool TFigure::ForEachTargetRange(std::size_t first, std::size_t last, const TNamedAfterSteps& named,
                                 const std::function<void(std::size_t, std::size_t)>& take) const
{
    assert(first <= last && last <= Store->Count);
    const std::vector<TStore::TNote>& done = Store->Done;
    if (named.size() != done.size() + 1)
        return false;
    auto count = static_cast<std::int64_t>(Store->Count);
    std::vector<TMappedRange> ranges{{static_cast<std::int64_t>(first), static_cast<std::int64_t>(last), 1, 0}};
    std::vector<TMappedRange> targets;
    for (std::size_t j = done.size(); j-- > 0 && !ranges.empty();) {
        std::erase_if(ranges, [&](const TMappedRange& range) {
            if (range.First != 0 || range.Last != count)
                return false;
            for (const TRange& n : named[j + 1])
                targets.push_back({n.First, n.Last, range.Sign, range.Offset});
            return true;
        });
        if (done[j].Step == TStep::Reflect) {
            const std::int64_t c = count / 2;
            for (std::size_t r = 0, size = ranges.size(); r < size; ++r) {
                TMappedRange& range = ranges[r];
                if (range.Last > c) {
                    const std::int64_t from = std::max(range.First, c);
                    const TMappedRange image{2 * c - range.Last, 2 * c - from, -range.Sign,
                                             range.Sign * (2 * c - 1) + range.Offset};
                    range.Last = from;
                    ranges.push_back(image);
                }
            }
            std::erase_if(ranges, [](const TMappedRange& range) { return range.First >= range.Last; });
            count = c;
        } else if (done[j].Step == TStep::Connect) {
            const std::int64_t h = count / 2;
            for (const TMappedRange& range : ranges)
                if (range.First < h)
                    targets.push_back({count - std::min(range.Last, h), count - range.First, range.Sign, range.Offset});
        }
        if (ranges.size() + targets.size() > MaxTargetRanges)
            return false;
    }
    for (const TMappedRange& t : targets) {
        const std::int64_t a = t.Sign * t.First + t.Offset;
        const std::int64_t b = t.Sign * (t.Last - 1) + t.Offset;
        take(static_cast<std::size_t>(std::min(a, b)), static_cast<std::size_t>(std::max(a, b) + 1));
    }
    return true;
}

TVertex TFigure::Vertex(std::size_t k) const
{
    return {Angle(k), Label(k), Edges(k)};
}

namespace {

// Multiplies every angle by a power of two: exact.
void ScaleAngles(double* angles, std::size_t count, double factor)
{
    TWorkers::ParallelFor(count, VerticesPerPart, [angles, factor](std::size_t first, std::size_t last) {
        for (std::size_t k = first; k < last; ++k)
            angles[k] *= factor;
    });
}

} // namespace

void TFigure::Scale()
{
    Store->MakeRoomForNote();
    Store->Note(TStep::Scale);
    ScaleAngles(Store->Angles.Data(), Store->Count, 0.5);
    Store->Versions.Angles = Store->NewVersion();
}

std::size_t TFigure::BytesForReflect() const
{
    const TStore& s = *Store;
    std::size_t count = 2 * s.Count;
    return s.Angles.BytesToReserve(count) + s.Labels.BytesToReserve(count * s.Words())
        + s.Offsets.BytesToReserve(count + 1) + s.Edges.BytesToReserve(2 * s.EntryCount);
}

void TFigure::Reflect()
{
    TStore& s = *Store;
    const std::size_t c = s.Count;
    if (2 * c > s.ListCap)
        throw EListError();
    if (s.EntryCount > MaxEntryCount / 2)
        throw EOutOfMemory();
    const int words = s.Words();
    s.MakeRoomForNote();
    s.Angles.Reserve(2 * c);
    s.Labels.Reserve(2 * c * words);
    s.Offsets.Reserve(2 * c + 1);
    s.Edges.Reserve(2 * s.EntryCount);

    double* angles = s.Angles.Data();
    std::uint64_t* labels = s.Labels.Data();
    std::uint32_t* offsets = s.Offsets.Data();
    std::int32_t* edges = s.Edges.Data();
    const std::int32_t mirror = static_cast<std::int32_t>(2 * c - 1);
    const std::uint64_t entries = offsets[c];
    assert(entries == s.EntryCount);
    // Vertex c + i mirrors vertex c - 1 - i: its angle, its label, and its list with entry e
    // turned into 2c - 1 - e. The mirror lists run backwards through the old ones, so vertex
    // c + i's list starts where the old lists after c - 1 - i end, counted from the old end: every
    // part knows where to write without the parts before it.
    TWorkers::ParallelFor(c, VerticesPerPart, [&](std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i)
            angles[c + i] = static_cast<double>(TwoPiExtended - static_cast<long double>(angles[c - 1 - i]));
        if (words == 1) {
            for (std::size_t i = first; i < last; ++i)
                labels[c + i] = labels[c - 1 - i];
        } else {
            for (std::size_t i = first; i < last; ++i)
                std::memcpy(labels + (c + i) * words, labels + (c - 1 - i) * words, words * sizeof(std::uint64_t));
        }
        for (std::size_t i = first; i < last; ++i) {
            const std::int32_t* in = edges + offsets[c - 1 - i];
            const std::int32_t* end = edges + offsets[c - i];
            std::int32_t* out = edges + (2 * entries - offsets[c - i]);
            while (in != end)
                *out++ = mirror - *in++;
            offsets[c + i + 1] = static_cast<std::uint32_t>(2 * entries - offsets[c - 1 - i]);
        }
    });
    s.Note(TStep::Reflect);
    s.EntryCount *= 2;
    s.Count = 2 * c;
    s.Versions.AnglesBefore = s.Versions.Angles;
    s.Versions.EdgesBefore = s.Versions.Edges;
    s.Versions.Angles = s.Versions.AnglesAfter = s.NewVersion();
    s.Versions.Edges = s.NewVersion();
    s.Versions.LastEdgeChange = TStore::TVersions::TEdgeChange::Reflect;
    // The mirror half runs the other way round the old one, so it ascends when the old half
    // did; the two then join in order when the first mirror angle is not below the last old one.
    s.Ascending = s.Ascending && angles[c] >= angles[c - 1];
}

std::size_t TFigure::BytesForConnect() const
{
    return Store->Edges.BytesToReserve(Store->EntryCount + Store->Count / 2);
}

namespace {

// Moves entries [begin, end) up by shift places. Blocks of at most shift entries, from the top,
// do not overlap their own targets, so each block is copied on all workers.
void MoveUp(std::int32_t* data, std::size_t begin, std::size_t end, std::size_t shift)
{
    if (shift == 0)
        return;
    if (end - begin <= EntriesPerPart || shift < EntriesPerPart) {
        std::memmove(data + begin + shift, data + begin, (end - begin) * sizeof(std::int32_t));
        return;
    }
    for (std::size_t top = end; top > begin;) {
        const std::size_t bottom = top - std::min(shift, top - begin);
        TWorkers::ParallelFor(top - bottom, EntriesPerPart, [=](std::size_t first, std::size_t last) {
            StreamCopy(data + bottom + first + shift, data + bottom + first, (last - first) * sizeof(std::int32_t));
        });
        top = bottom;
    }
}

// Offsets [begin, end) moved as a Connect moves them, offset i by min(i, h), or back where Up is
// false. Two loops without a minimum in them, which the compiler turns into vector adds.
template <bool Up>
void ShiftOffsets(std::uint32_t* offsets, std::size_t begin, std::size_t end, std::size_t h)
{
    TWorkers::ParallelFor(end - begin, VerticesPerPart, [=](std::size_t first, std::size_t last) {
        const std::size_t split = std::clamp(h, begin + first, begin + last);
        for (std::size_t i = begin + first; i < split; ++i)
            offsets[i] = static_cast<std::uint32_t>(Up ? offsets[i] + i : offsets[i] - i);
        const auto shift = static_cast<std::uint32_t>(h);
        for (std::size_t i = split; i < begin + last; ++i)
            offsets[i] = Up ? offsets[i] + shift : offsets[i] - shift;
    });
}

// Entries a list is copied by at a time, and how far below the list being moved a pass asks for
// the entries it will read and the places it will write: far enough that they have come by the
// time it gets there.
constexpr std::size_t WindowEntries = 8;
constexpr std::size_t PrefetchEntries = 2048;

// Copies a list of `size` entries in whole windows from its end down; the windows below its start
// read and write up to 2 * WindowEntries entries below `from` and `to`.
void CopyInWindows(std::int32_t* to, const std::int32_t* from, std::size_t size)
{
    constexpr std::size_t WindowBytes = WindowEntries * sizeof(std::int32_t);
    constexpr auto Window = static_cast<std::ptrdiff_t>(WindowEntries);
    const auto end = static_cast<std::ptrdiff_t>(size);
    std::memcpy(to + end - Window, from + end - Window, WindowBytes);
    std::memcpy(to + end - 2 * Window, from + end - 2 * Window, WindowBytes);
    for (std::ptrdiff_t k = end - 2 * Window; k > 0; k -= Window)
        std::memcpy(to + k - Window, from + k - Window, WindowBytes);
}

// Moves first-half lists [first, last) up, list i by i entries, and puts its partner c - 1 - i
// after it; the longest list it leaves. With setOffsets it also sets offsets first + 1 .. last - 1,
// each once no list still to move reads it (offset last is read by the lists above). The lists go
// from the top down, each over places that only its own old entries and the moved lists' held.
// A list is copied in windows where those below it write at or above where list first lands and
// above the lists' own entries, on the places of the lists below (each written again when its
// list moves), and read at or above list first's old place; elsewhere it is copied as it is.
std::size_t MoveListsDown(std::int32_t* edges, std::uint32_t* offsets, std::size_t c, std::size_t first, std::size_t last,
                          bool setOffsets)
{
    constexpr std::size_t Below = 2 * WindowEntries;
    const std::size_t readFloor = offsets[first], writeFloor = readFloor + first;
    std::size_t longest = 0;
    for (std::size_t i = last; i-- > first;) {
        const std::size_t start = offsets[i], size = offsets[i + 1] - start;
        const std::int32_t* from = edges + start;
        std::int32_t* to = edges + start + i;
        if (i >= Below && start >= readFloor + Below && start + i >= writeFloor + Below && start >= PrefetchEntries) {
            __builtin_prefetch(from - PrefetchEntries, 0, 0);
            __builtin_prefetch(to - PrefetchEntries, 1, 0);
            CopyInWindows(to, from, size);
        } else {
            std::memmove(to, from, size * sizeof(std::int32_t));
        }
        to[size] = static_cast<std::int32_t>(c - 1 - i);
        if (setOffsets && i + 1 < last)
            offsets[i + 1] = static_cast<std::uint32_t>(offsets[i + 1] + i + 1);
        longest = std::max(longest, size + 1);
    }
    return longest;
}

// The lowest a below top with offsets[top] - offsets[a] <= a, top when there is none: the lists
// [a, top) then land wholly above their entries.
std::size_t BatchBottom(const std::uint32_t* offsets, std::size_t top)
{
    std::size_t lo = 0, hi = top;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (offsets[top] - offsets[mid] <= mid)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The highest b in [lo, hi] whose list's place starts at or below `place`, lo when there is none;
// offsets[b] + b grows with b.
std::size_t LastPlaceAtOrBelow(const std::uint32_t* offsets, std::size_t lo, std::size_t hi, std::size_t place)
{
    while (lo < hi) {
        const std::size_t mid = hi - (hi - lo) / 2;
        if (offsets[mid] + mid <= place)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The most lanes the first half's batches are moved in.
constexpr std::size_t MaxLanes = 64;

// How many batches each lane has finished, for lanes that wait for one another.
using TLaneProgress = std::array<std::atomic<std::size_t>, MaxLanes>;

// Waits until lanes [first, last) have each finished `batches` batches.
void AwaitLanes(TLaneProgress& progress, std::size_t first, std::size_t last, std::size_t batches)
{
    for (std::size_t lane = first; lane < last; ++lane)
        for (std::size_t done; (done = progress[lane].load(std::memory_order_acquire)) < batches;)
            progress[lane].wait(done, std::memory_order_acquire);
}

// Tells the lanes waiting that `lane` has finished `batches` batches, its writes done.
void NoteLaneDone(TLaneProgress& progress, std::size_t lane, std::size_t batches)
{
    progress[lane].store(batches, std::memory_order_release);
    progress[lane].notify_all();
}

// Moves first-half list i up by i entries and puts its partner c - 1 - i after it, for every
// i < c / 2, and moves offsets 1 .. c (the second half's by c / 2); the longest list it leaves. From the top down, a batch
// of lists [a, top) whose entries span at most a places lands wholly above them, and the next
// batch's places are this batch's entries. On many workers each batch is cut in lanes, one a
// thread, and a lane's part of the next batch is cut where its places meet the part of this batch
// it read: a lane writes only over its own entries and, by less than a list, the top of the lane
// below, and the top lane the bottom list of the batch two before; so a lane starts a batch once
// the lanes below it are done with the one before. A lane waits only for lanes below it, taken
// before it, so a thread that runs every lane in turn never waits. The lanes read the old offsets,
// which are set once they are done. What is left at the bottom moves in one pass on the caller,
// as every list does on one thread, and sets its offsets as it goes.
std::size_t MoveFirstHalf(std::int32_t* edges, std::uint32_t* offsets, std::size_t c)
{
    std::size_t top = c / 2;
    const std::size_t firstBottom = BatchBottom(offsets, top);
    const std::size_t lanes = std::min({static_cast<std::size_t>(TWorkers::Count()), MaxLanes, (top - firstBottom) / ListsPerPart});
    std::size_t longest = 0;
    if (lanes > 1) {
        TLaneProgress progress{};
        std::atomic<std::size_t> nextLane = 0;
        std::array<std::size_t, MaxLanes> laneLongest{};
        std::atomic<std::size_t> lastTop = top;
        TWorkers::ParallelFor(lanes, 1, [&](std::size_t first, std::size_t last) {
            for (std::size_t n = first; n < last; ++n) {
                const std::size_t lane = nextLane++;
                std::size_t bottom = firstBottom;
                std::size_t low = bottom + (top - bottom) * lane / lanes;
                std::size_t high = bottom + (top - bottom) * (lane + 1) / lanes;
                std::size_t laneMost = 0;
                for (std::size_t batch = 0;; ++batch) {
                    AwaitLanes(progress, 0, lane, batch);
                    laneMost = std::max(laneMost, MoveListsDown(edges, offsets, c, low, high, false));
                    NoteLaneDone(progress, lane, batch + 1);
                    const std::size_t nextBottom = BatchBottom(offsets, bottom);
                    if (bottom - nextBottom < MinListBatch)
                        break;
                    low = lane == 0 ? nextBottom : LastPlaceAtOrBelow(offsets, nextBottom, bottom, offsets[low]);
                    high = lane + 1 == lanes ? bottom : LastPlaceAtOrBelow(offsets, nextBottom, bottom, offsets[high]);
                    bottom = nextBottom;
                }
                lastTop = bottom;
                laneLongest[lane] = laneMost;
            }
        });
        top = lastTop;
        longest = *std::max_element(laneLongest.begin(), laneLongest.begin() + lanes);
    }
    longest = std::max(longest, MoveListsDown(edges, offsets, c, 0, top, true));
    // The lanes' offsets and the second half's, which none of the moves reads, in one pass.
    ShiftOffsets<true>(offsets, top, c + 1, c / 2);
    return longest;
}

} // namespace

void TFigure::Connect()
{
    TStore& s = *Store;
    const std::size_t c = s.Count;
    const std::size_t h = c / 2;
    if (s.LongestList >= s.ListCap) {
        for (std::size_t i = 0; i < h; ++i)
            if (s.ListSize(i) >= s.ListCap)
                throw EListError();
    }
    if (h > MaxEntryCount - s.EntryCount)
        throw EOutOfMemory();
    s.MakeRoomForNote();
    if (h == 0) {
        s.Note(TStep::Connect);
        return;
    }
    s.Edges.Reserve(s.EntryCount + h);

    std::uint32_t* offsets = s.Offsets.Data();
    std::int32_t* edges = s.Edges.Data();
    // Every second-half list moves up by h entries, all at once.
    MoveUp(edges, offsets[h], offsets[c], h);
    // First-half list i moves up by i entries, one per longer list before it, and gains its
    // partner at the end; that also sets every offset.
    const std::size_t longest = std::max(s.LongestList, MoveFirstHalf(edges, offsets, c));
    s.Note(TStep::Connect);
    s.EntryCount += h;
    s.LongestList = longest;
    s.Versions.EdgesBefore = s.Versions.Edges;
    s.Versions.Edges = s.NewVersion();
    s.Versions.LastEdgeChange = TStore::TVersions::TEdgeChange::Connect;
}

std::size_t TFigure::BytesForComplete() const
{
    const TStore& s = *Store;
    if (s.LabelLength == MaxLabelLength)
        return 0;
    return s.Labels.BytesToReserve(s.Count * LabelWords(s.LabelLength + 1));
}

namespace {

// Puts one more word on top of every label, from the back so that each moves before it is
// overwritten.
void WidenLabels(std::uint64_t* labels, std::size_t count, int words)
{
    for (std::size_t k = count; k-- > 0;) {
        std::memmove(labels + k * (words + 1), labels + k * words, words * sizeof(std::uint64_t));
        labels[k * (words + 1) + words] = 0;
    }
}

// A full label drops its last character to make room for the new first one.
void DropLastCharacter(std::uint64_t* label, int words)
{
    for (int w = 0; w < words - 1; ++w)
        label[w] = (label[w] >> 1) | (label[w + 1] << (LabelWordBits - 1));
    label[words - 1] >>= 1;
}

} // namespace

void TFigure::Complete()
{
    TStore& s = *Store;
    const std::size_t c = s.Count;
    const std::size_t h = c / 2;
    const bool full = s.LabelLength == MaxLabelLength;
    const int oldWords = s.Words();
    const int newLength = full ? MaxLabelLength : s.LabelLength + 1;
    const int words = LabelWords(newLength);
    s.MakeRoomForNote();
    std::vector<std::uint64_t> dropped;
    if (full) {
        try {
            dropped.assign((c + LabelWordBits - 1) / LabelWordBits, 0);
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        }
    }
    s.Labels.Reserve(c * words);

    std::uint64_t* labels = s.Labels.Data();
    if (words > oldWords)
        WidenLabels(labels, c, oldWords);
    if (full) {
        for (std::size_t k = 0; k < c; ++k) {
            dropped[k / LabelWordBits] |= (labels[k * words] & 1) << (k % LabelWordBits);
            DropLastCharacter(labels + k * words, words);
        }
    }
    s.Note(TStep::Complete, std::move(dropped));
    // The new first character is bit newLength - 1; "0" needs no work.
    const int bit = newLength - 1;
    const std::uint64_t one = std::uint64_t{1} << (bit % LabelWordBits);
    TWorkers::ParallelFor(c - h, VerticesPerPart, [=](std::size_t first, std::size_t last) {
        for (std::size_t k = h + first; k < h + last; ++k)
            labels[k * words + bit / LabelWordBits] |= one;
    });
    s.LabelLength = newLength;
    s.Versions.Labels = s.NewVersion();
}

// ---- Taking steps back ----

std::size_t TFigure::StepsDone() const
{
    return Store->Done.size();
}

TStep TFigure::LastStep() const
{
    assert(!Store->Done.empty());
    return Store->Done.back().Step;
}

namespace {

// Moves entries [begin, end) down by shift places, the mirror of MoveUp: blocks of at most shift
// entries, from the bottom, do not overlap their own targets.
void MoveDown(std::int32_t* data, std::size_t begin, std::size_t end, std::size_t shift)
{
    if (shift == 0)
        return;
    if (end - begin <= EntriesPerPart || shift < EntriesPerPart) {
        std::memmove(data + begin - shift, data + begin, (end - begin) * sizeof(std::int32_t));
        return;
    }
    for (std::size_t bottom = begin; bottom < end;) {
        const std::size_t top = bottom + std::min(shift, end - bottom);
        TWorkers::ParallelFor(top - bottom, EntriesPerPart, [=](std::size_t first, std::size_t last) {
            StreamCopy(data + bottom + first - shift, data + bottom + first, (last - first) * sizeof(std::int32_t));
        });
        bottom = top;
    }
}

// The highest b in [a, h] with offsets[b] - b <= offsets[a], on the offsets a Connect left: the
// lists [a, b) then land wholly below their entries. Lists hold at least one entry, so
// offsets[b] - b never falls as b grows.
std::size_t BackBatchEnd(const std::uint32_t* offsets, std::size_t a, std::size_t h)
{
    std::size_t lo = a, hi = h;
    while (lo < hi) {
        const std::size_t mid = hi - (hi - lo) / 2;
        if (offsets[mid] - mid <= offsets[a])
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The lowest b in [lo, hi] whose list's target starts at or above `place`, hi when there is none.
std::size_t FirstTargetAtOrAbove(const std::uint32_t* offsets, std::size_t lo, std::size_t hi, std::size_t place)
{
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (offsets[mid] - mid >= place)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Moves first-half lists [first, last), on the offsets a Connect left, each without its last
// entry and down by its index, from the lowest up. A list is copied in whole windows where they
// read below the entries of list last and where their overrun lands below the target of list
// last and below the entries of the next list, on targets written after it; the pass asks for
// the entries and targets PrefetchEntries above the list it moves.
void MoveListsBack(std::int32_t* edges, const std::uint32_t* offsets, std::size_t first, std::size_t last)
{
    const std::size_t entriesEnd = offsets[last], targetsEnd = offsets[last] - last;
    for (std::size_t i = first; i < last; ++i) {
        const std::size_t start = offsets[i], size = offsets[i + 1] - start - 1;
        const std::size_t windowed = (size + WindowEntries - 1) / WindowEntries * WindowEntries;
        const std::int32_t* from = edges + start;
        std::int32_t* to = edges + start - i;
        if (i >= WindowEntries && start + windowed <= entriesEnd && start - i + windowed <= targetsEnd) {
            if (start + windowed + PrefetchEntries <= entriesEnd) {
                __builtin_prefetch(from + PrefetchEntries, 0, 0);
                __builtin_prefetch(to + PrefetchEntries, 1, 0);
            }
            for (std::size_t j = 0; j < windowed; j += WindowEntries)
                std::memcpy(to + j, from + j, WindowEntries * sizeof(std::int32_t));
        } else {
            std::memmove(to, from, size * sizeof(std::int32_t));
        }
    }
}

// The batches of MoveFirstHalfBack from [a, end) on, in lanes as the Connect's go, mirrored: a
// lane's part of the next batch is cut where its targets meet the entries it read in this one,
// so it writes over its own entries and, by less than a list, the bottom of the lane above it
// (and the lowest lane the top list of the batch two before); a lane starts a batch once the
// lanes above it are done with the one before. The lanes are taken from the top, and the top
// lane never waits. The first list not moved: h, or where the batches got too small.
std::size_t MoveBackInLanes(std::int32_t* edges, const std::uint32_t* offsets, std::size_t a, std::size_t end, std::size_t h,
                            std::size_t lanes)
{
    TLaneProgress progress{};
    std::atomic<std::size_t> taken = 0;
    std::atomic<std::size_t> stop = h;
    TWorkers::ParallelFor(lanes, 1, [&](std::size_t first, std::size_t last) {
        for (std::size_t n = first; n < last; ++n) {
            const std::size_t lane = lanes - 1 - taken++;
            std::size_t top = end;
            std::size_t low = a + (end - a) * lane / lanes;
            std::size_t high = a + (end - a) * (lane + 1) / lanes;
            for (std::size_t batch = 0;; ++batch) {
                AwaitLanes(progress, lane + 1, lanes, batch);
                MoveListsBack(edges, offsets, low, high);
                NoteLaneDone(progress, lane, batch + 1);
                const std::size_t next = top < h ? BackBatchEnd(offsets, top, h) : h;
                if (next - top < MinListBatch)
                    break;
                low = lane == 0 ? top : FirstTargetAtOrAbove(offsets, top, next, offsets[low]);
                high = lane + 1 == lanes ? next : FirstTargetAtOrAbove(offsets, top, next, offsets[high]);
                top = next;
            }
            stop = top;
        }
    });
    return stop;
}

// The mirror of MoveFirstHalf, on the offsets a Connect left: first-half list i loses its last
// entry and moves down by i, for every i < c / 2. Each list lands where the one below it was, so
// the lists go from the bottom up; a batch [a, b) whose targets all lie below its entries moves
// on all workers at once, and the first lists, whose shifts are small, move one at a time. On
// many workers, from the first batch with lists enough for every lane, the batches go in lanes.
void MoveFirstHalfBack(std::int32_t* edges, const std::uint32_t* offsets, std::size_t c)
{
    const std::size_t h = c / 2;
    const std::size_t lanes = std::min<std::size_t>(static_cast<std::size_t>(TWorkers::Count()), MaxLanes);
    bool laned = false;
    for (std::size_t a = 0; a < h;) {
        const std::size_t end = BackBatchEnd(offsets, a, h);
        if (end - a < MinListBatch) {
            MoveListsBack(edges, offsets, a, a + 1);
            ++a;
        } else if (lanes > 1 && !laned && end - a >= lanes * ListsPerPart) {
            laned = true;
            a = MoveBackInLanes(edges, offsets, a, end, h, lanes);
        } else {
            TWorkers::ParallelFor(end - a, ListsPerPart, [&, a](std::size_t first, std::size_t last) {
                MoveListsBack(edges, offsets, a + first, a + last);
            });
            a = end;
        }
    }
}

// The inverse of WidenLabels: every label loses its top word, which must be 0, from the front.
void NarrowLabels(std::uint64_t* labels, std::size_t count, int words)
{
    for (std::size_t k = 0; k < count; ++k)
        std::memmove(labels + k * words, labels + k * (words + 1), words * sizeof(std::uint64_t));
}

// The inverse of DropLastCharacter: the label moves up a character, the dropped one last again.
void RestoreLastCharacter(std::uint64_t* label, int words, std::uint64_t dropped)
{
    for (int w = words - 1; w > 0; --w)
        label[w] = (label[w] << 1) | (label[w - 1] >> (LabelWordBits - 1));
    label[0] = (label[0] << 1) | dropped;
}

} // namespace

void TFigure::Back()
{
    TStore& s = *Store;
    assert(!s.Done.empty());
    const TStore::TNote& note = s.Done.back();
    const std::size_t c = s.Count;
    const std::size_t h = c / 2;
    switch (note.Step) {
    case TStep::Scale:
        ScaleAngles(s.Angles.Data(), c, 2);
        break;
    case TStep::Reflect:
        s.Count = h;
        s.EntryCount /= 2;
        break;
    case TStep::Connect: {
        if (h == 0)
            break;
        std::uint32_t* offsets = s.Offsets.Data();
        std::int32_t* edges = s.Edges.Data();
        MoveFirstHalfBack(edges, offsets, c);
        // The second half's lists lie above every first-half list's old place.
        MoveDown(edges, offsets[h], offsets[c], h);
        ShiftOffsets<false>(offsets, 0, c + 1, h);
        s.EntryCount -= h;
        break;
    }
    case TStep::Complete: {
        const int words = s.Words();
        const int bit = s.LabelLength - 1;
        const std::uint64_t one = std::uint64_t{1} << (bit % LabelWordBits);
        std::uint64_t* labels = s.Labels.Data();
        TWorkers::ParallelFor(c - h, VerticesPerPart, [=](std::size_t first, std::size_t last) {
            for (std::size_t k = h + first; k < h + last; ++k)
                labels[k * words + bit / LabelWordBits] &= ~one;
        });
        if (!note.Dropped.empty()) {
            for (std::size_t k = 0; k < c; ++k)
                RestoreLastCharacter(labels + k * words, words, (note.Dropped[k / LabelWordBits] >> (k % LabelWordBits)) & 1);
            break;
        }
        s.LabelLength = bit;
        if (s.Words() < words)
            NarrowLabels(labels, c, s.Words());
        break;
    }
    }
    s.Ascending = note.Ascending;
    s.LongestList = note.LongestList;
    s.Versions = note.Versions;
    s.Done.pop_back();
}
