#include "FigureSummary.h"

#include "TZarel.h"

#include <cstddef>

namespace {

std::string Counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string FigureSummary(const TZarel& model)
{
    // Every edge entry is one edge, held by one of its two ends.
    return "n = " + std::to_string(model.N()) + ", " + model.StepName() + ": "
           + Counted(model.Vertices().Count(), "vertex", "vertices") + ", "
           + Counted(model.Vertices().EdgeEntryCount(), "edge", "edges");
}
