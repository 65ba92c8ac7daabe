#pragma once
#include <string>
#include <string_view>

namespace engine {

// MD5 of bytes as 32 lower-case hex digits (a checksum, not a protection).
class Md5 {
public:
    static std::string Hex(std::string_view bytes);
};

}  // namespace engine
