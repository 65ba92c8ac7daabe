#pragma once
#include <string>

// Whether another app is installed. This program runs on a desktop, where no store app
// can be installed beside it: the answer is no for every app, as in an authoring run.
class MobileUtility {
public:
    static bool IsAppInstalled(const std::string& bundleID);
    static bool GoogleStoreInstalled() { return IsAppInstalled("com.android.vending"); }
    static bool AmazonStoreInstalled() { return IsAppInstalled("com.amazon.venezia"); }
    static bool FacebookInstalled() { return IsAppInstalled("com.facebook.katana"); }
    static bool TwitterInstalled() { return IsAppInstalled("com.twitter.android"); }
};
