#pragma once
#include <memory>

namespace engine {

// Where the backend of a platform service lives: the fallback is made on first use
// and put back whenever the installed one is removed.
template <class Interface, class Fallback>
class BackendSlot {
public:
    static Interface& Get() {
        auto& held = Held();
        if (!held) held = std::make_unique<Fallback>();
        return *held;
    }
    static void Set(std::unique_ptr<Interface> backend) { Held() = std::move(backend); }

private:
    static std::unique_ptr<Interface>& Held() {
        static std::unique_ptr<Interface> held;
        return held;
    }
};

}  // namespace engine
