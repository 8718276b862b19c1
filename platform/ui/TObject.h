#pragma once
// What raises an event, as a handler sees it. The controls are Qt widgets and TObjects at once, so
// a handler's signature names no toolkit type and the window's logic reads the same on any other.

class TObject {
public:
    virtual ~TObject() = default;
};
