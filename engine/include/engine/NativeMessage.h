#pragma once
// Messages that a platform plugin sends to a scene object by the object's name and a method
// name, with one text argument. They arrive on the main thread.
#include <string>

namespace engine {

// A component that takes such messages.
class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;
    // True when the component has a method of that name.
    virtual bool ReceiveMessage(const std::string& method, const std::string& argument) = 0;
};

class NativeMessage {
public:
    // Safe from any thread: queued for the main thread, then given to every receiver component on
    // the active object of that name. A missing object or method is logged as a warning. False
    // when no Player runs (the message is dropped).
    static bool Send(const std::string& objectName, const std::string& method, const std::string& argument);
    // The same, delivered at once (main thread only).
    static void Deliver(const std::string& objectName, const std::string& method, const std::string& argument);
};

}  // namespace engine
