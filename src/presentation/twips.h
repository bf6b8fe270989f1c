#pragma once

namespace hm {

// Window lengths are given in twips; 15 twips make one logical pixel.
constexpr int Twips(int twips)
{
    return twips / 15;
}

} // namespace hm
