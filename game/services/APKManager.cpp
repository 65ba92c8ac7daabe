/*
 * Wires four optional buttons to the publisher library and shows the ones the current store calls
 * for. Awake attaches the click actions once, and each enabling looks up the store, turns it into
 * a bit mask and switches the button objects by it. Refresh repeats that last step on demand.
 */
#include "game/services/APKManager.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"
#include "engine/services/PublisherLibrary.h"
#include "engine/ui/Button.h"
#include "game/services/AdEventUtils.h"

using engine::AppStore;
using engine::PublisherLibrary;

int APKManager::MaskFor(int store, bool honorDevice) {
    switch (AppStore(store)) {
        // The masks are sums of the bits Set reads: 9 is 8 + 1, privacy and clean, and an Honor
        // device drops the 1. Likewise 14 is 8 + 4 + 2 and 12 is 8 + 4.
        case AppStore::Huawei: return honorDevice ? 8 : 9;
        case AppStore::Oppo: return 14;
        case AppStore::Vivo: return 12;
        case AppStore::Xiaomi: return 8;
        default: return -1;
    }
}

void APKManager::Awake() {
    auto bind = [](engine::GameObject* go, std::function<void()> action) {
        // A button object may be left unassigned, or hold no Button, and is then passed over.
        if (!go) return;
        if (auto* b = go->GetComponentInChildren<engine::ui::Button>(true)) {
            b->onClick.RemoveAllListeners();  // the scene's listeners give way
            b->onClick.AddListener(std::move(action));
        }
    };
    bind(privacy.get(), [this] { Privacy(); });
    bind(service.get(), [this] { Service(); });
    bind(more.get(), [this] { More(); });
    bind(clean.get(), [this] { CleanPackage(); });
}

void APKManager::OnEnable() { ApplyStore(); }

void APKManager::ApplyStore() {
    auto id = PublisherLibrary::Instance().storeIdentity();
    int mask = MaskFor(int(id.store), id.honorDevice);
    // This must come before Set: -1 has all bits set and would show all four buttons. An unknown
    // store leaves them as they are.
    if (mask < 0) {
        AdEventUtils::Log(std::string("不支持自动设置的平台 :") + id.name);
        return;
    }
    Set(mask);
}

void APKManager::Set(int mask) {
    auto show = [](engine::GameObject* go, bool on) {
        if (go) go->SetActive(on);
    };
    // A bit that is off hides its object, so a mask of 0 hides the whole group.
    show(privacy.get(), mask & 8);
    show(service.get(), mask & 4);
    show(more.get(), mask & 2);
    show(clean.get(), mask & 1);
}

void APKManager::Privacy() { PublisherLibrary::Instance().ShowPrivacyPolicy(); }
void APKManager::Service() { PublisherLibrary::Instance().ShowCustomerService(); }
void APKManager::More() { PublisherLibrary::Instance().ShowMoreGames(); }
void APKManager::CleanPackage() { PublisherLibrary::Instance().CleanPackageData(); }

void APKManager::Refresh() {
    // Does nothing when the current world holds no such component.
    if (auto* m = engine::World::Current().FindObjectOfType<APKManager>()) m->ApplyStore();
}

CABINDRILL_COMPONENT(APKManager);
