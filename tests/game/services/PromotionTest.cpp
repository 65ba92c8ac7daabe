/*
 * Runs the promotion teaser against an HTTP server on the loopback address that records what it is
 * asked. PromotionTest stores the server's address in Settings before the game starts, runs frames
 * until the requests have arrived, and then checks the button, its text and the credentials sent.
 * The parsing of answers is tested without a server. The last test follows the sign-in state,
 * which is kept in Settings, from a refused attempt to a successful one.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/platform/Application.h"
#include "engine/services/GameService.h"
#include "engine/services/LocalGameService.h"
#include "engine/ui/Text.h"
#include "game/interface/MobileMenuManager.h"
#include "game/services/GameServiceButton.h"
#include "game/services/SelfAdsManager.h"
#include "game/services/SocialWrapper.h"
#include "tests/game/interface/ShellTestSupport.h"

using namespace engine;

namespace {

// The makers' server: the descriptor at /promo, the picture at /picture.
class PromoServer {
public:
    PromoServer() {
        server_.Post("/promo", [this](const httplib::Request& req, httplib::Response& res) {
            Note("promo", req);
            res.set_content(answer, "application/json");
        });
        server_.Post("/picture", [this](const httplib::Request& req, httplib::Response& res) {
            Note("picture", req);
            res.set_content(std::string("\x89PNG", 4), "image/png");
        });
        // Binding happens here and only the listening on the thread, so the port is known to url()
        // as soon as the constructor returns.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~PromoServer() {
        // The order matters: the thread stays in listen_after_bind until stop() ends it, so
        // joining first would wait forever.
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    struct Seen {
        std::string path, request, auth;
    };
    // Returns a copy made under the lock, so a test can go through it while the server thread adds
    // more.
    std::vector<Seen> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    // The server thread reads this without the lock, so set it while no request is under way.
    std::string answer;

private:
    void Note(const char* path, const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        // An absent header gives an empty string, which the tests take as "no credential sent".
        seen_.push_back({path, req.get_param_value("request"), req.get_header_value("Authorization")});
    }
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

class PromotionTest : public ShellTest {
protected:
    PromotionTest() {
        // The server is already listening when this body runs, so its port can go into the
        // picture's address.
        server.answer = R"([{"bundleID": "com.example.other", "img_Url_L": ")" + server.url("/picture") +
                        R"(", "img_Url_P": "", "GooglePlay_Url": "https://store.example/other", "GooglePlay_Mrk": "market://other",
             "Amazon_Url": "", "Amazon_Mrk": "", "iTunes_Url": "", "iTunes_Mrk": "", "WindowsStore_Url": "",
             "WindowsStore_Mrk": "", "Tier": 2.7}])";
        Settings::SetString("PromotionUrl", server.url("/promo"));
    }
    // Frames until the server has seen n requests and their answers came back (`arrived`,
    // when given, tells the last answer reached the game). Bounded at a few seconds: a
    // loaded machine can keep the loopback answers back for a long while.
    void WaitForRequests(std::size_t n, const std::function<bool()>& arrived = {}) {
        // Frames and short sleeps alternate because the game needs frames to handle an answer,
        // while the server thread needs real time to give one. 2500 rounds of 2 ms come to at
        // least 5 seconds, and the second loop has the same limit of its own.
        for (int i = 0; i < 2500 && server.seen().size() < n; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (int i = 0; arrived && i < 2500 && !arrived(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // A few more frames let the last answer be handled, and give an unwanted extra request
        // time to show up in the counts that tests check afterwards.
        for (int i = 0; i < 20; ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string NewsText(const char* page) {
        return world.Find(std::string("GUI/") + page + "/NewsButton/Text")->GetComponent<ui::Text>()->text;
    }
    PromoServer server;
};

TEST_F(PromotionTest, TheTeaserWaitsForTheTutorialAndLevelOneThenAlternates) {
    StartGame();
    Settle();
    EXPECT_FALSE(Shown("GUI/Main/NewsButton"));
    Settings::SetInt("TutorialPlayed", 1);
    // The menu is shown again after each change of the settings, giving the game an occasion to
    // look at the conditions anew.
    MobileMenuManager::instance->ShowMenu(MobileMenuManager::instance->mainMenu.get());
    Seconds(0.5f);
    EXPECT_TRUE(server.seen().empty()) << "no badge of level 1 yet: nothing is asked";

    Settings::SetString("LV1BestScoreWings", "Bronze");
    MobileMenuManager::instance->ShowMenu(MobileMenuManager::instance->mainMenu.get());
    // The first request fetches the descriptor and the second the picture it names. The button
    // appearing tells that the picture's answer has been handled too.
    WaitForRequests(2, [&] { return Shown("GUI/Main/NewsButton"); });
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].path, "promo");
    EXPECT_EQ(seen[0].request, "send");
    EXPECT_EQ(seen[0].auth, "") << "the study's credential goes to the study's server only";
    EXPECT_EQ(seen[1].path, "picture");
    EXPECT_EQ(seen[1].auth, "");
    ASSERT_TRUE(Shown("GUI/Main/NewsButton"));
    SelfAdsManager& ads = *SelfAdsManager::instance.get();
    EXPECT_EQ(ads.selectedAdsUrl, "https://store.example/other") << "no store app on a desktop: the web address";
    // The descriptor says 2.7; the fraction is cut, not rounded.
    EXPECT_EQ(ads.selectedAds.tier, 2);
    EXPECT_EQ(NewsText("Main"), "GREAT NEWS FROM CORVANE!");
    // Resetting the timer gives the waits a known start. The text changes about every two seconds:
    // unchanged after 1.9 s, changed at 2.1 s and back again at 4.2 s.
    ads.newsButtonUpdateTime = 0;
    Seconds(1.9f);
    EXPECT_EQ(NewsText("Main"), "GREAT NEWS FROM CORVANE!");
    Seconds(0.2f);
    EXPECT_EQ(NewsText("Main"), "READ MORE");
    Seconds(2.1f);
    EXPECT_EQ(NewsText("Main"), "GREAT NEWS FROM CORVANE!");

    Tap(Centre("GUI/Main/NewsButton"));
    EXPECT_EQ(MobileMenuManager::instance->currentMenu->gameObject().name(), "AdsPanel");
    Tap(Centre("GUI/AdsPanel/Base/StoreButton"));
    EXPECT_EQ(Application::OpenedUrls(), (std::vector<std::string>{"https://store.example/other"}));
    // The store button also closes the panel and returns to the main menu.
    EXPECT_EQ(MobileMenuManager::instance->currentMenu->gameObject().name(), "Main");
}

TEST_F(PromotionTest, TheDescriptorCarriesTheCredentialOnlyToTheStudyServer) {
    // The study's endpoint is put on the same server as the promotion, which is why the descriptor
    // request may carry the credential. The file must be there before StartGame.
    std::ofstream(studyConfig) << R"({"key": "0123456789ABCDEF", "user": "study001", "password": "secret0001",
                                      "endpoint": ")" << server.url("/collect") << R"("})";
    Settings::SetInt("TutorialPlayed", 1);
    Settings::SetString("LV1BestScoreWings", "Gold");
    StartGame();
    WaitForRequests(2);
    auto seen = server.seen();
    std::vector<PromoServer::Seen> promo;
    // Requests for the study's own endpoint are left out, so the indexes below count promotion
    // requests alone.
    for (auto& s : seen)
        if (s.path != "collect") promo.push_back(s);
    ASSERT_GE(promo.size(), 2u);
    // HTTP Basic authentication: the user and password from the file above, joined by a colon and
    // encoded in Base64.
    EXPECT_EQ(promo[0].auth, "Basic c3R1ZHkwMDE6c2VjcmV0MDAwMQ==");
    EXPECT_EQ(promo[1].path, "picture");
    EXPECT_EQ(promo[1].auth, "") << "the picture's address comes from the answer";
}

TEST_F(PromotionTest, WithoutAnAddressOrWithABadAnswerTheButtonStaysHidden) {
    Settings::SetInt("TutorialPlayed", 1);
    Settings::SetString("LV1BestScoreWings", "Gold");
    // Removes the address stored by the fixture's constructor; the other conditions are met, so
    // the missing address alone must hold the request back.
    Settings::DeleteKey("PromotionUrl");
    StartGame();
    Seconds(0.5f);
    EXPECT_TRUE(server.seen().empty());
    EXPECT_FALSE(Shown("GUI/Main/NewsButton"));

    server.answer = "[]";
    Settings::SetString("PromotionUrl", server.url("/promo"));
    MobileMenuManager::instance->ShowMenu(MobileMenuManager::instance->levelMenu.get());
    // The closing frames of the wait matter here: a wrongly sent picture request would have time
    // to arrive and raise the count.
    WaitForRequests(1);
    EXPECT_EQ(server.seen().size(), 1u) << "no element: no picture";
    EXPECT_FALSE(Shown("GUI/Levels/NewsButton"));
}

TEST(PromotionAnswer, TheFirstElementIsReadAndAnIncompleteOneStopsTheReading) {
    const std::string fields = R"("bundleID": "b", "img_Url_L": "l", "img_Url_P": "p", "GooglePlay_Url": "g",
        "GooglePlay_Mrk": "", "Amazon_Url": "", "Amazon_Mrk": "", "iTunes_Url": "", "iTunes_Mrk": "",
        "WindowsStore_Url": "", "WindowsStore_Mrk": "")";
    // The second element lacks most fields, yet the answer is accepted, because reading ends with
    // the first.
    auto array = SelfAdsManager::ParseAnswer("[{" + fields + R"(, "Tier": 3}, {"bundleID": "second"}])");
    ASSERT_TRUE(array);
    EXPECT_EQ(array->bundleID, "b");
    EXPECT_EQ(array->img_Url_l, "l");
    EXPECT_EQ(array->tier, 3);
    // For an object, the value of its first member is read as an array's first element would be.
    auto object = SelfAdsManager::ParseAnswer(R"({"first": {)" + fields + R"(, "Tier": 1.9}})");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->tier, 1);
    // A tier given as text, missing fields, an empty object and text that is not JSON each give no
    // result at all, not a partly filled one.
    EXPECT_FALSE(SelfAdsManager::ParseAnswer("[{" + fields + R"(, "Tier": "high"}])"));
    EXPECT_FALSE(SelfAdsManager::ParseAnswer(R"([{"bundleID": "b", "Tier": 1}])"));
    EXPECT_FALSE(SelfAdsManager::ParseAnswer("{}"));
    EXPECT_FALSE(SelfAdsManager::ParseAnswer("not json"));
}

// A failed sign-in stops the automatic one until the player asks through the button.
TEST_F(ShellTest, SignInIsRememberedAcrossRuns) {
    // The installed service and the waiting flag are static and outlive a test, so both are reset
    // first; the service is dropped again at the end.
    GameService::Install(nullptr);
    SocialWrapper::waitingForAuthentication = false;
    // 0 makes the local service refuse the sign-in, and 1 further down lets it succeed.
    Settings::SetInt(LocalGameService::SignInSetting, 0);
    world.CreateGameObject("SocialWrapper")->AddComponent<SocialWrapper>();
    EXPECT_TRUE(SocialWrapper::waitingForAuthentication) << "a first run asks";
    Frames(2);
    EXPECT_FALSE(SocialWrapper::waitingForAuthentication);
    // The outcome is stored as 2 for a failure and 1 for a success.
    EXPECT_EQ(Settings::GetInt("SocialAuthenticated"), 2);
    EXPECT_EQ(SocialWrapper::GetPlayerID(), "");

    // A second component stands for the next run: it finds the stored failure.
    world.CreateGameObject("SocialWrapper")->AddComponent<SocialWrapper>();
    EXPECT_FALSE(SocialWrapper::waitingForAuthentication) << "after a failure the next run does not ask";

    GameObject* group = world.CreateGameObject("GameServiceButtons");
    GameObject* active = world.CreateGameObject("Active", &group->transform());
    GameObject* inactive = world.CreateGameObject("Deactive", &group->transform());
    auto* button = group->AddComponent<GameServiceButton>();
    Frames(1);
    Settings::SetInt(LocalGameService::SignInSetting, 1);
    // Asking through the button goes ahead despite the stored failure. Success then shows the
    // Active child and hides the Deactive one.
    button->AuthenticateGameService();
    Frames(2);
    EXPECT_EQ(Settings::GetInt("SocialAuthenticated"), 1);
    EXPECT_FALSE(SocialWrapper::GetPlayerID().empty());
    EXPECT_TRUE(active->activeSelf());
    EXPECT_FALSE(inactive->activeSelf());
    GameService::Install(nullptr);
}

}  // namespace
