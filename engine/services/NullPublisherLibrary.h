#pragma once
#include "engine/services/CallLog.h"
#include "engine/services/PublisherLibrary.h"

namespace engine {

// Stands in where no publisher library is linked: shows nothing, records every call
// (with its arguments as texts) and reports the store identity it was given.
class NullPublisherLibrary : public PublisherLibrary {
public:
    void ShowInterstitialAd() override { log_.Add("ShowInterstitialAd"); }
    void ShowTreasureChestAd() override { log_.Add("ShowTreasureChestAd"); }
    void ShowRewardedVideoAd(const std::vector<std::string>& args) override { log_.Add("ShowRewardedVideoAd", args); }
    void ShowPrivacyPolicy() override { log_.Add("ShowPrivacyPolicy"); }
    void ShowCustomerService() override { log_.Add("ShowCustomerService"); }
    void ShowMoreGames() override { log_.Add("ShowMoreGames"); }
    void CleanPackageData() override { log_.Add("CleanPackageData"); }
    // Args: text, seconds, and the background as RRGGBBAA when there is one.
    void ShowToast(const std::string& text, float seconds, std::optional<Color> background) override;
    void SetLoadingPanelVisible(bool visible) override {
        log_.Add("SetLoadingPanelVisible", {visible ? "true" : "false"});
    }
    void SetLogCanvasEnabled(bool enabled) override { log_.Add("SetLogCanvasEnabled", {enabled ? "true" : "false"}); }

    StoreIdentity storeIdentity() const override { return identity_; }
    // Sets what the library reports, and tells the handler as the library would.
    void SetStoreIdentity(StoreIdentity identity);

    const CallLog& log() const { return log_; }

private:
    CallLog log_;
    StoreIdentity identity_;
};

}  // namespace engine
