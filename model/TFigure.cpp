#include "TFigure.h"

#include "TGrowArray.h"
#include "TwoPi.h"
#include "platform/graphics/Errors.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <new>

namespace {

constexpr int LabelWordBits = 64;
constexpr double StartAngle = 3.141592653589793;

// Words one label takes; a label of any length up to 64 characters takes one.
int LabelWords(int length)
{
    return std::max(1, (length + LabelWordBits - 1) / LabelWordBits);
}

} // namespace

// A label of L characters is an L-bit number whose top bit is the first character; it is kept
// in LabelWords(L) words per vertex, least significant word first. Vertex k's edge list is
// Edges[Offsets[k] .. Offsets[k + 1]).
struct TFigure::TStore {
    std::size_t ListCap = MaxListSize;
    std::size_t Count = 0;
    int LabelLength = 0;
    std::size_t EntryCount = 0;
    std::size_t LongestList = 0;
    bool Ascending = true; // halving keeps the order; a reflection keeps it when it joins in order
    TGrowArray<double> Angles;
    TGrowArray<std::uint64_t> Labels;
    TGrowArray<std::uint64_t> Offsets;
    TGrowArray<std::int32_t> Edges;

    int Words() const { return LabelWords(LabelLength); }
    const std::uint64_t* LabelOf(std::size_t k) const { return Labels.Data() + k * Words(); }
    std::size_t ListSize(std::size_t k) const { return Offsets[k + 1] - Offsets[k]; }
};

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
    assert(k < Store->Count);
    const std::uint64_t* words = Store->LabelOf(k);
    std::string label(Store->LabelLength, '0');
    for (int j = 0; j < Store->LabelLength; ++j) {
        int bit = Store->LabelLength - 1 - j;
        if ((words[bit / LabelWordBits] >> (bit % LabelWordBits)) & 1)
            label[j] = '1';
    }
    return label;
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

std::span<const std::int32_t> TFigure::Edges(std::size_t k) const
{
    assert(k < Store->Count);
    return {Store->Edges.Data() + Store->Offsets[k], Store->ListSize(k)};
}

std::span<const std::int32_t> TFigure::EdgesOfRange(std::size_t first, std::size_t last) const
{
    assert(first <= last && last <= Store->Count);
    return {Store->Edges.Data() + Store->Offsets[first], Store->Offsets[last] - Store->Offsets[first]};
}

std::size_t TFigure::EdgeEntryCount() const
{
    return Store->EntryCount;
}

TVertex TFigure::Vertex(std::size_t k) const
{
    return {Angle(k), Label(k), Edges(k)};
}

void TFigure::Scale()
{
    double* angles = Store->Angles.Data();
    for (std::size_t k = 0; k < Store->Count; ++k)
        angles[k] *= 0.5;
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
    const int words = s.Words();
    s.Angles.Reserve(2 * c);
    s.Labels.Reserve(2 * c * words);
    s.Offsets.Reserve(2 * c + 1);
    s.Edges.Reserve(2 * s.EntryCount);

    double* angles = s.Angles.Data();
    for (std::size_t i = 0; i < c; ++i)
        angles[c + i] = static_cast<double>(TwoPiExtended - static_cast<long double>(angles[c - 1 - i]));

    std::uint64_t* labels = s.Labels.Data();
    if (words == 1) {
        for (std::size_t i = 0; i < c; ++i)
            labels[c + i] = labels[c - 1 - i];
    } else {
        for (std::size_t i = 0; i < c; ++i)
            std::memcpy(labels + (c + i) * words, labels + (c - 1 - i) * words, words * sizeof(std::uint64_t));
    }

    // Vertex c + i's list mirrors vertex c - 1 - i's: entry e becomes 2c - 1 - e.
    std::uint64_t* offsets = s.Offsets.Data();
    std::int32_t* edges = s.Edges.Data();
    const std::int32_t mirror = static_cast<std::int32_t>(2 * c - 1);
    std::int32_t* out = edges + s.EntryCount;
    for (std::size_t i = 0; i < c; ++i) {
        const std::int32_t* in = edges + offsets[c - 1 - i];
        const std::int32_t* end = edges + offsets[c - i];
        while (in != end)
            *out++ = mirror - *in++;
        offsets[c + i + 1] = static_cast<std::uint64_t>(out - edges);
    }
    s.EntryCount *= 2;
    s.Count = 2 * c;
    // The mirror half runs the other way round the old one, so it ascends when the old half
    // did; the two then join in order when the first mirror angle is not below the last old one.
    s.Ascending = s.Ascending && angles[c] >= angles[c - 1];
}

std::size_t TFigure::BytesForConnect() const
{
    return Store->Edges.BytesToReserve(Store->EntryCount + Store->Count / 2);
}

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
    if (h == 0)
        return;
    s.Edges.Reserve(s.EntryCount + h);

    std::uint64_t* offsets = s.Offsets.Data();
    std::int32_t* edges = s.Edges.Data();
    // Every second-half list moves up by h entries, all at once.
    std::memmove(edges + offsets[h] + h, edges + offsets[h], (offsets[c] - offsets[h]) * sizeof(std::int32_t));
    for (std::size_t i = h; i <= c; ++i)
        offsets[i] += h;
    // First-half list i moves up by i entries, one per longer list before it, and gains its
    // partner at the end; from the back, so that nothing is overwritten before it has moved.
    std::uint64_t oldEnd = offsets[h] - h;
    std::size_t longest = s.LongestList;
    for (std::size_t i = h; i-- > 0;) {
        const std::uint64_t oldStart = offsets[i];
        const std::size_t size = oldEnd - oldStart;
        std::int32_t* from = edges + oldStart;
        std::int32_t* to = from + i;
        to[size] = static_cast<std::int32_t>(c - 1 - i);
        for (std::size_t j = size; j-- > 0;)
            to[j] = from[j];
        offsets[i] = oldStart + i;
        longest = std::max(longest, size + 1);
        oldEnd = oldStart;
    }
    s.EntryCount += h;
    s.LongestList = longest;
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
    s.Labels.Reserve(c * words);

    std::uint64_t* labels = s.Labels.Data();
    if (words > oldWords)
        WidenLabels(labels, c, oldWords);
    if (full) {
        for (std::size_t k = 0; k < c; ++k)
            DropLastCharacter(labels + k * words, words);
    }
    // The new first character is bit newLength - 1; "0" needs no work.
    const int bit = newLength - 1;
    const std::uint64_t one = std::uint64_t{1} << (bit % LabelWordBits);
    for (std::size_t k = h; k < c; ++k)
        labels[k * words + bit / LabelWordBits] |= one;
    s.LabelLength = newLength;
}
