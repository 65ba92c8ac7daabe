/*
 * Fetches one promotion and advertises it on a menu page's news button. ShowIfNeeded picks the
 * page and starts LoadAdsDetails, which posts a form, has ParseAnswer read the reply and hands the
 * picture's address to LoadPicture; that shows the button, and Update then alternates its text. A
 * click opens the panel, whose own buttons end in AdsBack and so return to callerMenu. The
 * routines work on the members newsButton and newsText, so after a wait they act on the page
 * passed to ShowIfNeeded last.
 */
#include "game/services/SelfAdsManager.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/json/JsonText.h"
#include "engine/net/Http.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "game/interface/MenuBackSceneManager.h"
#include "game/interface/MobileMenu.h"
#include "game/interface/MobileMenuManager.h"
#include "game/common/Utility.h"
#include "game/interface/SettingsKeys.h"
#include "game/services/MobileUtility.h"
#include "game/services/StudyConfig.h"

using engine::Settings;

namespace {

// A null parent gives null, so lookups can be chained: without a button there is simply no text.
engine::GameObject* ChildOf(engine::GameObject* parent, const char* path) {
    engine::Transform* t = parent ? parent->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// "https://host:port" of an address, empty when it has none.
std::string Origin(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return {};
    auto end = url.find_first_of("/?#", scheme + 3);
    return url.substr(0, end);
}

// The study's upload credential goes to the study's own server only.
std::vector<engine::HttpHeader> CredentialFor(const std::string& url) {
    // Load does more than read: on a first run it also creates the user's record key.
    StudyConfig config = StudyConfig::Load();
    if (config.endpoint.empty() || config.user.empty() || Origin(url).empty() || Origin(url) != Origin(config.endpoint))
        return {};
    return {engine::Http::BasicAuthorization(config.user, config.password)};
}

const std::vector<engine::HttpField> kRequestFields{{"request", "send"}, {"data", ""}};

}  // namespace

// Starts with the main page's button, hidden until a picture has been loaded; ShowIfNeeded later
// points the handles at the page it is given.
void SelfAdsManager::Awake() {
    instance = this;
    engine::GameObject* panel = ChildOf(&gameObject(), "AdsPanel");
    if (engine::GameObject* image = panel ? Utility::RecursiveSearch(panel, "AdsImage") : nullptr)
        imagePlane = image->GetComponent<engine::ui::Image>();
    newsButton = ChildOf(&gameObject(), "Main/NewsButton");
    if (engine::GameObject* t = ChildOf(newsButton.get(), "Text")) newsText = t->GetComponent<engine::ui::Text>();
    HideNews();
}

void SelfAdsManager::Start() {
    engine::GameObject* panel = ChildOf(&gameObject(), "AdsPanel");
    // A missing panel, object or Button component is skipped silently, so a menu may lack some of
    // them.
    auto bind = [this, panel](const char* name, void (SelfAdsManager::*fn)()) {
        if (engine::GameObject* go = panel ? Utility::RecursiveSearch(panel, name) : nullptr)
            if (auto* b = go->GetComponent<engine::ui::Button>()) b->onClick.AddListener(*this, [this, fn] { (this->*fn)(); });
    };
    bind("StoreButton", &SelfAdsManager::OpenStore);
    bind("AdsBackButton", &SelfAdsManager::AdsBack);
    // A news button opens the panel over its page.
    for (const char* path : {"Main/NewsButton", "Levels/NewsButton"})
        if (engine::GameObject* go = ChildOf(&gameObject(), path))
            if (auto* b = go->GetComponent<engine::ui::Button>())
                b->onClick.AddListener(*this, [panel] {
                    // Looked up at the click, not when bound, so the menu manager may register
                    // itself after this Start.
                    MobileMenuManager* m = MobileMenuManager::instance.get();
                    if (panel && m) m->ShowMenu(panel->GetComponent<MobileMenu>());
                });
}

// Another manager may have taken the place in its Awake; its registration must survive the end of
// this one.
void SelfAdsManager::OnDestroy() {
    if (instance.get() == this) instance.reset();
}

// An inactive button also halts the text change, as Update returns early for it.
void SelfAdsManager::HideNews() {
    if (newsButton) newsButton->SetActive(false);
}

// A null menu leaves both handles empty, and the later steps then skip the button and its text.
void SelfAdsManager::ShowIfNeeded(MobileMenu* menu) {
    callerMenu = menu;
    newsButton = ChildOf(menu ? &menu->gameObject() : nullptr, "NewsButton");
    newsText = nullptr;
    if (engine::GameObject* t = ChildOf(newsButton.get(), "Text")) newsText = t->GetComponent<engine::ui::Text>();
    // The tutorial counts with any value but 0, level 1 with any text stored as its best score.
    if (Settings::GetInt(SettingsKeys::TutorialPlayed, 0) != 0 && !Settings::GetString(BestScoreWingsKey(1), "").empty())
        StartCoroutine(LoadAdsDetails());
    else
        HideNews();
}

// All or nothing: one key missing or of the wrong type rejects the whole answer, though empty
// strings pass.
std::optional<SelfAdsManager::GameAds> SelfAdsManager::ParseAnswer(std::string_view json) {
    auto doc = engine::JsonText::Parse(json);
    // The test for empty must come before front() and begin().value(), which need an element.
    if (!doc || !(doc->is_array() || doc->is_object()) || doc->empty()) return std::nullopt;
    // Both [{...}] and {"a": {...}} yield the inner object. A bare descriptor is refused, because
    // its first member is a text or a number and not an object.
    const engine::OrderedJson& first = doc->is_array() ? doc->front() : doc->begin().value();
    if (!first.is_object()) return std::nullopt;
    GameAds ads;
    // The keys must match exactly, capitals included: "img_Url_L" fills img_Url_l. The pointers
    // lead into ads, which therefore has to be declared first.
    const std::pair<const char*, std::string*> texts[] = {
        {"bundleID", &ads.bundleID},           {"img_Url_L", &ads.img_Url_l},
        {"img_Url_P", &ads.img_Url_p},         {"GooglePlay_Url", &ads.GooglePlay_Url},
        {"GooglePlay_Mrk", &ads.GooglePlay_Mrk}, {"Amazon_Url", &ads.Amazon_Url},
        {"Amazon_Mrk", &ads.Amazon_Mrk},       {"iTunes_Url", &ads.iTunes_Url},
        {"iTunes_Mrk", &ads.iTunes_Mrk},       {"WindowsStore_Url", &ads.WindowsStore_Url},
        {"WindowsStore_Mrk", &ads.WindowsStore_Mrk}};
    for (auto [key, field] : texts) {
        auto it = first.find(key);
        if (it == first.end() || !it->is_string()) return std::nullopt;
        *field = it->get<std::string>();
    }
    auto tier = first.find("Tier");
    if (tier == first.end() || !tier->is_number()) return std::nullopt;
    // A fraction is cut off: 2.7 becomes 2.
    ads.tier = int(tier->get<double>());
    return ads;
}

// Each way of failing hides the button and ends the routine, leaving selectedAds as it was.
engine::Routine SelfAdsManager::LoadAdsDetails() {
    const std::string url = Settings::GetString(SettingsKeys::PromotionUrl, "");
    if (url.empty()) {
        HideNews();
        co_return;
    }
    engine::HttpRequest request = engine::Http::PostForm(url, kRequestFields, CredentialFor(url));
    co_await request.Wait();
    if (!request.error().empty()) {
        engine::Debug::Log(request.error());
        HideNews();
        co_return;
    }
    std::optional<GameAds> ads = ParseAnswer(request.body());
    if (!ads) {
        HideNews();
        co_return;
    }
    // GooglePlay_Url is the default; GooglePlay_Mrk replaces it only when that store is installed
    // and the answer gave a value. MobileUtility says no to every app, so the default stands.
    ads->appStoreUrl = ads->GooglePlay_Url;
    if (MobileUtility::GoogleStoreInstalled() && !ads->GooglePlay_Mrk.empty()) ads->appStoreUrl = ads->GooglePlay_Mrk;
    // Stored before the picture is requested, so that OpenStore has its address by the time the
    // button appears.
    selectedAds = *ads;
    selectedAdsUrl = ads->appStoreUrl;
    // An app the player already has is not advertised.
    if (MobileUtility::IsAppInstalled(ads->bundleID)) HideNews();
    else StartCoroutine(LoadPicture(ads->img_Url_l));
}

// The address is taken by value: this routine goes on after LoadAdsDetails has ended and its local
// ads are gone.
engine::Routine SelfAdsManager::LoadPicture(std::string url) {
    // The picture's address comes from the answer: it gets no credential.
    engine::HttpRequest request = engine::Http::PostForm(url, kRequestFields);
    co_await request.Wait();
    if (!request.error().empty()) {
        engine::Debug::Log(request.error());
        co_return;
    }
    if (imagePlane) imagePlane->sprite = std::make_shared<engine::Texture>("AdsPicture");
    // Timer and text are reset together, so NewsText gets a full turn before the first change.
    newsButtonUpdateTime = 0;
    if (newsText) newsText->text = NewsText;
    if (newsButton) newsButton->SetActive(true);
}

void SelfAdsManager::Update() {
    if (!newsButton || !newsButton->activeSelf()) return;
    // With frames of 0.5 s, four of them add up to 2 and the fifth changes the text.
    if (newsButtonUpdateTime < 2) {
        newsButtonUpdateTime += engine::Time::deltaTime();
        return;
    }
    newsButtonUpdateTime = 0;
    if (newsText) newsText->text = newsText->text == ReadMoreText ? NewsText : ReadMoreText;
}

// The panel closes even when there is no address to open.
void SelfAdsManager::OpenStore() {
    if (!selectedAdsUrl.empty()) engine::Application::OpenUrl(selectedAdsUrl);
    AdsBack();
}

void SelfAdsManager::AdsBack() {
    MobileMenu* menu = callerMenu.get();
    if (MobileMenuManager* m = MobileMenuManager::instance.get()) {
        m->ShowMenu(menu);
        // Only the page named "Main" has the back scene shown again; the level page does without.
        if (menu && menu->gameObject().name() == "Main")
            if (MenuBackSceneManager* back = m->myMenuBackSceneManager.get()) back->Show();
    }
}

CABINDRILL_COMPONENT(SelfAdsManager);
