/*
 * Defines the keyboard keys from a single macro list, which expands to the enum here and to the
 * name table in KeyCode.cpp, so values and names cannot drift apart.
 */
#pragma once
#include <optional>
#include <string_view>

namespace engine {

// The order fixes the numeric values. None must stay first, at 0, because the name lookup skips
// that index.
#define CABINDRILL_KEY_CODES(X)                                                                               \
    X(None) X(Backspace) X(Tab) X(Return) X(Escape) X(Space) X(Delete) X(Insert) X(Home) X(End) X(PageUp)     \
    X(PageDown) X(UpArrow) X(DownArrow) X(LeftArrow) X(RightArrow) X(LeftShift) X(RightShift) X(LeftControl)  \
    X(RightControl) X(LeftAlt) X(RightAlt) X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) X(Alpha5)       \
    X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9) X(A) X(B) X(C) X(D) X(E) X(F) X(G) X(H) X(I) X(J) X(K) X(L) X(M) \
    X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W) X(X) X(Y) X(Z) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6)      \
    X(F7) X(F8) X(F9) X(F10) X(F11) X(F12)

// Keyboard keys. The device's back key arrives as Escape.
enum class KeyCode {
#define CABINDRILL_KEY_ENUM(name) name,
    CABINDRILL_KEY_CODES(CABINDRILL_KEY_ENUM)
#undef CABINDRILL_KEY_ENUM
    Count
};

// Count follows the last key, so it equals the number of listed names and sizes arrays indexed by
// key.
constexpr int KeyCodeCount = int(KeyCode::Count);

// "Escape", "A", "Alpha1", "UpArrow", "F1"; matched without regard to case.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

}  // namespace engine
