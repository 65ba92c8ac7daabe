#pragma once
#include "engine/core/Registry.h"

namespace engine {

// A component field whose every setting its owner hears of (Owner::FieldSet, which the owner
// befriends this for), so that a per-frame pass can look only at the components that were
// changed. Read it as the value (or through ->), set it whole.
template <class T, class Owner>
class MarkedField {
public:
    MarkedField(Owner& owner, T value) : owner_(owner), value_(value) {}
    MarkedField(const MarkedField&) = delete;
    MarkedField& operator=(const MarkedField& other) { return *this = other.value_; }
    MarkedField& operator=(const T& value) {
        value_ = value;
        owner_.FieldSet();
        return *this;
    }
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }

private:
    Owner& owner_;
    T value_;
};

// As the value it holds; reading or copying one sets it whole.
template <class T, class Owner>
struct FieldCodec<MarkedField<T, Owner>> {
    static void Read(const Json& j, MarkedField<T, Owner>& out, LoadContext& ctx) {
        T v = out;
        FieldCodec<T>::Read(j, v, ctx);
        out = v;
    }
    static Json Write(const MarkedField<T, Owner>& v) { return FieldCodec<T>::Write(v.get()); }
    static void Copy(const MarkedField<T, Owner>& src, MarkedField<T, Owner>& dst, const CloneMap&) {
        dst = src.get();
    }
};

}  // namespace engine
