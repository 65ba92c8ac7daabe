#pragma once
#include <string>
#include <utility>
#include <variant>

namespace engine::xml {

// A value or the reason there is none. Readers of outside input return one of these
// instead of throwing, so a bad document can never unwind through the frame loop.
template <class T>
class Result {
public:
    static Result Success(T value) { return Result(std::in_place_index<0>, std::move(value)); }
    static Result Failure(std::string error) { return Result(std::in_place_index<1>, std::move(error)); }

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // Empty when ok.
    const std::string& error() const {
        static const std::string none;
        return ok() ? none : std::get<1>(state_);
    }

private:
    template <std::size_t I, class... A>
    explicit Result(std::in_place_index_t<I> i, A&&... a) : state_(i, std::forward<A>(a)...) {}
    std::variant<T, std::string> state_;
};

}  // namespace engine::xml
