#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiEvent.h"

// The compliance button group: privacy policy, customer service, more games and clean
// package data, shown as each application store requires.
class APKManager : public engine::Component {
public:
    engine::Handle<engine::GameObject> privacy;
    engine::Handle<engine::GameObject> service;
    engine::Handle<engine::GameObject> more;
    engine::Handle<engine::GameObject> clean;

    // Bit 3 privacy, bit 2 service, bit 1 more games, bit 0 clean package data.
    void Set(int mask);
    void Privacy();
    void Service();
    void More();
    void CleanPackage();
    static void Refresh();
    // The store's mask, or -1 for a store the table does not know.
    static int MaskFor(int store, bool honorDevice);

    template <class F>
    static void Reflect(F& f) {
        f("privacy", &APKManager::privacy)("service", &APKManager::service)("more", &APKManager::more);
        f("clean", &APKManager::clean);
    }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void ApplyStore();
};
