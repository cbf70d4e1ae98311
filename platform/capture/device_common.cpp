#include "platform/capture/capture_device.h"

#include <cctype>
#include <cstddef>

namespace platform::capture {

bool devicePathLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            // Compare the two numbers by value: drop leading zeros, then by length, then digits.
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            std::size_t si = i;
            std::size_t sj = j;
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int order = a.compare(si, ei - si, b, sj, ej - sj);
            if (order != 0)
                return order < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (ca != cb)
            return ca < cb;
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return a < b;  // equal by value ("video01" and "video1"): plain order keeps it strict
}

FrameRate chooseDeviceRate(const std::vector<FrameRate>& rates, FrameRate wanted, FrameRate current)
{
    if (rates.empty())
        return {};
    if (!wanted.known()) {
        for (const FrameRate& r : rates)
            if (current.known() && r == current)
                return r;
        return rates.front();
    }
    FrameRate best = rates.front();
    for (const FrameRate& r : rates)
        if (r.value() >= wanted.value())
            best = r;  // fastest first: the last one at or above is the slowest that will do
    return best;
}

}  // namespace platform::capture
