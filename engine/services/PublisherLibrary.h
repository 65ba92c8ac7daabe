#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// The application stores a build may be published on, as the publisher's library
// names them.
enum class AppStore { None, Huawei, Oppo, Vivo, Xiaomi, Other };

struct StoreIdentity {
    AppStore store = AppStore::None;
    std::string name = "None";  // the library's own name of the store
    bool honorDevice = false;   // Huawei builds only: the device is of the Honor line
};

// The publisher's advertising and compliance library. Its calls neither wait nor
// report back; whether anything is shown is the library's business. Main thread.
class PublisherLibrary {
public:
    virtual ~PublisherLibrary() = default;

    virtual void ShowInterstitialAd() = 0;
    virtual void ShowTreasureChestAd() = 0;
    virtual void ShowRewardedVideoAd(const std::vector<std::string>& args) = 0;
    virtual void ShowPrivacyPolicy() = 0;
    virtual void ShowCustomerService() = 0;
    virtual void ShowMoreGames() = 0;
    virtual void CleanPackageData() = 0;
    virtual void ShowToast(const std::string& text, float seconds, std::optional<Color> background) = 0;
    virtual void SetLoadingPanelVisible(bool visible) = 0;
    virtual void SetLogCanvasEnabled(bool enabled) = 0;

    virtual StoreIdentity storeIdentity() const = 0;
    // Called whenever the library has settled (or changed) the store identity.
    void SetStoreSettledHandler(std::function<void()> handler) { storeSettled_ = std::move(handler); }

    // The backend in use: the null one until another is installed.
    static PublisherLibrary& Instance();
    // Replaces the backend (tests, a store build); null puts a fresh null one back.
    static void Install(std::unique_ptr<PublisherLibrary> backend);

protected:
    void NotifyStoreSettled() {
        if (storeSettled_) storeSettled_();
    }

private:
    std::function<void()> storeSettled_;
};

}  // namespace engine
