#pragma once
// An event handler: it receives the object that raised the event.

#include <functional>

class TObject;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// Runs the handler, if there is one. A failure that leaves it goes to the application's error
// handler here, so no exception ever travels through Qt's event delivery.
void DispatchEvent(const TNotifyEvent& handler, TObject* sender);
