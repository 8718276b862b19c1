#pragma once
// The model as zarel-render sets it up: on a picture of the options' size, with the display
// switches applied the way the window's check boxes apply them.

#include "TRenderOptions.h"

#include "model/TZarel.h"
#include "platform/graphics/TBitmap.h"

class TRenderModel {
public:
    explicit TRenderModel(const TRenderOptions& options);
    TRenderModel(const TRenderModel&) = delete;
    TRenderModel& operator=(const TRenderModel&) = delete;

    TZarel& Model() { return Zarel; }

private:
    TBitmap Picture; // before the model, which borrows it
    TZarel Zarel;
};
