/*
 * Checks the library that records publisher calls and the shared slot that holds it by default.
 * Calls go into a log as a name with its arguments turned to text, so the first test can compare a
 * whole sequence at once. The second changes the store identity and expects the registered handler
 * to have run before that call returns. The last swaps the shared instance, then installs null so
 * that a recording library is back for whatever runs later in the process.
 */
#include <gtest/gtest.h>

#include "engine/services/NullPublisherLibrary.h"

using namespace engine;

TEST(NullPublisherLibrary, RecordsEveryCallInOrder) {
    NullPublisherLibrary lib;
    lib.ShowInterstitialAd();
    lib.ShowTreasureChestAd();
    lib.ShowRewardedVideoAd({""});
    lib.ShowPrivacyPolicy();
    lib.ShowCustomerService();
    lib.ShowMoreGames();
    lib.CleanPackageData();
    lib.ShowToast("saved", 2.5f, std::nullopt);
    // The colour is logged as eight hex digits with alpha last, 0.5 becoming 80; the nullopt of
    // the call before adds no argument.
    lib.ShowToast("warn", 1, Color(1, 0.5f, 0, 1));
    lib.SetLoadingPanelVisible(false);
    lib.SetLogCanvasEnabled(false);
    lib.ShowInterstitialAd();
    EXPECT_EQ(lib.log().calls(), (std::vector<RecordedCall>{
                                     {"ShowInterstitialAd", {}},
                                     {"ShowTreasureChestAd", {}},
                                     {"ShowRewardedVideoAd", {""}},
                                     {"ShowPrivacyPolicy", {}},
                                     {"ShowCustomerService", {}},
                                     {"ShowMoreGames", {}},
                                     {"CleanPackageData", {}},
                                     {"ShowToast", {"saved", "2.5"}},
                                     {"ShowToast", {"warn", "1", "FF8000FF"}},
                                     {"SetLoadingPanelVisible", {"false"}},
                                     {"SetLogCanvasEnabled", {"false"}},
                                     {"ShowInterstitialAd", {}},
                                 }));
    EXPECT_EQ(lib.log().Count("ShowInterstitialAd"), 2u);
}

TEST(NullPublisherLibrary, StoreIdentityIsReportedAndAnnounced) {
    NullPublisherLibrary lib;
    EXPECT_EQ(lib.storeIdentity().store, AppStore::None);
    int settled = 0;
    lib.SetStoreSettledHandler([&] { ++settled; });
    lib.SetStoreIdentity({AppStore::Huawei, "Huawei", true});
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(lib.storeIdentity().store, AppStore::Huawei);
    EXPECT_TRUE(lib.storeIdentity().honorDevice);
}

TEST(PublisherLibrary, InstanceIsNullUntilReplaced) {
    EXPECT_NE(dynamic_cast<NullPublisherLibrary*>(&PublisherLibrary::Instance()), nullptr);
    auto replacement = std::make_unique<NullPublisherLibrary>();
    PublisherLibrary* raw = replacement.get();
    PublisherLibrary::Install(std::move(replacement));
    EXPECT_EQ(&PublisherLibrary::Instance(), raw);
    raw->ShowMoreGames();
    PublisherLibrary::Install(nullptr);
    auto* fresh = dynamic_cast<NullPublisherLibrary*>(&PublisherLibrary::Instance());
    ASSERT_NE(fresh, nullptr);
    // The call made on the replacement is missing here, so null brought in a new library with a
    // log of its own.
    EXPECT_TRUE(fresh->log().calls().empty());
}
