// How the judges of the agreement list what a peer lacks and what it holds unwanted.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace sim {

// The most lines of one kind in one peer or table; a broken run can have as many as it has objects.
inline constexpr size_t kMostListed = 5;

// A line for each of `wanted` that `held` lacks and each of `held` that is not wanted, at most kMostListed.
template <class T, class Name>
void Compare(const std::string& peer, const std::string& what, const std::set<T>& wanted, const std::set<T>& held,
             Name name, std::vector<std::string>& findings) {
    size_t listed = 0;
    for (const T& each : wanted) {
        if (!held.contains(each) && listed++ < kMostListed)
            findings.push_back(peer + " lacks the " + what + name(each));
    }
    for (const T& each : held) {
        if (!wanted.contains(each) && listed++ < kMostListed) {
            findings.push_back(peer + " holds the unwanted " + what + name(each));
        }
    }
}

}  // namespace sim
