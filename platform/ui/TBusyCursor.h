#pragma once
// Shows the busy cursor over the program's windows for as long as the guard lives. Work done in
// a handler blocks the message loop, so the cursor is the only sign that the program is busy;
// a short piece of work ends before the change can be seen.

class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
