#pragma once
// The model on a picture of its own, as every front end without a window holds it (the window's
// model draws on its image control's bitmap instead). The display switches are applied as the
// window's check boxes apply them: the flag, then a redraw at the same size.

#include "platform/graphics/TBitmap.h"
#include "TZarel.h"

#include <cstdint>

class TPictureModel {
public:
    TPictureModel(std::int32_t width, std::int32_t height, bool construction = true, bool labels = true,
                  bool edgeColours = false);
    TPictureModel(const TPictureModel&) = delete;
    TPictureModel& operator=(const TPictureModel&) = delete;

    TZarel& Model() { return Zarel; }
    const TZarel& Model() const { return Zarel; }

private:
    TBitmap Picture; // before the model, which borrows it
    TZarel Zarel;
};
