/*
 * Turns step positions into calls on the model, one at a time and in order.
 */
#include "ConstructionCycle.h"

#include "TZarel.h"

void PerformStep(TZarel& model, std::uint64_t k)
{
    switch (StepAt(k)) {
    case TStep::Scale: model.Scale(); break;
    case TStep::Reflect: model.Reflect(); break;
    case TStep::Connect: model.Connect(); break;
    case TStep::Complete: model.Complete(); break;
    }
}

void PerformSteps(TZarel& model, std::uint64_t steps)
{
    // Six steps make one full cycle, then Scale and Reflect.
    for (std::uint64_t k = 0; k < steps; ++k)
        PerformStep(model, k);
}
