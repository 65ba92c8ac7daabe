#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class MobileMenu;

// The cross-promotion teaser of the menu's main and level pages: once the tutorial and
// level 1 are done it fetches a descriptor of another of the makers' apps (from the
// address in the setting "PromotionUrl"; none is built in) and its picture, and turns
// the page's news button into a teaser that leads to the app's store page.
class SelfAdsManager : public engine::Component {
public:
    struct GameAds {
        std::string bundleID;
        std::string img_Url_l;
        std::string img_Url_p;
        std::string GooglePlay_Url;
        std::string GooglePlay_Mrk;
        std::string Amazon_Url;
        std::string Amazon_Mrk;
        std::string iTunes_Url;
        std::string iTunes_Mrk;
        std::string WindowsStore_Url;
        std::string WindowsStore_Mrk;
        std::string appStoreUrl;
        int tier = 0;
    };
    static constexpr const char* NewsText = "GREAT NEWS FROM CORVANE!";
    static constexpr const char* ReadMoreText = "READ MORE";

    static inline engine::Handle<SelfAdsManager> instance;

    engine::Handle<engine::ui::Image> imagePlane;
    engine::Handle<engine::GameObject> newsButton;
    engine::Handle<engine::ui::Text> newsText;
    GameAds selectedAds;
    std::string selectedAdsUrl;
    float newsButtonUpdateTime = 0;
    engine::Handle<MobileMenu> callerMenu;

    void ShowIfNeeded(MobileMenu* callerMenu);
    void OpenStore();
    void AdsBack();

    // The first element of the answer (of an array, or the first member of an object);
    // none when there is no element, a key is missing or "Tier" is not a number.
    static std::optional<GameAds> ParseAnswer(std::string_view json);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine LoadAdsDetails();
    engine::Routine LoadPicture(std::string url);
    void HideNews();
};
